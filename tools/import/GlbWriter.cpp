// The .glb writer of the art importer.
#include "GlbWriter.h"

#include <cstring>
#include <map>

#include <nlohmann/json.hpp>
#include <stb_image_write.h>

namespace art {

namespace {

using nlohmann::json;

// Turns a Model into the bytes of a glb, held in one string. Builder grows a JSON document and a
// binary blob side by side: its helpers append raw data to the blob, describe it in the document
// and return the new index, which the caller puts into the JSON that refers to it. Materials and
// nodes are written in the Model's own order, so its numbers for them hold in the file too. The
// lengths and the two chunks come last, once the blob has stopped growing.
constexpr int FLOAT = 5126, UINT16 = 5123, UINT32 = 5125;
constexpr int ARRAY_BUFFER = 34962, ELEMENT_ARRAY_BUFFER = 34963;

struct Builder {
    json doc;
    std::string bin;

    // Pads before reading bin.size(), so that the recorded offset is where the bytes land and is a
    // multiple of 4, as floats and 32-bit indices need. With 10 bytes in bin, two zeros are added
    // and the view starts at 12. A target of 0 is left out of the JSON, as for pictures and
    // animation data.
    int view(const void* data, std::size_t bytes, int target) {
        while (bin.size() % 4) bin.push_back('\0');
        json v = {{"buffer", 0}, {"byteOffset", bin.size()}, {"byteLength", bytes}};
        if (target) v["target"] = target;
        bin.append(static_cast<const char*>(data), bytes);
        doc["bufferViews"].push_back(v);
        return static_cast<int>(doc["bufferViews"].size()) - 1;
    }

    int accessor(int view, int componentType, std::size_t count, const char* type, json extra = json::object()) {
        json a = {{"bufferView", view}, {"componentType", componentType}, {"count", count}, {"type", type}};
        for (auto& [k, v] : extra.items()) a[k] = v;
        doc["accessors"].push_back(a);
        return static_cast<int>(doc["accessors"].size()) - 1;
    }

    int vec3s(const std::vector<glm::vec3>& v) {
        // glTF demands min and max on POSITION accessors. The bounds start inside out, so the
        // first point sets both; an empty list gets zeros, or those starting values would be
        // written.
        glm::vec3 lo(1e30f), hi(-1e30f);
        for (const glm::vec3& p : v) lo = glm::min(lo, p), hi = glm::max(hi, p);
        if (v.empty()) lo = hi = glm::vec3(0);
        int bv = view(v.data(), v.size() * sizeof(glm::vec3), ARRAY_BUFFER);
        return accessor(bv, FLOAT, v.size(), "VEC3", {{"min", {lo.x, lo.y, lo.z}}, {"max", {hi.x, hi.y, hi.z}}});
    }

    int vec2s(const std::vector<glm::vec2>& v) {
        int bv = view(v.data(), v.size() * sizeof(glm::vec2), ARRAY_BUFFER);
        return accessor(bv, FLOAT, v.size(), "VEC2");
    }

    int indices(const std::vector<std::uint32_t>& idx, std::size_t vertexCount) {
        // The largest index is one below the vertex count, so 65535 vertices reach 65534 and still
        // fit. glTF reserves the 16-bit value 65535 for primitive restart, so 65536 vertices need
        // the 32-bit form.
        if (vertexCount <= 65535) {
            std::vector<std::uint16_t> s(idx.begin(), idx.end());
            int bv = view(s.data(), s.size() * 2, ELEMENT_ARRAY_BUFFER);
            return accessor(bv, UINT16, s.size(), "SCALAR");
        }
        int bv = view(idx.data(), idx.size() * 4, ELEMENT_ARRAY_BUFFER);
        return accessor(bv, UINT32, idx.size(), "SCALAR");
    }

    int floats(const std::vector<float>& v, bool minMax) {
        int bv = view(v.data(), v.size() * 4, 0);
        json extra = json::object();
        // Key times need their range written, as glTF requires it of an animation's input; morph
        // weights pass false.
        if (minMax && !v.empty()) {
            float lo = v[0], hi = v[0];
            for (float f : v) lo = std::min(lo, f), hi = std::max(hi, f);
            extra = {{"min", {lo}}, {"max", {hi}}};
        }
        return accessor(bv, FLOAT, v.size(), "SCALAR", extra);
    }

    std::map<std::string, int> textureOf;  // picture bytes to texture, so a shared picture is stored once

    // Opaque pictures as JPEG (a tenth of the size), cut-out ones as PNG with their alpha.
    int image(const Image& img, bool cutout) {
        std::vector<std::uint8_t> px;
        const int comp = cutout ? 4 : 3;
        if (cutout) {
            px = img.rgba;
        } else {
            px.reserve(img.rgba.size() / 4 * 3);
            for (std::size_t i = 0; i < img.rgba.size(); i += 4) px.insert(px.end(), &img.rgba[i], &img.rgba[i] + 3);
        }
        std::string bytes;
        auto append = [](void* ctx, void* data, int size) { static_cast<std::string*>(ctx)->append(static_cast<char*>(data), size); };
        if (cutout) {
            stbi_write_png_compression_level = 9;
            stbi_write_png_to_func(append, &bytes, img.width, img.height, comp, px.data(), img.width * comp);
        } else {
            stbi_write_jpg_to_func(append, &bytes, img.width, img.height, comp, px.data(), 88);
        }
        // The key is the encoded file, so pictures match only when their JPEG or PNG bytes are the
        // same. Looking before view is called keeps a repeat from adding anything to bin.
        if (auto it = textureOf.find(bytes); it != textureOf.end()) return it->second;
        int bv = view(bytes.data(), bytes.size(), 0);
        doc["images"].push_back({{"bufferView", bv}, {"mimeType", cutout ? "image/png" : "image/jpeg"}});
        doc["textures"].push_back({{"sampler", 0}, {"source", doc["images"].size() - 1}});
        return textureOf[bytes] = static_cast<int>(doc["textures"].size()) - 1;
    }
};

}  // namespace

std::string writeGlb(const Model& model, const GlbOptions& options) {
    Builder b;
    b.doc["asset"] = {{"version", "2.0"}, {"generator", "townguard-import"}};
    b.doc["samplers"] = json::array({{{"magFilter", 9729}, {"minFilter", 9987}, {"wrapS", 10497}, {"wrapT", 10497}}});

    for (const Material& m : model.materials) {
        json pbr = {{"baseColorFactor", {m.color[0], m.color[1], m.color[2], m.color[3]}},
                    {"metallicFactor", 0.0},
                    {"roughnessFactor", 1.0}};
        json mat = {{"name", m.name}};
        if (m.emissive != glm::vec3(0)) mat["emissiveFactor"] = {m.emissive.x, m.emissive.y, m.emissive.z};
        if (!m.texture.empty()) {
            pbr["baseColorTexture"] = {{"index", b.image(m.texture, m.cutout)}};
            if (m.cutout) mat["alphaMode"] = "MASK", mat["alphaCutoff"] = 0.5;
        }
        mat["pbrMetallicRoughness"] = pbr;
        b.doc["materials"].push_back(mat);
    }

    // Every primitive written once; a node's mesh gathers its primitives.
    std::vector<json> prims;
    // Entry i of prims stands for model.primitives[i], so the numbers in a node's primitives serve
    // for both lists.
    for (const Primitive& p : model.primitives) {
        std::vector<glm::vec3> pos, nrm;
        std::vector<glm::vec2> uv;
        for (const Vertex& v : p.vertices) pos.push_back(v.position), nrm.push_back(v.normal), uv.push_back(v.uv);
        json attrs = {{"POSITION", b.vec3s(pos)}, {"NORMAL", b.vec3s(nrm)}, {"TEXCOORD_0", b.vec2s(uv)}};
        json targets = json::array();
        for (const Pose& pose : p.poses) {
            std::vector<glm::vec3> dp(pos.size()), dn(pos.size());
            for (std::size_t v = 0; v < pos.size(); ++v) {
                // Morph targets hold differences from the base, so a weight of 1 gives the pose
                // itself: base height 1.0 and pose height 1.25 store 0.25. A pose needs a position
                // and a normal for each base vertex.
                dp[v] = pose.positions[v] - pos[v];
                dn[v] = pose.normals[v] - nrm[v];
            }
            json t = {{"POSITION", b.vec3s(dp)}};
            if (options.poseNormals) t["NORMAL"] = b.vec3s(dn);
            targets.push_back(t);
        }
        json prim = {{"attributes", attrs}, {"indices", b.indices(p.indices, p.vertices.size())},
                     {"material", p.material}, {"mode", 4}};
        if (!targets.empty()) prim["targets"] = targets;
        prims.push_back(prim);
    }

    std::vector<Node> nodes = model.nodes;
    if (nodes.empty()) {
        Node all;
        all.name = options.name;
        for (std::size_t i = 0; i < model.primitives.size(); ++i) all.primitives.push_back(static_cast<int>(i));
        nodes.push_back(all);
    }
    for (const Marker& mk : model.markers) {
        Node n;
        n.name = mk.name;
        // Markers go at the end, so the node numbers used by parents and channels stay as they
        // were. They hang from node 0, which exists by now even for a model without nodes.
        n.parent = 0;
        n.translation = mk.position;
        nodes.push_back(n);
    }
    b.doc["nodes"] = json::array();
    // Gathered on the side, since a child may come before its parent in the list; the second loop
    // writes them once all nodes exist.
    std::vector<json> children(nodes.size(), json::array());
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const Node& n = nodes[i];
        json node = {{"name", n.name}};
        if (n.translation != glm::vec3(0)) node["translation"] = {n.translation.x, n.translation.y, n.translation.z};
        // glTF wants x y z w, while glm's constructor takes w first. Placements equal to glTF's
        // defaults are left out.
        if (n.rotation != glm::quat(1, 0, 0, 0)) node["rotation"] = {n.rotation.x, n.rotation.y, n.rotation.z, n.rotation.w};
        if (n.scale != glm::vec3(1)) node["scale"] = {n.scale.x, n.scale.y, n.scale.z};
        if (!n.primitives.empty()) {
            json mesh = {{"name", n.name}, {"primitives", json::array()}};
            // The weights list must be as long as the target list, and glTF wants the same number
            // of targets on each primitive of a mesh. Zero weights show the base shape.
            std::size_t poses = 0;
            for (int p : n.primitives) {
                mesh["primitives"].push_back(prims.at(p));
                poses = std::max(poses, model.primitives[p].poses.size());
            }
            if (poses) mesh["weights"] = std::vector<float>(poses, 0.0f);
            b.doc["meshes"].push_back(mesh);
            node["mesh"] = b.doc["meshes"].size() - 1;
        }
        b.doc["nodes"].push_back(node);
        if (n.parent >= 0) children.at(n.parent).push_back(i);
    }
    json roots = json::array();
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        if (!children[i].empty()) b.doc["nodes"][i]["children"] = children[i];
        if (nodes[i].parent < 0) roots.push_back(i);
    }
    b.doc["scenes"] = json::array({{{"nodes", roots}}});
    b.doc["scene"] = 0;

    for (const Clip& c : model.clips) {
        if (c.times.empty() || c.channels.empty()) continue;
        const int in = b.floats(c.times, true);
        json samplers = json::array(), channels = json::array();
        for (const Channel& ch : c.channels) {
            int out = 0;
            const char* path = "weights";
            if (ch.path == Channel::Path::Weights) {
                out = b.floats(ch.values, false);
            } else {
                const bool t = ch.path == Channel::Path::Translation;
                path = t ? "translation" : "rotation";
                int bv = b.view(ch.values.data(), ch.values.size() * 4, 0);
                // Counts whole keys: 5 keys of translation are 15 floats and give 5 VEC3, where
                // the weights above stay single floats, targets times keys of them.
                out = b.accessor(bv, FLOAT, ch.values.size() / (t ? 3 : 4), t ? "VEC3" : "VEC4");
            }
            samplers.push_back({{"input", in}, {"output", out}, {"interpolation", "LINEAR"}});
            channels.push_back({{"sampler", samplers.size() - 1}, {"target", {{"node", ch.node}, {"path", path}}}});
        }
        b.doc["animations"].push_back({{"name", c.name}, {"samplers", samplers}, {"channels", channels}});
    }

    while (b.bin.size() % 4) b.bin.push_back('\0');
    // The blob must be complete here, and dump must follow the last change to doc. dump throws on
    // a name that isn't valid UTF-8.
    b.doc["buffers"] = json::array({{{"byteLength", b.bin.size()}}});
    std::string text = b.doc.dump();
    while (text.size() % 4) text.push_back(' ');

    std::string out;
    auto u32 = [&](std::uint32_t v) { out.append(reinterpret_cast<const char*>(&v), 4); };
    u32(0x46546C67);  // "glTF"
    u32(2);
    // The total counts the 12-byte header, two 8-byte chunk headers and both padded chunks: 104
    // bytes of text and 200 of data make 332. Spaces pad the text because they leave the JSON
    // valid.
    u32(static_cast<std::uint32_t>(12 + 8 + text.size() + 8 + b.bin.size()));
    u32(static_cast<std::uint32_t>(text.size()));
    u32(0x4E4F534A);  // "JSON"
    out += text;
    u32(static_cast<std::uint32_t>(b.bin.size()));
    u32(0x004E4942);  // "BIN"
    out += b.bin;
    return out;
}

}  // namespace art
