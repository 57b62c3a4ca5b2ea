// townguard-modelgen: writes the small glTF models the renderer's tests load, by hand-built
// geometry, into <DIR>/models/ (DIR is tests/fixtures).
//
//   townguard-modelgen DIR            writes the files
//   townguard-modelgen --check DIR    exits 1 if a committed file differs from what this makes
//
// textured_box.glb   a 1 m box with a 4x4 red and white checker texture (nearest filtering)
// two_bone.glb       a 2 m upright bar skinned to two joints ("root", "tip"), clips "Rest" and
//                    "Bend" (the tip turned 90 degrees about Z)
// morph_quad.glb     a 1 m quad with two morph targets (raised 1 m; moved 1 m along +X), clip "Wave"
// cutout_quad.glb    a 2 m square, one half solid green, the other cut away by its alpha (MASK)
// and faulty ones: truncated.glb (two_bone cut in half), not_gltf.glb (text), bad_index.glb (an
// index past the last vertex), outside_buffer.glb (a buffer naming another file), bad_accessor.glb
// (an accessor longer than its buffer view).
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include <stb_image_write.h>
#include <tiny_gltf.h>

#include "GeneratedFile.h"

namespace {

namespace tgl = tinygltf;

// Appends raw values to buffer 0 as a new buffer view and accessor; returns the accessor.
struct Builder {
    // Callers push meshes, nodes, materials and textures straight into this model and refer to
    // them by literal index (material 0, node 2), so the order of those pushes matters.
    tgl::Model m;
    Builder() {
        m.asset.version = "2.0";
        m.asset.generator = "townguard-modelgen";
        // view() and bytes() index buffer 0 without checking, so it has to exist from the start.
        m.buffers.emplace_back();
    }
    // Pads the buffer with zeros to a multiple of 4, then appends the data: after 70 bytes, two
    // zeros are added and the new view starts at 72. glTF wants data aligned to its component
    // size, and 4 covers the floats, the largest components used here. The padding belongs to no
    // view.
    int view(const void* data, std::size_t bytes, int target = 0) {
        auto& b = m.buffers[0].data;
        while (b.size() % 4) b.push_back(0);
        tgl::BufferView v;
        v.buffer = 0;
        // Has to be read after the padding and before the insert, while the buffer's size is still
        // the place where the data will begin.
        v.byteOffset = b.size();
        v.byteLength = bytes;
        v.target = target;
        const auto* p = static_cast<const unsigned char*>(data);
        b.insert(b.end(), p, p + bytes);
        m.bufferViews.push_back(v);
        return static_cast<int>(m.bufferViews.size() - 1);
    }
    // Stores floats grouped into elements of `comps` values, which must agree with `type`. The
    // count is in elements: the box's 72 position floats give 24 VEC3s. Ask for minMax on
    // positions and key times, where glTF requires the bounds.
    int accessor(const std::vector<float>& values, int type, int comps, bool minMax = false) {
        tgl::Accessor a;
        a.bufferView = view(values.data(), values.size() * 4);
        a.componentType = TINYGLTF_COMPONENT_TYPE_FLOAT;
        a.type = type;
        a.count = values.size() / static_cast<std::size_t>(comps);
        if (minMax) {
            // The bounds start inside out so that the first value replaces both. With 3
            // components, value 7 falls to component 7 % 3 = 1, the y of the third element.
            a.minValues.assign(static_cast<std::size_t>(comps), 1e30);
            a.maxValues.assign(static_cast<std::size_t>(comps), -1e30);
            for (std::size_t i = 0; i < values.size(); ++i) {
                auto c = i % static_cast<std::size_t>(comps);
                a.minValues[c] = std::min(a.minValues[c], static_cast<double>(values[i]));
                a.maxValues[c] = std::max(a.maxValues[c], static_cast<double>(values[i]));
            }
        }
        m.accessors.push_back(a);
        return static_cast<int>(m.accessors.size() - 1);
    }
    // The count is of single indices, not triangles: the box's 36 indices take 72 bytes.
    int indices(const std::vector<std::uint16_t>& values) {
        tgl::Accessor a;
        a.bufferView = view(values.data(), values.size() * 2);
        a.componentType = TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT;
        a.type = TINYGLTF_TYPE_SCALAR;
        a.count = values.size();
        m.accessors.push_back(a);
        return static_cast<int>(m.accessors.size() - 1);
    }
    // Takes four joint numbers per vertex. They are positions in the skin's joint list, not node
    // indices.
    int joints(const std::vector<std::uint8_t>& values) {
        tgl::Accessor a;
        a.bufferView = view(values.data(), values.size());
        a.componentType = TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE;
        a.type = TINYGLTF_TYPE_VEC4;
        a.count = values.size() / 4;
        m.accessors.push_back(a);
        return static_cast<int>(m.accessors.size() - 1);
    }
    // Call this last, once the model is complete. The two flags ask for compact JSON and the
    // binary container; patched() relies on the compact form, since it searches for text without
    // spaces.
    std::string bytes() {
        m.buffers[0].data.resize((m.buffers[0].data.size() + 3) / 4 * 4, 0);
        std::ostringstream out;
        tgl::TinyGLTF writer;
        writer.WriteGltfSceneToStream(&m, out, false, true);
        return out.str();
    }
};

// `roots` lists top-level node indices only; children are reached through their parents.
void addScene(Builder& b, std::vector<int> roots) {
    tgl::Scene s;
    s.nodes = std::move(roots);
    b.m.scenes.push_back(s);
    b.m.defaultScene = 0;
}

// The box's 24 corners, face by face, with outward normals, in glTF's own (right-handed) frame.
void boxGeometry(std::vector<float>& pos, std::vector<float>& nor, std::vector<float>& uv, std::vector<std::uint16_t>& idx) {
    const float n[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (int f = 0; f < 6; ++f) {
        const float* N = n[f];
        // u and v span the face, with v = N x u. For N = (1, 0, 0), u is (0, 0, -1) and v is (0,
        // 1, 0), so u x v gives N back and the corner order below runs counter-clockwise seen from
        // outside, which is glTF's front face.
        float u[3] = {0, 0, 0}, v[3];
        // On the top and bottom faces N is parallel to up and the cross product would be zero, so
        // u is set to +X instead.
        if (std::abs(N[1]) > 0.5f) u[0] = 1;
        else u[0] = N[2], u[2] = -N[0];  // up x N
        v[0] = N[1] * u[2] - N[2] * u[1];
        v[1] = N[2] * u[0] - N[0] * u[2];
        v[2] = N[0] * u[1] - N[1] * u[0];
        // Corners are not shared between faces, because normals and texture coordinates differ.
        // The third face starts at vertex 8 and is indexed 8, 9, 10, 8, 10, 11.
        const auto base = static_cast<std::uint16_t>(pos.size() / 3);
        const float corner[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (auto& c : corner) {
            for (int k = 0; k < 3; ++k) pos.push_back(0.5f * N[k] + 0.5f * c[0] * u[k] + 0.5f * c[1] * v[k]);
            nor.insert(nor.end(), {N[0], N[1], N[2]});
            // glTF's texture v runs downwards, so it is flipped: corner (-1, -1) gets (0, 1) and
            // corner (1, 1) gets (1, 0).
            uv.insert(uv.end(), {(c[0] + 1) * 0.5f, (1 - c[1]) * 0.5f});
        }
        idx.insert(idx.end(), {base, static_cast<std::uint16_t>(base + 1), static_cast<std::uint16_t>(base + 2), base,
                               static_cast<std::uint16_t>(base + 2), static_cast<std::uint16_t>(base + 3)});
    }
}

std::string texturedBox(bool badIndex = false) {
    Builder b;
    std::vector<float> pos, nor, uv;
    std::vector<std::uint16_t> idx;
    boxGeometry(pos, nor, uv, idx);
    // The box has vertices 0 to 23, so 999 points past them while still fitting in 16 bits. The
    // accessors and buffer views keep their right sizes, leaving the index value as the one fault.
    if (badIndex) idx[4] = 999;
    tgl::Primitive p;
    // Positions are added first and so become accessor 0. The bad_accessor file depends on this,
    // as its patch hits the first count of 24 in the JSON.
    p.attributes["POSITION"] = b.accessor(pos, TINYGLTF_TYPE_VEC3, 3, true);
    p.attributes["NORMAL"] = b.accessor(nor, TINYGLTF_TYPE_VEC3, 3);
    p.attributes["TEXCOORD_0"] = b.accessor(uv, TINYGLTF_TYPE_VEC2, 2);
    p.indices = b.indices(idx);
    p.material = 0;
    p.mode = TINYGLTF_MODE_TRIANGLES;
    tgl::Mesh mesh;
    mesh.name = "Box";
    mesh.primitives.push_back(p);
    b.m.meshes.push_back(mesh);

    // A 4x4 checker of red and white, as a PNG inside the file.
    std::vector<unsigned char> pixels;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            const bool red = (x + y) % 2 == 0;
            pixels.insert(pixels.end(), {255, static_cast<unsigned char>(red ? 0 : 255), static_cast<unsigned char>(red ? 0 : 255), 255});
        }
    std::vector<unsigned char> png;
    // The lambda has to be captureless to pass as a C callback, so the output vector travels
    // through the context pointer. The final 16 is the row stride: 4 pixels of 4 bytes.
    stbi_write_png_to_func([](void* ctx, void* data, int size) {
        auto* out = static_cast<std::vector<unsigned char>*>(ctx);
        out->insert(out->end(), static_cast<unsigned char*>(data), static_cast<unsigned char*>(data) + size);
    }, &png, 4, 4, 4, pixels.data(), 16);
    tgl::Image img;
    img.name = "checker";
    // glTF requires the MIME type when an image lives in a buffer view, as there is no file name
    // to tell the format by.
    img.mimeType = "image/png";
    img.bufferView = b.view(png.data(), png.size());
    b.m.images.push_back(img);
    tgl::Sampler s;
    s.magFilter = TINYGLTF_TEXTURE_FILTER_NEAREST;
    s.minFilter = TINYGLTF_TEXTURE_FILTER_NEAREST_MIPMAP_LINEAR;
    b.m.samplers.push_back(s);
    tgl::Texture t;
    t.sampler = 0;
    t.source = 0;
    b.m.textures.push_back(t);
    tgl::Material mat;
    mat.name = "Checker";
    mat.pbrMetallicRoughness.baseColorTexture.index = 0;
    b.m.materials.push_back(mat);

    tgl::Node node;
    node.name = "Box";
    node.mesh = 0;
    b.m.nodes.push_back(node);
    addScene(b, {0});
    return b.bytes();
}

std::string twoBone() {
    Builder b;
    // Three rings of four corners at heights 0, 1 and 2: the lower ring follows "root", the
    // middle one both, the upper one "tip".
    std::vector<float> pos, nor;
    std::vector<std::uint8_t> joints;
    std::vector<float> weights;
    std::vector<std::uint16_t> idx;
    const float corners[4][2] = {{-0.1f, -0.1f}, {0.1f, -0.1f}, {0.1f, 0.1f}, {-0.1f, 0.1f}};
    for (int ring = 0; ring < 3; ++ring)
        for (auto& c : corners) {
            pos.insert(pos.end(), {c[0], static_cast<float>(ring), c[1]});
            // Normals point out along the corner's diagonal, about (-0.71, 0, -0.71) for the first
            // one, so the two sides meeting there share a vertex and shade smoothly.
            const float len = std::sqrt(c[0] * c[0] + c[1] * c[1]);
            nor.insert(nor.end(), {c[0] / len, 0, c[1] / len});
            // Slots 0 and 1 name the first and second entries of skin.joints, nodes 1 and 2. The
            // last two slots are unused and get weight 0.
            joints.insert(joints.end(), {0, 1, 0, 0});
            const float w = ring == 0 ? 0.0f : ring == 1 ? 0.5f : 1.0f;
            // The weights must add up to 1: (1, 0), (0.5, 0.5) and (0, 1) from the bottom ring to
            // the top.
            weights.insert(weights.end(), {1 - w, w, 0, 0});
        }
    for (std::uint16_t ring = 0; ring < 2; ++ring)
        for (std::uint16_t s = 0; s < 4; ++s) {
            // The remainder closes the ring: for ring 0 and s = 3, a is 3, bb is 0, c is 4 and d
            // is 7.
            const auto a = static_cast<std::uint16_t>(ring * 4 + s), bb = static_cast<std::uint16_t>(ring * 4 + (s + 1) % 4);
            const auto c = static_cast<std::uint16_t>(bb + 4), d = static_cast<std::uint16_t>(a + 4);
            // This order makes the sides face outwards. The two ends of the bar stay open.
            idx.insert(idx.end(), {a, c, bb, a, d, c});
        }
    tgl::Primitive p;
    p.attributes["POSITION"] = b.accessor(pos, TINYGLTF_TYPE_VEC3, 3, true);
    p.attributes["NORMAL"] = b.accessor(nor, TINYGLTF_TYPE_VEC3, 3);
    p.attributes["JOINTS_0"] = b.joints(joints);
    p.attributes["WEIGHTS_0"] = b.accessor(weights, TINYGLTF_TYPE_VEC4, 4);
    p.indices = b.indices(idx);
    p.mode = TINYGLTF_MODE_TRIANGLES;
    tgl::Mesh mesh;
    mesh.name = "Bar";
    mesh.primitives.push_back(p);
    b.m.meshes.push_back(mesh);

    // Nodes: 0 "Arm" (the mesh), 1 "root" at the origin, 2 "tip" 1 m above it.
    tgl::Node arm, root, tip;
    arm.name = "Arm";
    arm.mesh = 0;
    arm.skin = 0;
    root.name = "root";
    root.children = {2};
    tip.name = "tip";
    tip.translation = {0, 1, 0};
    // This order fixes the node numbers used by root.children, skin.joints, the animation target
    // and the scene roots; change them together.
    b.m.nodes = {arm, root, tip};
    // Matrices are column by column, so the translation sits in the last four floats. The tip's
    // moves down 1 m to cancel its node's height, leaving the rest pose unchanged. Under "Bend", a
    // top vertex at (0.1, 2) goes to (0.1, 1), turns to (-1, 0.1) and ends at (-1, 1.1).
    const std::vector<float> inverseBind = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1,
                                            1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, -1, 0, 1};
    tgl::Skin skin;
    skin.joints = {1, 2};
    skin.inverseBindMatrices = b.accessor(inverseBind, TINYGLTF_TYPE_MAT4, 16);
    b.m.skins.push_back(skin);

    // Both clips share this one accessor of key times, so each needs exactly two rotations.
    const int times = b.accessor({0.0f, 1.0f}, TINYGLTF_TYPE_SCALAR, 1, true);
    // The sine and cosine of 45 degrees: a quaternion holds half the angle, so (0, 0, h, h) in x,
    // y, z, w order is a 90 degree turn about Z.
    const float h = std::sqrt(0.5f);
    for (auto [name, rot] : {std::pair<const char*, std::vector<float>>{"Rest", {0, 0, 0, 1, 0, 0, 0, 1}},
                             std::pair<const char*, std::vector<float>>{"Bend", {0, 0, h, h, 0, 0, h, h}}}) {
        tgl::Animation a;
        a.name = name;
        tgl::AnimationSampler s;
        s.input = times;
        s.output = b.accessor(rot, TINYGLTF_TYPE_VEC4, 4);
        s.interpolation = "LINEAR";
        a.samplers.push_back(s);
        tgl::AnimationChannel c;
        // Sampler numbers are local to their animation, so 0 is right in both clips.
        c.sampler = 0;
        c.target_node = 2;
        c.target_path = "rotation";
        a.channels.push_back(c);
        b.m.animations.push_back(a);
    }
    addScene(b, {0, 1});
    return b.bytes();
}

std::string morphQuad() {
    Builder b;
    const std::vector<float> pos = {-0.5f, 0, -0.5f, 0.5f, 0, -0.5f, 0.5f, 0, 0.5f, -0.5f, 0, 0.5f};
    const std::vector<float> nor = {0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0};
    // Morph targets hold offsets added to the base positions, not positions of their own.
    const std::vector<float> up = {0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0};
    const std::vector<float> side = {1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0};
    tgl::Primitive p;
    p.attributes["POSITION"] = b.accessor(pos, TINYGLTF_TYPE_VEC3, 3, true);
    p.attributes["NORMAL"] = b.accessor(nor, TINYGLTF_TYPE_VEC3, 3);
    // Wound so that the front faces +Y, in agreement with the normals.
    p.indices = b.indices({0, 2, 1, 0, 3, 2});
    // The order of the targets is the order of the weights: weight 0 raises the quad, weight 1
    // moves it sideways.
    p.targets.push_back({{"POSITION", b.accessor(up, TINYGLTF_TYPE_VEC3, 3, true)}});
    p.targets.push_back({{"POSITION", b.accessor(side, TINYGLTF_TYPE_VEC3, 3, true)}});
    p.mode = TINYGLTF_MODE_TRIANGLES;
    tgl::Mesh mesh;
    mesh.name = "Quad";
    mesh.primitives.push_back(p);
    mesh.weights = {0, 0};
    b.m.meshes.push_back(mesh);
    tgl::Node node;
    node.name = "Quad";
    node.mesh = 0;
    b.m.nodes.push_back(node);
    tgl::Animation a;
    a.name = "Wave";
    tgl::AnimationSampler s;
    s.input = b.accessor({0.0f, 1.0f, 2.0f}, TINYGLTF_TYPE_SCALAR, 1, true);
    // Two weights per key time: (0, 0) at 0 s, (1, 0) at 1 s and (0, 1) at 2 s. At 1.5 s the blend
    // is (0.5, 0.5), half raised and half moved.
    s.output = b.accessor({0, 0, 1, 0, 0, 1}, TINYGLTF_TYPE_SCALAR, 1);
    a.samplers.push_back(s);
    tgl::AnimationChannel c;
    c.sampler = 0;
    c.target_node = 0;
    c.target_path = "weights";
    a.channels.push_back(c);
    b.m.animations.push_back(a);
    addScene(b, {0});
    return b.bytes();
}

// A 2 m square facing up, its left half (towards -X in the engine) a solid green and its right
// half cut away by the alpha test, as foliage and decals are drawn.
std::string cutoutQuad() {
    Builder b;
    // glTF's +X is the engine's -X: the left half of the engine's picture is u < 0.5 here.
    const std::vector<float> pos = {1, 0, -1, -1, 0, -1, -1, 0, 1, 1, 0, 1};
    const std::vector<float> nor = {0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0};
    // Listed in step with the positions: the corners at x = 1 get u = 0 and those at x = -1 get u
    // = 1.
    const std::vector<float> uv = {0, 0, 1, 0, 1, 1, 0, 1};
    tgl::Primitive p;
    p.attributes["POSITION"] = b.accessor(pos, TINYGLTF_TYPE_VEC3, 3, true);
    p.attributes["NORMAL"] = b.accessor(nor, TINYGLTF_TYPE_VEC3, 3);
    p.attributes["TEXCOORD_0"] = b.accessor(uv, TINYGLTF_TYPE_VEC2, 2);
    p.indices = b.indices({0, 1, 2, 0, 2, 3});
    p.material = 0;
    p.mode = TINYGLTF_MODE_TRIANGLES;
    tgl::Mesh mesh;
    mesh.name = "Leaf";
    mesh.primitives.push_back(p);
    b.m.meshes.push_back(mesh);
    // Both pixels have the same green and differ in alpha alone, so blending between them cannot
    // tint the cut edge.
    const unsigned char pixels[8] = {40, 200, 60, 255, 40, 200, 60, 0};
    std::vector<unsigned char> png;
    stbi_write_png_to_func([](void* ctx, void* data, int size) {
        auto* out = static_cast<std::vector<unsigned char>*>(ctx);
        out->insert(out->end(), static_cast<unsigned char*>(data), static_cast<unsigned char*>(data) + size);
    }, &png, 2, 1, 4, pixels, 8);
    tgl::Image img;
    img.mimeType = "image/png";
    img.bufferView = b.view(png.data(), png.size());
    b.m.images.push_back(img);
    tgl::Sampler s;
    s.magFilter = TINYGLTF_TEXTURE_FILTER_NEAREST;
    // With repeating, filtering at u = 0 could pull in the transparent pixel from the opposite
    // side.
    s.wrapS = s.wrapT = TINYGLTF_TEXTURE_WRAP_CLAMP_TO_EDGE;
    b.m.samplers.push_back(s);
    tgl::Texture t;
    t.sampler = 0;
    t.source = 0;
    b.m.textures.push_back(t);
    tgl::Material mat;
    mat.name = "Leaf";
    mat.pbrMetallicRoughness.baseColorTexture.index = 0;
    mat.alphaMode = "MASK";
    // Alpha 255 reads as 1 and is kept; alpha 0 is below the cutoff and is discarded.
    mat.alphaCutoff = 0.5;
    mat.doubleSided = true;
    b.m.materials.push_back(mat);
    tgl::Node node;
    node.name = "Leaf";
    node.mesh = 0;
    b.m.nodes.push_back(node);
    addScene(b, {0});
    return b.bytes();
}

// A .glb of one JSON chunk and no binary one, made by hand.
std::string glbFromJson(std::string json) {
    while (json.size() % 4) json += ' ';
    // GLB numbers are little-endian whatever the host: 2 becomes the bytes 02 00 00 00.
    auto le32 = [](std::uint32_t v) {
        std::string s(4, '\0');
        for (int i = 0; i < 4; ++i) s[static_cast<std::size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
        return s;
    };
    // The total counts the 12-byte file header, the 8-byte chunk header and the padded JSON: 13
    // characters of JSON are padded to 16 and give 36.
    return "glTF" + le32(2) + le32(static_cast<std::uint32_t>(12 + 8 + json.size())) + le32(static_cast<std::uint32_t>(json.size())) +
           "JSON" + json;
}

// A valid file edited after writing: its JSON changed in place, keeping the chunk lengths.
std::string patched(std::string glb, const std::string& from, const std::string& to) {
    // Only the first match is replaced. A missing text or a different length ends the program with
    // 2, distinct from the 1 of a failed check.
    const auto at = glb.find(from);
    if (at == std::string::npos || from.size() != to.size()) {
        std::cerr << "townguard-modelgen: cannot patch \"" << from << "\"\n";
        std::exit(2);
    }
    glb.replace(at, from.size(), to);
    return glb;
}

}  // namespace

int main(int argc, char** argv) {
    bool check = false;
    std::string dir;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--check") check = true;
        else if (dir.empty()) dir = a;
        else dir.clear(), i = argc;
    }
    // Also reached when two directories are given, since the loop then clears the name and stops.
    if (dir.empty()) {
        std::cerr << "usage: townguard-modelgen [--check] DIR   (writes DIR/models/*.glb; DIR is tests/fixtures)\n";
        return 2;
    }
    // Kept in variables because the faulty files below are derived from the same bytes.
    const std::string box = texturedBox(), bone = twoBone();
    struct File {
        const char* name;
        std::string bytes;
    };
    // Every file is built in memory in both modes; `check` matters only to writeOrCheck.
    const File files[] = {
        {"textured_box.glb", box},
        {"two_bone.glb", bone},
        {"morph_quad.glb", morphQuad()},
        {"cutout_quad.glb", cutoutQuad()},
        {"truncated.glb", bone.substr(0, bone.size() / 2)},
        {"not_gltf.glb", "this is not a model\n"},
        {"bad_index.glb", texturedBox(true)},
        {"outside_buffer.glb",
         glbFromJson(R"({"asset":{"version":"2.0"},"buffers":[{"uri":"../../../etc/hostname","byteLength":12}],)"
                     R"("bufferViews":[{"buffer":0,"byteLength":12}],)"
                     R"("accessors":[{"bufferView":0,"componentType":5126,"count":1,"type":"VEC3"}],)"
                     R"("meshes":[{"primitives":[{"attributes":{"POSITION":0}}]}],"nodes":[{"mesh":0}],"scenes":[{"nodes":[0]}]})")},
        {"bad_accessor.glb", patched(box, "\"count\":24", "\"count\":99")},
    };
    int failing = 0;
    // Carries on after a failure, so one run covers all the files.
    for (const File& f : files) {
        if (!tools::writeOrCheck(dir + "/models/" + f.name, f.bytes, check, "tools/modelgen.cpp", "townguard-modelgen")) ++failing;
    }
    return failing ? 1 : 0;
}
