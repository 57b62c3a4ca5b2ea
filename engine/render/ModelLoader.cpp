// glTF to Model: the only file that includes tinygltf (and through it nlohmann/json).
#include "engine/render/ModelLoader.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/gtx/matrix_decompose.hpp>
#include <tiny_gltf.h>

namespace tg {
namespace {

namespace tgl = tinygltf;

// Thrown inside the reader for a fault of the file; caught at the top.
struct Refused {
    // Worded to follow a path and a colon, as loadModelFile() puts one before it: "is not a glTF
    // binary file".
    std::string why;
};
// Ends the whole load from any depth. Call it just from code running under loadModelMemory(),
// whose catch turns it into the error text.
[[noreturn]] void refuse(std::string why) { throw Refused{std::move(why)}; }

// Bytes in one component, or 0 for a type that is not read, which span() then refuses.
std::size_t componentSize(int type) {
    switch (type) {
        case TINYGLTF_COMPONENT_TYPE_BYTE:
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: return 1;
        case TINYGLTF_COMPONENT_TYPE_SHORT:
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: return 2;
        case TINYGLTF_COMPONENT_TYPE_INT:
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
        case TINYGLTF_COMPONENT_TYPE_FLOAT: return 4;
        default: return 0;
    }
}

// Gives 0 for shapes the loader has no use for, such as 2x2 and 3x3 matrices; as callers want at
// least 1, span() refuses those accessors.
int componentsOf(int type) {
    switch (type) {
        case TINYGLTF_TYPE_SCALAR: return 1;
        case TINYGLTF_TYPE_VEC2: return 2;
        case TINYGLTF_TYPE_VEC3: return 3;
        case TINYGLTF_TYPE_VEC4: return 4;
        case TINYGLTF_TYPE_MAT4: return 16;
        default: return 0;
    }
}

// Turns glTF accessors into plain arrays. Range checks are gathered in span(), so floats() and
// integers() can walk the bytes without testing each step.
class Reader {
public:
    // Keeps a reference, so the parsed file must outlive the reader.
    explicit Reader(const tgl::Model& m) : g_(m) {}

    // The accessor's bytes, checked to lie inside its buffer: a pointer to element 0, the stride.
    const std::uint8_t* span(int index, const std::string& what, int wantComponents, std::size_t& count,
                             std::size_t& stride, int& componentType, bool& normalized) const {
        if (index < 0 || index >= static_cast<int>(g_.accessors.size()))
            refuse(what + ": accessor " + std::to_string(index) + " does not exist");
        const tgl::Accessor& a = g_.accessors[static_cast<std::size_t>(index)];
        const std::string where = what + " (accessor " + std::to_string(index) + ")";
        // A sparse accessor keeps replacement values elsewhere; reading its base data alone would
        // give wrong numbers without a word.
        if (a.sparse.isSparse) refuse(where + ": sparse accessors are not read");
        const int comps = componentsOf(a.type);
        if (comps != wantComponents)
            refuse(where + ": has " + std::to_string(comps) + " components, " + std::to_string(wantComponents) +
                   " wanted");
        const std::size_t csize = componentSize(a.componentType);
        if (!csize) refuse(where + ": unknown component type " + std::to_string(a.componentType));
        count = a.count;
        componentType = a.componentType;
        normalized = a.normalized;
        if (a.bufferView < 0 || a.bufferView >= static_cast<int>(g_.bufferViews.size()))
            refuse(where + ": has no buffer view");
        const tgl::BufferView& v = g_.bufferViews[static_cast<std::size_t>(a.bufferView)];
        if (v.buffer < 0 || v.buffer >= static_cast<int>(g_.buffers.size())) refuse(where + ": its buffer does not exist");
        const std::vector<unsigned char>& data = g_.buffers[static_cast<std::size_t>(v.buffer)].data;
        const std::size_t element = csize * static_cast<std::size_t>(comps);
        // A byteStride of 0 means tightly packed. Otherwise elements are interleaved with other
        // data: a 12-byte position in a 32-byte vertex has stride 32.
        stride = v.byteStride ? v.byteStride : element;
        if (stride < element) refuse(where + ": its stride is shorter than one element");
        // Compares by subtraction, since byteOffset + byteLength from a damaged file could wrap
        // round and seem to fit.
        if (v.byteOffset > data.size() || v.byteLength > data.size() - v.byteOffset)
            refuse(where + ": its buffer view runs past the end of the buffer (the file is truncated?)");
        // An empty accessor yields null, and the callers' loops then run zero times and do not
        // touch it.
        if (count == 0) return nullptr;
        // The division comes before the product so that the product cannot overflow. The last
        // element needs just its own bytes, not a full stride: with 100 bytes and 12-byte
        // elements, 8 fit (84 + 12 = 96) and a ninth ends at 108 and is refused.
        if (a.byteOffset > v.byteLength || (count - 1) > (v.byteLength - a.byteOffset) / stride ||
            a.byteOffset + (count - 1) * stride + element > v.byteLength)
            refuse(where + ": runs past the end of its buffer view");
        return data.data() + v.byteOffset + a.byteOffset;
    }

    // Every element as floats, integers normalised where the accessor says so.
    std::vector<float> floats(int index, const std::string& what, int comps) const {
        std::size_t count = 0, stride = 0;
        int type = 0;
        bool normalized = false;
        const std::uint8_t* p = span(index, what, comps, count, stride, type, normalized);
        // span() has already bounded count by the bytes present, so a small file cannot demand a
        // huge array.
        std::vector<float> out(count * static_cast<std::size_t>(comps));
        for (std::size_t i = 0; i < count; ++i)
            for (int c = 0; c < comps; ++c) {
                const std::uint8_t* e = p + i * stride + static_cast<std::size_t>(c) * componentSize(type);
                out[i * static_cast<std::size_t>(comps) + static_cast<std::size_t>(c)] = component(e, type, normalized);
            }
        // Infinities are turned down along with NaN, as either would spread through bounds and
        // matrices.
        for (float f : out)
            if (!std::isfinite(f)) refuse(what + " (accessor " + std::to_string(index) + "): holds a value that is not a number");
        return out;
    }

    // For indices and joint numbers. Signed and float components are refused instead of converted,
    // because a negative or fractional index has no meaning.
    std::vector<std::uint32_t> integers(int index, const std::string& what, int comps) const {
        std::size_t count = 0, stride = 0;
        int type = 0;
        bool normalized = false;
        const std::uint8_t* p = span(index, what, comps, count, stride, type, normalized);
        if (type != TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE && type != TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT &&
            type != TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT)
            refuse(what + " (accessor " + std::to_string(index) + "): must hold unsigned whole numbers");
        std::vector<std::uint32_t> out(count * static_cast<std::size_t>(comps));
        for (std::size_t i = 0; i < count; ++i)
            for (int c = 0; c < comps; ++c) {
                const std::uint8_t* e = p + i * stride + static_cast<std::size_t>(c) * componentSize(type);
                // Starts at zero and is widened from 1 or 2 bytes. The wider reads use memcpy
                // because the accessor's offset need not be aligned for the type.
                std::uint32_t v = 0;
                if (type == TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE) v = e[0];
                else if (type == TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT) {
                    std::uint16_t s;
                    std::memcpy(&s, e, 2);
                    v = s;
                } else std::memcpy(&v, e, 4);
                out[i * static_cast<std::size_t>(comps) + static_cast<std::size_t>(c)] = v;
            }
        return out;
    }

    // Gives 0 for an index that names no accessor, so that an error message can be built without a
    // further refusal.
    std::size_t count(int index) const {
        return index >= 0 && index < static_cast<int>(g_.accessors.size()) ? g_.accessors[static_cast<std::size_t>(index)].count : 0;
    }

private:
    // Reads one component. Normalised integers map to 0..1 or -1..1; the 32-bit integer types
    // ignore the flag and are converted as they are.
    static float component(const std::uint8_t* e, int type, bool normalized) {
        switch (type) {
            case TINYGLTF_COMPONENT_TYPE_FLOAT: {
                float f;
                std::memcpy(&f, e, 4);
                return f;
            }
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: return normalized ? e[0] / 255.0f : e[0];
            case TINYGLTF_COMPONENT_TYPE_BYTE: {
                const auto v = static_cast<std::int8_t>(e[0]);
                // The signed range has one more negative value than positive: -128 / 127 is about
                // -1.008, so it is held at -1.
                return normalized ? std::max(v / 127.0f, -1.0f) : v;
            }
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
                std::uint16_t v;
                std::memcpy(&v, e, 2);
                return normalized ? v / 65535.0f : v;
            }
            case TINYGLTF_COMPONENT_TYPE_SHORT: {
                std::int16_t v;
                std::memcpy(&v, e, 2);
                return normalized ? std::max(v / 32767.0f, -1.0f) : v;
            }
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: {
                std::uint32_t v;
                std::memcpy(&v, e, 4);
                // A float holds whole numbers exactly up to 2^24; larger ones are rounded.
                return static_cast<float>(v);
            }
            // Of the types span() lets through, just the signed 32-bit integer is left for this
            // case.
            default: {
                std::int32_t v;
                std::memcpy(&v, e, 4);
                return static_cast<float>(v);
            }
        }
    }
    const tgl::Model& g_;
};

// glTF is right-handed (+Y up, +Z the model's front, so its right is -X); the engine is
// left-handed (+X right). Every position, direction and rotation of a file is mirrored in X on
// the way in, and every triangle's winding reversed to keep its front outside.
Vec3 vec3(const std::vector<float>& v, std::size_t i) { return {-v[i * 3], v[i * 3 + 1], v[i * 3 + 2]}; }
// Mirroring in X keeps a turn about X and reverses turns about Y and Z: 90 degrees about Y becomes
// -90 about Y.
Quat mirrored(const Quat& q) { return Quat(q.w, q.x, -q.y, -q.z); }
// The mirror is its own inverse, so mirrored(a) * mirrored(b) equals mirrored(a * b), and a chain
// of nodes still composes. A translation of (2, 3, 4) becomes (-2, 3, 4), while a plain scale is
// unchanged.
glm::mat4 mirrored(const glm::mat4& m) {
    const glm::mat4 s = glm::scale(glm::mat4(1.0f), Vec3(-1.0f, 1.0f, 1.0f));
    return s * m * s;
}

// Smooth normals from the triangles, for a mesh that brings none.
void computeNormals(MeshPrimitive& p) {
    // Start from zero, because the triangles' normals are summed into this field. Positions must
    // already be mirrored and the winding reversed, or the results point inward.
    for (MeshVertex& v : p.vertices) v.normal = Vec3(0.0f);
    for (std::size_t i = 0; i + 2 < p.indices.size(); i += 3) {
        MeshVertex& a = p.vertices[p.indices[i]];
        MeshVertex& b = p.vertices[p.indices[i + 1]];
        MeshVertex& c = p.vertices[p.indices[i + 2]];
        // Left at its full length, which is twice the triangle's area, so large triangles sway a
        // shared vertex more than slivers do.
        const Vec3 n = glm::cross(b.position - a.position, c.position - a.position);
        a.normal += n;
        b.normal += n;
        c.normal += n;
    }
    for (MeshVertex& v : p.vertices) {
        const float len = glm::length(v.normal);
        // A vertex in no triangle, or in degenerate ones alone, has nothing to normalise; it
        // points up instead of dividing by nearly zero.
        v.normal = len > 1e-12f ? v.normal / len : Vec3(0, 1, 0);
    }
}

// Carries one parsed glTF file into an empty Model. The steps talk through newIndex_, meshWeights_
// and the half-built model itself; a refusal leaves that model incomplete, to be thrown away.
class Converter {
public:
    // Holds references to both models, so both must outlive the converter.
    Converter(const tgl::Model& g, Model& out) : g_(g), r_(g), m_(out) {}

    // The order matters. Nodes come first because skins and animations translate through
    // newIndex_; materials check their texture numbers, and meshes their material numbers, against
    // what is already converted; skins() looks into the meshes. finish() hands out the morph slots
    // and sizes restMorph, both of which animations() uses.
    void run() {
        orderNodes();
        textures();
        materials();
        meshes();
        skins();
        m_.finish();
        animations();
    }

private:
    // Renumbers the nodes depth first, so that parents come before their children as
    // nodeMatrices() requires. File numbers and model numbers differ from here on.
    void orderNodes() {
        const auto n = g_.nodes.size();
        // Records each node's parent by file number, to find nodes claimed twice and, where there
        // is no scene, the roots.
        std::vector<int> parent(n, -1);
        for (std::size_t i = 0; i < n; ++i)
            for (int c : g_.nodes[i].children) {
                if (c < 0 || static_cast<std::size_t>(c) >= n)
                    refuse("node " + std::to_string(i) + ": child " + std::to_string(c) + " does not exist");
                if (parent[static_cast<std::size_t>(c)] != -1 || static_cast<std::size_t>(c) == i)
                    refuse("node " + std::to_string(c) + " has more than one parent (or is its own)");
                parent[static_cast<std::size_t>(c)] = static_cast<int>(i);
            }
        std::vector<int> roots;
        if (!g_.scenes.empty()) {
            // A missing or out-of-range default scene falls back to the first one.
            const int s = g_.defaultScene >= 0 && g_.defaultScene < static_cast<int>(g_.scenes.size()) ? g_.defaultScene : 0;
            // Nodes that the chosen scene does not reach are left out of the model and keep -1 in
            // newIndex_.
            roots = g_.scenes[static_cast<std::size_t>(s)].nodes;
        } else {
            for (std::size_t i = 0; i < n; ++i)
                if (parent[i] == -1) roots.push_back(static_cast<int>(i));
        }
        newIndex_.assign(n, -1);
        std::vector<std::pair<int, int>> stack;  // node, new parent
        // Pushed in reverse so that the first root is popped first. Roots 0 and 3, with 1 and 2 as
        // children of 0, come out in the order 0, 1, 2, 3.
        for (auto it = roots.rbegin(); it != roots.rend(); ++it) {
            if (*it < 0 || static_cast<std::size_t>(*it) >= n) refuse("the scene names node " + std::to_string(*it) + ", which does not exist");
            stack.emplace_back(*it, -1);
        }
        while (!stack.empty()) {
            // Copied, not referenced, as pop_back() destroys the entry on the next line.
            auto [old, newParent] = stack.back();
            stack.pop_back();
            // Catches a root listed twice, a root that is also the child of a reached node, and
            // loops: 0 -> 1 -> 0 arrives at 0 again. Without it a loop would not end.
            if (newIndex_[static_cast<std::size_t>(old)] != -1) refuse("node " + std::to_string(old) + " is placed twice (a cycle?)");
            if (m_.nodes.size() >= n) refuse("the node hierarchy has a cycle");
            const tgl::Node& gn = g_.nodes[static_cast<std::size_t>(old)];
            const int index = static_cast<int>(m_.nodes.size());
            newIndex_[static_cast<std::size_t>(old)] = index;
            ModelNode node;
            node.name = gn.name.empty() ? "node" + std::to_string(old) : gn.name;
            // Already a model index, and smaller than this node's own, since the parent was placed
            // before its children were pushed.
            node.parent = newParent;
            // Mesh and skin numbers need no translation: meshes() and skins() add one entry for
            // each of the file's, in order, even for a mesh left without primitives.
            node.mesh = gn.mesh;
            node.skin = gn.skin;
            // Checked against the file's lists, because the model's are still empty at this point.
            // -1 means none.
            if (node.mesh >= static_cast<int>(g_.meshes.size()) || node.mesh < -1)
                refuse("node \"" + node.name + "\": mesh " + std::to_string(gn.mesh) + " does not exist");
            if (node.skin >= static_cast<int>(g_.skins.size()) || node.skin < -1)
                refuse("node \"" + node.name + "\": skin " + std::to_string(gn.skin) + " does not exist");
            m_.nodes.push_back(std::move(node));
            // `rest` grows in step with `nodes`; nodeMatrices() reads both with the same index.
            m_.rest.push_back(restOf(gn));
            for (auto c = gn.children.rbegin(); c != gn.children.rend(); ++c) stack.emplace_back(*c, index);
        }
    }

    // Accepts either form of a glTF node, a matrix or separate parts. Parts the file leaves out
    // keep NodeRest's defaults.
    static NodeRest restOf(const tgl::Node& n) {
        NodeRest r;
        if (n.matrix.size() == 16) {
            glm::mat4 m;
            // Both glTF and glm store matrices column by column, so the 16 numbers copy straight
            // across.
            for (int i = 0; i < 16; ++i) glm::value_ptr(m)[i] = static_cast<float>(n.matrix[static_cast<std::size_t>(i)]);
            Vec3 skew;
            Vec4 perspective;
            // Mirrored before it is split, so the parts come out in engine axes. Skew and
            // perspective are dropped, as NodeRest has no place for them.
            glm::decompose(mirrored(m), r.scale, r.rotation, r.translation, skew, perspective);
            return r;
        }
        if (n.translation.size() == 3) r.translation = Vec3(-n.translation[0], n.translation[1], n.translation[2]);
        // glTF stores x, y, z, w while the constructor takes w first. Normalised because a rounded
        // quaternion would add a slight scale to the matrix.
        if (n.rotation.size() == 4)
            r.rotation = mirrored(glm::normalize(Quat(static_cast<float>(n.rotation[3]), static_cast<float>(n.rotation[0]),
                                                      static_cast<float>(n.rotation[1]), static_cast<float>(n.rotation[2]))));
        // Scale has no sign to flip: mirroring a diagonal matrix on both sides gives it back.
        if (n.scale.size() == 3) r.scale = Vec3(n.scale[0], n.scale[1], n.scale[2]);
        return r;
    }

    // Makes one TextureImage for each glTF texture, so materials can keep the file's numbers. Two
    // textures over one image get a copy of the pixels each, as their samplers may differ.
    void textures() {
        for (std::size_t i = 0; i < g_.textures.size(); ++i) {
            const tgl::Texture& t = g_.textures[i];
            const std::string where = "texture " + std::to_string(i);
            if (t.source < 0 || t.source >= static_cast<int>(g_.images.size())) refuse(where + ": its image does not exist");
            const tgl::Image& img = g_.images[static_cast<std::size_t>(t.source)];
            // Later code relies on 1 to 4 channels of one byte; 16-bit images are refused, not
            // narrowed.
            if (img.width <= 0 || img.height <= 0 || img.component < 1 || img.component > 4 || img.bits != 8)
                refuse(where + ": its image could not be decoded as 8-bit pixels");
            const std::size_t pixels = static_cast<std::size_t>(img.width) * static_cast<std::size_t>(img.height);
            // Makes sure the copy loop below stays inside the decoded data.
            if (img.image.size() < pixels * static_cast<std::size_t>(img.component)) refuse(where + ": its image is short of pixels");
            TextureImage out;
            out.width = img.width;
            out.height = img.height;
            out.rgba.resize(pixels * 4);
            for (std::size_t p = 0; p < pixels; ++p) {
                const unsigned char* s = &img.image[p * static_cast<std::size_t>(img.component)];
                std::uint8_t* d = &out.rgba[p * 4];
                switch (img.component) {
                    case 1: d[0] = d[1] = d[2] = s[0], d[3] = 255; break;
                    // Two channels are grey and alpha: (200, 128) becomes (200, 200, 200, 128).
                    case 2: d[0] = d[1] = d[2] = s[0], d[3] = s[1]; break;
                    case 3: d[0] = s[0], d[1] = s[1], d[2] = s[2], d[3] = 255; break;
                    default: std::memcpy(d, s, 4);
                }
            }
            // A texture without a sampler keeps TextureImage's defaults, repeating and smoothed.
            if (t.sampler >= 0 && t.sampler < static_cast<int>(g_.samplers.size())) {
                const tgl::Sampler& s = g_.samplers[static_cast<std::size_t>(t.sampler)];
                // The horizontal wrap decides for both directions, and mirrored repeat counts as
                // plain repeat.
                out.repeat = s.wrapS != TINYGLTF_TEXTURE_WRAP_CLAMP_TO_EDGE;
                out.nearest = s.magFilter == TINYGLTF_TEXTURE_FILTER_NEAREST;
            }
            m_.textures.push_back(std::move(out));
        }
    }

    // Keeps the base colour, its texture, cut-out, sidedness, unlit flag and emissive factor. Runs
    // after textures(), whose results it checks texture numbers against.
    void materials() {
        for (std::size_t i = 0; i < g_.materials.size(); ++i) {
            const tgl::Material& gm = g_.materials[i];
            Material mat;
            mat.name = gm.name;
            const auto& f = gm.pbrMetallicRoughness.baseColorFactor;
            if (f.size() == 4) mat.baseColor = {static_cast<float>(f[0]), static_cast<float>(f[1]), static_cast<float>(f[2]), static_cast<float>(f[3])};
            mat.texture = gm.pbrMetallicRoughness.baseColorTexture.index;
            // -1 stands for no texture and is allowed through.
            if (mat.texture >= static_cast<int>(m_.textures.size()) || mat.texture < -1)
                refuse("material \"" + gm.name + "\": texture " + std::to_string(mat.texture) + " does not exist");
            // Blending needs sorting from the back; cut-outs give foliage and decals without it.
            mat.alphaMode = gm.alphaMode == "MASK" || gm.alphaMode == "BLEND" ? AlphaMode::Mask : AlphaMode::Opaque;
            // The file's cutoff belongs to MASK alone, so a blended material is cut at half
            // opacity.
            mat.alphaCutoff = gm.alphaMode == "BLEND" ? 0.5f : static_cast<float>(gm.alphaCutoff);
            mat.doubleSided = gm.doubleSided;
            // The extension's presence is the whole signal; its contents are not looked at.
            mat.unlit = gm.extensions.count("KHR_materials_unlit") > 0;
            if (gm.emissiveFactor.size() == 3) mat.emissive = Vec3(gm.emissiveFactor[0], gm.emissiveFactor[1], gm.emissiveFactor[2]);
            m_.materials.push_back(std::move(mat));
        }
    }

    // Converts each primitive in a fixed order: attributes, indices, winding, skin, morph targets,
    // then normals if the file has none. Each count is compared with POSITION's, so that
    // per-vertex arrays can be indexed together.
    void meshes() {
        for (std::size_t mi = 0; mi < g_.meshes.size(); ++mi) {
            const tgl::Mesh& gm = g_.meshes[mi];
            ModelMesh mesh;
            mesh.name = gm.name;
            const std::string meshName = "mesh \"" + (gm.name.empty() ? std::to_string(mi) : gm.name) + "\"";
            // -1 until a primitive has been converted; from then on, the target count the others
            // must match.
            int targets = -1;
            for (std::size_t pi = 0; pi < gm.primitives.size(); ++pi) {
                const tgl::Primitive& gp = gm.primitives[pi];
                const std::string where = meshName + " primitive " + std::to_string(pi);
                // A mode of -1 is one left unset, which glTF defines as triangles. Strips and fans
                // are passed over as well.
                if (gp.mode != TINYGLTF_MODE_TRIANGLES && gp.mode != -1) continue;  // points and lines are not drawn
                // Gives the accessor number for an attribute, or -1 when the primitive lacks it.
                auto attr = [&](const char* key) {
                    auto it = gp.attributes.find(key);
                    return it == gp.attributes.end() ? -1 : it->second;
                };
                if (attr("POSITION") < 0) refuse(where + ": has no POSITION");
                MeshPrimitive p;
                const std::vector<float> pos = r_.floats(attr("POSITION"), where + " POSITION", 3);
                const std::size_t n = pos.size() / 3;
                p.vertices.resize(n);
                // vec3() flips X here, for the normals and for the morph offsets, so all of them
                // end up in the same mirrored space.
                for (std::size_t v = 0; v < n; ++v) p.vertices[v].position = vec3(pos, v);
                const bool hasNormals = attr("NORMAL") >= 0;
                if (hasNormals) {
                    const std::vector<float> nor = r_.floats(attr("NORMAL"), where + " NORMAL", 3);
                    if (nor.size() != pos.size()) refuse(where + ": NORMAL and POSITION differ in count");
                    for (std::size_t v = 0; v < n; ++v) p.vertices[v].normal = vec3(nor, v);
                }
                if (attr("TEXCOORD_0") >= 0) {
                    const std::vector<float> uv = r_.floats(attr("TEXCOORD_0"), where + " TEXCOORD_0", 2);
                    if (uv.size() / 2 != n) refuse(where + ": TEXCOORD_0 and POSITION differ in count");
                    for (std::size_t v = 0; v < n; ++v) p.vertices[v].uv = {uv[v * 2], uv[v * 2 + 1]};
                }
                if (gp.indices >= 0) {
                    p.indices = r_.integers(gp.indices, where + " indices", 1);
                    // Checked before any use: computeNormals() and the detail-level simplifier
                    // index the vertices without tests of their own.
                    for (std::uint32_t i : p.indices)
                        if (i >= n) refuse(where + ": an index (" + std::to_string(i) + ") is past the last vertex (" + std::to_string(n) + ")");
                } else {
                    // Without an index list, glTF takes the vertices in order, three to a
                    // triangle.
                    p.indices.resize(n);
                    for (std::size_t v = 0; v < n; ++v) p.indices[v] = static_cast<std::uint32_t>(v);
                }
                // Drops a leftover that makes no whole triangle: 8 indices become 6. The swap loop
                // below reads i + 2 and relies on this.
                p.indices.resize(p.indices.size() / 3 * 3);
                // Mirroring turned the triangles inside out; (0, 1, 2) becomes (0, 2, 1) to turn
                // them back. It has to happen before computeNormals().
                for (std::size_t i = 0; i < p.indices.size(); i += 3) std::swap(p.indices[i + 1], p.indices[i + 2]);
                if (attr("JOINTS_0") >= 0 || attr("WEIGHTS_0") >= 0) {
                    if (attr("JOINTS_0") < 0 || attr("WEIGHTS_0") < 0) refuse(where + ": JOINTS_0 and WEIGHTS_0 come together");
                    const std::vector<std::uint32_t> joints = r_.integers(attr("JOINTS_0"), where + " JOINTS_0", 4);
                    const std::vector<float> weights = r_.floats(attr("WEIGHTS_0"), where + " WEIGHTS_0", 4);
                    if (joints.size() != n * 4 || weights.size() != n * 4) refuse(where + ": JOINTS_0 or WEIGHTS_0 and POSITION differ in count");
                    // Filled for all vertices or left empty; an empty `skin` is how the rest of
                    // the code tells a rigid primitive.
                    p.skin.resize(n);
                    for (std::size_t v = 0; v < n; ++v) {
                        float sum = 0.0f;
                        for (int k = 0; k < 4; ++k) {
                            const std::uint32_t j = joints[v * 4 + static_cast<std::size_t>(k)];
                            // SkinInfluence stores joints in 16 bits; a larger number would wrap
                            // to some other joint.
                            if (j > 65535) refuse(where + ": a joint index is too large");
                            p.skin[v].joints[k] = static_cast<std::uint16_t>(j);
                            // Negative weights count as none. What remains is divided by its sum,
                            // so 0.6 and 0.2 become 0.75 and 0.25. A vertex without any weight
                            // goes wholly to joint 0, SkinInfluence's default, instead of dividing
                            // by zero.
                            p.skin[v].weights[k] = std::max(weights[v * 4 + static_cast<std::size_t>(k)], 0.0f);
                            sum += p.skin[v].weights[k];
                        }
                        // Weights are meant to sum to 1; quantised ones come close. Make them exact.
                        if (sum > 1e-6f)
                            for (float& w : p.skin[v].weights) w /= sum;
                        else
                            p.skin[v] = SkinInfluence{};
                    }
                }
                // The mesh has a single run of weights for all its primitives, so a differing
                // count would leave some targets without a weight or some weights without a
                // target.
                if (targets >= 0 && static_cast<int>(gp.targets.size()) != targets)
                    refuse(where + ": its morph targets differ in number from the mesh's other primitives");
                targets = static_cast<int>(gp.targets.size());
                for (std::size_t ti = 0; ti < gp.targets.size(); ++ti) {
                    const auto& t = gp.targets[ti];
                    const std::string tw = where + " target " + std::to_string(ti);
                    MorphTarget mt;
                    mt.positions.resize(n);
                    // The file stores offsets, while MorphTarget holds finished positions.
                    // Starting from the rest positions also covers a target that brings no
                    // POSITION.
                    for (std::size_t v = 0; v < n; ++v) mt.positions[v] = p.vertices[v].position;
                    if (auto it = t.find("POSITION"); it != t.end()) {
                        const std::vector<float> d = r_.floats(it->second, tw + " POSITION", 3);
                        if (d.size() != pos.size()) refuse(tw + ": POSITION differs in count from the mesh's");
                        for (std::size_t v = 0; v < n; ++v) mt.positions[v] += vec3(d, v);
                    }
                    // Normal offsets are relative to the file's own normals; where it has none,
                    // they are ignored and mt.normals stays empty.
                    if (auto it = t.find("NORMAL"); it != t.end() && hasNormals) {
                        const std::vector<float> d = r_.floats(it->second, tw + " NORMAL", 3);
                        if (d.size() != pos.size()) refuse(tw + ": NORMAL differs in count from the mesh's");
                        mt.normals.resize(n);
                        // The sum is stored as it is, not brought back to unit length.
                        for (std::size_t v = 0; v < n; ++v) mt.normals[v] = p.vertices[v].normal + vec3(d, v);
                    }
                    p.targets.push_back(std::move(mt));
                }
                // Comes last because it needs the final positions, indices and winding.
                if (!hasNormals) computeNormals(p);
                p.material = gp.material;
                if (p.material >= static_cast<int>(m_.materials.size()) || p.material < -1)
                    refuse(where + ": material " + std::to_string(gp.material) + " does not exist");
                mesh.primitives.push_back(std::move(p));
            }
            // A mesh with no triangle primitives still has targets at -1, which must count as 0.
            mesh.morphCount = std::max(targets, 0);
            // Weights the file does not give are 0. They are appended in mesh order, the same
            // order in which finish() numbers the slots.
            for (std::size_t k = 0; k < static_cast<std::size_t>(mesh.morphCount); ++k)
                meshWeights_.push_back(k < gm.weights.size() ? static_cast<float>(gm.weights[k]) : 0.0f);
            m_.meshes.push_back(std::move(mesh));
        }
    }

    // Translates joints to model node numbers and pairs each with its inverse bind matrix. The
    // closing loop needs nodes and meshes in place, as it checks vertices against the skin their
    // node uses.
    void skins() {
        for (std::size_t si = 0; si < g_.skins.size(); ++si) {
            const tgl::Skin& gs = g_.skins[si];
            const std::string where = "skin " + std::to_string(si);
            Skin skin;
            for (int j : gs.joints) {
                // A joint outside the chosen scene has no node in the model to follow, so the file
                // is refused.
                if (j < 0 || j >= static_cast<int>(newIndex_.size()) || newIndex_[static_cast<std::size_t>(j)] < 0)
                    refuse(where + ": joint node " + std::to_string(j) + " does not exist in the scene");
                skin.joints.push_back(newIndex_[static_cast<std::size_t>(j)]);
            }
            if (skin.joints.empty()) refuse(where + ": has no joints");
            if (gs.inverseBindMatrices >= 0) {
                const std::vector<float> m = r_.floats(gs.inverseBindMatrices, where + " inverseBindMatrices", 16);
                // joints[j] and inverseBind[j] belong together, so the lists must be equally long.
                if (m.size() != skin.joints.size() * 16) refuse(where + ": has not one inverse bind matrix a joint");
                for (std::size_t j = 0; j < skin.joints.size(); ++j) skin.inverseBind.push_back(mirrored(glm::make_mat4(&m[j * 16])));
            } else {
                // glTF lets the matrices be left out, which means identity for every joint.
                skin.inverseBind.assign(skin.joints.size(), glm::mat4(1.0f));
            }
            m_.skins.push_back(std::move(skin));
        }
        // Every skinned mesh's joint indices must name joints of the skins that use it.
        for (const ModelNode& node : m_.nodes) {
            if (node.mesh < 0) continue;
            for (const MeshPrimitive& p : m_.meshes[static_cast<std::size_t>(node.mesh)].primitives) {
                if (p.skin.empty()) continue;
                if (node.skin < 0) continue;  // drawn unskinned, as glTF viewers do
                const std::size_t joints = m_.skins[static_cast<std::size_t>(node.skin)].joints.size();
                // Slots with zero weight may hold any number, as they do not pull on the vertex.
                // With 20 joints, number 20 at weight 0.1 is refused and at weight 0 passes.
                for (const SkinInfluence& s : p.skin)
                    for (int k = 0; k < 4; ++k)
                        if (s.weights[k] > 0.0f && s.joints[k] >= joints)
                            refuse("node \"" + node.name + "\": a vertex names joint " + std::to_string(s.joints[k]) +
                                   " of a skin with " + std::to_string(joints));
            }
        }
    }

    // Channels come out with engine axes and model numbers: a node index for movement, a morph
    // slot for weights.
    void animations() {
        // finish() has just sized restMorph to the sum of the meshes' morph counts, which is also
        // the length of meshWeights_, so the copy fits exactly.
        std::copy(meshWeights_.begin(), meshWeights_.end(), m_.restMorph.begin());
        for (std::size_t ai = 0; ai < g_.animations.size(); ++ai) {
            const tgl::Animation& ga = g_.animations[ai];
            AnimationClip clip;
            clip.name = ga.name.empty() ? "animation" + std::to_string(ai) : ga.name;
            const std::string where = "animation \"" + clip.name + "\"";
            for (std::size_t ci = 0; ci < ga.channels.size(); ++ci) {
                const tgl::AnimationChannel& gc = ga.channels[ci];
                const std::string cw = where + " channel " + std::to_string(ci);
                if (gc.sampler < 0 || gc.sampler >= static_cast<int>(ga.samplers.size())) refuse(cw + ": its sampler does not exist");
                if (gc.target_node < 0 || gc.target_node >= static_cast<int>(newIndex_.size())) refuse(cw + ": its node does not exist");
                // From the file's number to the model's; -1 marks a node the scene does not reach.
                const int node = newIndex_[static_cast<std::size_t>(gc.target_node)];
                if (node < 0) continue;  // a node outside the scene moves nothing drawn
                const tgl::AnimationSampler& gs = ga.samplers[static_cast<std::size_t>(gc.sampler)];
                AnimationChannel c;
                int width = 0;
                // `width` is the number of floats one key holds: 3, 4, or the mesh's target count.
                if (gc.target_path == "translation") c.path = ChannelPath::Translation, width = 3;
                else if (gc.target_path == "rotation") c.path = ChannelPath::Rotation, width = 4;
                else if (gc.target_path == "scale") c.path = ChannelPath::Scale, width = 3;
                else if (gc.target_path == "weights") {
                    c.path = ChannelPath::Weights;
                    // `node` is already a model index, so it looks into m_ and not into the file.
                    const int mesh = m_.nodes[static_cast<std::size_t>(node)].mesh;
                    if (mesh < 0 || m_.meshes[static_cast<std::size_t>(mesh)].morphCount == 0)
                        refuse(cw + ": animates the weights of a node without morph targets");
                    width = m_.meshes[static_cast<std::size_t>(mesh)].morphCount;
                } else continue;  // "pointer" and the like
                c.width = width;
                // Weights aim at the first of the mesh's slots, so nodes that share a mesh are
                // animated together. The other paths aim at the node.
                c.target = c.path == ChannelPath::Weights ? m_.meshes[static_cast<std::size_t>(m_.nodes[static_cast<std::size_t>(node)].mesh)].morphSlot : node;
                c.times = r_.floats(gs.input, cw + " input", 1);
                // Equal neighbouring times are allowed. NaN, which would slip through this
                // comparison, was refused in floats().
                for (std::size_t k = 1; k < c.times.size(); ++k)
                    if (c.times[k] < c.times[k - 1]) refuse(cw + ": its key times go backwards");
                const bool cubic = gs.interpolation == "CUBICSPLINE";
                // A cubic track is played as linear between its values, since its tangents are
                // dropped below.
                c.interpolation = gs.interpolation == "STEP" ? Interpolation::Step : Interpolation::Linear;
                // Rotations and weights may be stored as one scalar accessor of width times the keys.
                const std::size_t outCount = r_.count(gs.output);
                const int comps = componentsOf(g_.accessors.size() > static_cast<std::size_t>(std::max(gs.output, 0)) ? g_.accessors[static_cast<std::size_t>(gs.output)].type : 0);
                std::vector<float> values = r_.floats(gs.output, cw + " output", comps > 0 ? comps : 1);
                // A cubic key holds three groups: incoming tangent, value, outgoing tangent.
                const std::size_t perKey = static_cast<std::size_t>(width) * (cubic ? 3 : 1);
                // Compares totals, so the accessor may be vectors or plain scalars. Two weights
                // over 5 keys need 10 floats, or 30 when cubic.
                if (values.size() != c.times.size() * perKey)
                    refuse(cw + ": has " + std::to_string(outCount) + " output values for " + std::to_string(c.times.size()) + " keys");
                if (cubic) {  // keep the values, drop the tangents on either side
                    std::vector<float> kept;
                    kept.reserve(c.times.size() * static_cast<std::size_t>(width));
                    // The value is the middle group. For a translation perKey is 9, so key 1 keeps
                    // floats 12 to 14.
                    for (std::size_t k = 0; k < c.times.size(); ++k)
                        kept.insert(kept.end(), values.begin() + static_cast<std::ptrdiff_t>(k * perKey + width),
                                    values.begin() + static_cast<std::ptrdiff_t>(k * perKey + 2 * width));
                    values = std::move(kept);
                }
                const std::size_t keys = c.times.size();
                // Weights and scales are the same in both handednesses, so the loop condition
                // skips them altogether.
                for (std::size_t k = 0; k < keys && c.path != ChannelPath::Weights && c.path != ChannelPath::Scale; ++k) {
                    float* v = &values[k * static_cast<std::size_t>(width)];
                    // The same flips that vec3() and mirrored() apply to the rest pose, so
                    // animated and still nodes agree. Here w is last, which makes v[1] and v[2]
                    // the y and z parts.
                    if (c.path == ChannelPath::Translation) v[0] = -v[0];
                    else v[1] = -v[1], v[2] = -v[2];  // a rotation (x, y, z, w) mirrored in X
                }
                c.values = std::move(values);
                // The clip lasts as long as its longest channel; the times are sorted, so back()
                // is the latest key.
                if (!c.times.empty()) clip.duration = std::max(clip.duration, c.times.back());
                clip.channels.push_back(std::move(c));
            }
            m_.clips.push_back(std::move(clip));
        }
    }

    // The parsed file, read but not changed.
    const tgl::Model& g_;
    Reader r_;
    // The model being filled; it belongs to the caller.
    Model& m_;
    // Model index by file node number, -1 for a node outside the scene. Filled by orderNodes().
    std::vector<int> newIndex_;
    // Default morph weights of all meshes end to end, held here until finish() has sized
    // restMorph.
    std::vector<float> meshWeights_;
};

// A .glb's own framing, checked before tinygltf reads it: the magic, the version, a length that
// is the file's, and a JSON chunk that fits.
void checkFraming(const std::uint8_t* d, std::size_t size) {
    // Puts the number together byte by byte, so neither the machine's byte order nor the alignment
    // matters.
    auto le32 = [&](std::size_t at) {
        return std::uint32_t{d[at]} | std::uint32_t{d[at + 1]} << 8 | std::uint32_t{d[at + 2]} << 16 | std::uint32_t{d[at + 3]} << 24;
    };
    // 12 bytes of file header plus 8 of chunk header make 20. This test goes first, as the reads
    // below reach up to byte 19.
    if (size < 20 || std::memcmp(d, "glTF", 4) != 0) refuse("is not a glTF binary file (no \"glTF\" header)");
    if (le32(4) != 2) refuse("is glTF version " + std::to_string(le32(4)) + ", not 2");
    // Extra bytes at the end are refused as well as missing ones.
    if (le32(8) != size)
        refuse("says it is " + std::to_string(le32(8)) + " bytes long but is " + std::to_string(size) + (le32(8) > size ? " (truncated)" : ""));
    // Bytes 12 to 15 hold the first chunk's length and 16 to 19 its type. size - 20 cannot wrap,
    // given the first test.
    const std::uint32_t jsonLength = le32(12);
    if (std::memcmp(d + 16, "JSON", 4) != 0 || jsonLength > size - 20) refuse("has no whole JSON chunk (truncated?)");
}

// tinygltf's file callbacks, set so that nothing outside the .glb is read.
bool noFileExists(const std::string&, void*) { return false; }
// Leaves the path as written, with no home directory or variables filled in.
std::string noExpand(const std::string& path, void*) { return path; }
// Fails each read and leaves the reason in err, which loadModelMemory() passes on as its refusal.
bool noRead(std::vector<unsigned char>*, std::string* err, const std::string& path, void*) {
    if (err) *err += "refers to the outside file \"" + path + "\"; a model must hold all it needs";
    return false;
}
bool noWrite(std::string*, const std::string&, const std::vector<unsigned char>&, void*) { return false; }

}  // namespace

// Returns the finished model, or null with `error` set; on success `error` is left alone. Faults
// arrive as exceptions and stop here, so neither Refused nor a std::exception reaches the caller.
std::shared_ptr<Model> loadModelMemory(const std::uint8_t* data, std::size_t size, const std::string& name,
                                       std::string& error) {
    try {
        checkFraming(data, size);
        tgl::TinyGLTF loader;
        // Has to precede the load, or tinygltf would use its own file access.
        loader.SetFsCallbacks({&noFileExists, &noExpand, &noRead, &noWrite, nullptr});
        tgl::Model g;
        std::string err, warn;
        // The cast loses nothing: checkFraming() has matched size against a 32-bit field.
        if (!loader.LoadBinaryFromMemory(&g, &err, &warn, data, static_cast<unsigned>(size), "")) {
            while (!err.empty() && (err.back() == '\n' || err.back() == ' ')) err.pop_back();
            refuse(err.empty() ? "cannot be read as glTF" : err);
        }
        // A buffer that names a file but holds no bytes was not embedded; refusing here gives a
        // clearer message than a failed range check later.
        for (const tgl::Buffer& b : g.buffers)
            if (!b.uri.empty() && b.data.empty()) refuse("refers to the outside buffer \"" + b.uri + "\"");
        auto model = std::make_shared<Model>();
        model->name = name;
        // Pixels, vertices and keys are copied out, so the parsed file can go when this block
        // ends.
        Converter(g, *model).run();
        return model;
    } catch (const Refused& r) {
        // Refused does not derive from std::exception, so it needs a handler of its own.
        error = r.why;
    } catch (const std::exception& e) {  // tinygltf's JSON reader may throw on malformed text
        error = std::string("cannot be read: ") + e.what();
    }
    return nullptr;
}

// Reads the whole file into memory and hands it on. The messages it sets begin with the path, so a
// caller can log them as they are.
std::shared_ptr<Model> loadModelFile(const std::string& path, const std::string& name, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot be opened";
        return nullptr;
    }
    // The stream buffer iterators take raw bytes, where the formatted ones would skip whitespace.
    // The extra parentheses keep the line from being parsed as a function declaration.
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // glTF's length field and the loader's size argument are 32 bits wide.
    if (bytes.size() > std::numeric_limits<unsigned>::max()) {
        error = path + ": is too large for a model";
        return nullptr;
    }
    // An empty file needs no test here: checkFraming() turns down anything under 20 bytes before
    // it looks at the data.
    auto model = loadModelMemory(bytes.data(), bytes.size(), name, error);
    if (!model) error = path + ": " + error;
    return model;
}

}  // namespace tg
