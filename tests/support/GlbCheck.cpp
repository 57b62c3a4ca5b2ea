/*
 * Takes apart a binary glTF held in a string and checks that the parts refer to each other
 * consistently. readGlb splits the container into its JSON and its binary chunk, or gives nullopt
 * with the reason in `error`. glbProblems then works upwards from buffer views and accessors to
 * meshes, animations and images, adding a line for each mismatch it meets, so an empty list means
 * that none of its checks failed. The accessor counts gathered early on are what the mesh and
 * animation checks compare.
 */
#include "support/GlbCheck.h"

#include <cstdint>
#include <cstring>

#include <stb_image.h>

namespace tgtest {

using tg::Value;

namespace {

// Copies the bytes instead of casting the pointer, so `at` need not be aligned. The value comes
// out in the host's byte order, which matches glTF on a little-endian machine. The caller makes
// sure that four bytes are there.
std::uint32_t u32(const std::string& b, std::size_t at) {
    std::uint32_t v = 0;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}

// A missing or non-numeric member gives the fallback. Callers that need a real reference pass an
// index no list can hold, such as views.size() or SIZE_MAX, so that absence fails the same range
// check as a bad index.
std::size_t num(const Value& v, const char* key, std::size_t fallback = 0) {
    const Value* f = v.find(key);
    return f && f->isNumber() ? static_cast<std::size_t>(f->asNumber()) : fallback;
}

std::size_t componentSize(std::size_t type) {
    switch (type) {
        case 5120: case 5121: return 1;
        case 5122: case 5123: return 2;
        case 5125: case 5126: return 4;
        // An unknown type has size 0, which makes the accessor's byte total 0 and gets it
        // reported.
        default: return 0;
    }
}

std::size_t components(const std::string& type) {
    if (type == "SCALAR") return 1;
    if (type == "VEC2") return 2;
    if (type == "VEC3") return 3;
    if (type == "VEC4") return 4;
    if (type == "MAT4") return 16;
    return 0;
}

}  // namespace

std::optional<Glb> readGlb(const std::string& b, std::string& error) {
    // 28 bytes are the 12-byte header plus two 8-byte chunk headers. This size test comes first so
    // that the fixed-offset reads after it stay inside the string. The comma expression stores the
    // message, then returns nullopt.
    if (b.size() < 28 || u32(b, 0) != 0x46546C67 || u32(b, 4) != 2) return error = "not a glTF 2.0 binary", std::nullopt;
    if (u32(b, 8) != b.size()) return error = "the header's length is not the file's", std::nullopt;
    const std::uint32_t jsonLen = u32(b, 12);
    // The extra 8 leaves room for the next chunk's header, and widening to size_t keeps a huge
    // length from wrapping past the test.
    if (u32(b, 16) != 0x4E4F534A || 20 + static_cast<std::size_t>(jsonLen) + 8 > b.size())
        return error = "no JSON chunk", std::nullopt;
    tg::ParseResult parsed = tg::parseJson(b.substr(20, jsonLen));
    if (!parsed.value) return error = "JSON chunk: " + parsed.error, std::nullopt;
    // With 100 bytes of JSON the binary chunk's length is at 120, its type at 124 and its data at
    // 128.
    const std::size_t binAt = 20 + jsonLen;
    const std::uint32_t binLen = u32(b, binAt);
    if (u32(b, binAt + 4) != 0x004E4942 || binAt + 8 + binLen > b.size()) return error = "no BIN chunk", std::nullopt;
    return Glb{*parsed.value, b.substr(binAt + 8, binLen)};
}

std::vector<std::string> glbProblems(const Glb& g) {
    std::vector<std::string> out;
    auto list = [&](const char* key) -> const Value::Array& {
        // An absent list reads as an empty one; it is static because the lambda returns a
        // reference.
        static const Value::Array none;
        const Value* v = g.json.find(key);
        return v && v->isArray() ? v->asArray() : none;
    };
    const auto& views = list("bufferViews");
    const auto& accessors = list("accessors");
    for (std::size_t i = 0; i < views.size(); ++i)
        if (num(views[i], "byteOffset") + num(views[i], "byteLength") > g.bin.size())
            out.push_back("bufferView " + std::to_string(i) + " runs past the buffer");
    std::vector<std::size_t> counts;
    for (std::size_t i = 0; i < accessors.size(); ++i) {
        const Value& a = accessors[i];
        const std::size_t view = num(a, "bufferView", views.size());
        const std::size_t count = num(a, "count");
        const Value* type = a.find("type");
        // Elements are taken as tightly packed: 24 VEC3 floats need 24 * 4 * 3 = 288 bytes.
        const std::size_t bytes = count * componentSize(num(a, "componentType")) * components(type ? type->asString() : "");
        // Pushed for faulty accessors as well, so that counts[i] keeps belonging to accessor i.
        counts.push_back(count);
        if (view >= views.size()) out.push_back("accessor " + std::to_string(i) + " has no bufferView");
        else if (bytes == 0 || num(a, "byteOffset") + bytes > num(views[view], "byteLength"))
            out.push_back("accessor " + std::to_string(i) + " runs past its bufferView");
    }
    // Guards the direct counts[] lookups in the mesh checks; test an index with it before using it
    // there.
    auto accessorOk = [&](std::size_t i) { return i < accessors.size(); };
    // Indices within the vertices, targets matching the base in length.
    for (const Value& mesh : list("meshes")) {
        // SIZE_MAX means that no primitive has been compared yet, so the first one sets the number
        // without a report.
        std::size_t targetCount = SIZE_MAX;
        for (const Value& p : mesh.find("primitives")->asArray()) {
            const Value* attrs = p.find("attributes");
            const std::size_t pos = attrs ? num(*attrs, "POSITION", SIZE_MAX) : SIZE_MAX;
            if (!accessorOk(pos)) {
                out.push_back("a primitive has no POSITION");
                // The remaining checks compare against the POSITION count, so without one there is
                // nothing to measure them by.
                continue;
            }
            for (const auto& [name, acc] : attrs->members())
                if (!accessorOk(static_cast<std::size_t>(acc.asNumber())) || counts[static_cast<std::size_t>(acc.asNumber())] != counts[pos])
                    out.push_back("attribute " + name + " differs in count from POSITION");
            if (const Value* idx = p.find("indices")) {
                const std::size_t ia = static_cast<std::size_t>(idx->asNumber());
                // 36 indices make 12 triangles; 37 are reported.
                if (!accessorOk(ia) || counts[ia] % 3 != 0) out.push_back("indices are not whole triangles");
                else {
                    const Value& a = accessors[ia];
                    const Value& v = views[num(a, "bufferView")];
                    // Both offsets add up: a view at 1000 with an accessor at 24 and 2-byte
                    // indices puts index 5 at 1034.
                    const std::size_t at = num(v, "byteOffset") + num(a, "byteOffset"), size = componentSize(num(a, "componentType"));
                    for (std::size_t k = 0; k < counts[ia] && at + (k + 1) * size <= g.bin.size(); ++k) {
                        std::uint32_t x = 0;
                        // Only `size` bytes are copied into a zeroed value, so 1-, 2- and 4-byte
                        // indices share this code on a little-endian host.
                        std::memcpy(&x, g.bin.data() + at + k * size, size);
                        if (x >= counts[pos]) {
                            out.push_back("an index names a vertex past the end");
                            // One report for a primitive is enough, however many of its indices
                            // are out of range.
                            break;
                        }
                    }
                }
            }
            const Value* targets = p.find("targets");
            // No targets counts as zero, so a mesh mixing primitives with and without them is
            // reported.
            const std::size_t n = targets ? targets->asArray().size() : 0;
            if (targetCount != SIZE_MAX && n != targetCount) out.push_back("primitives of one mesh differ in morph targets");
            targetCount = n;
            if (targets)
                for (const Value& t : targets->asArray())
                    for (const auto& [name, acc] : t.members())
                        if (!accessorOk(static_cast<std::size_t>(acc.asNumber())) || counts[static_cast<std::size_t>(acc.asNumber())] != counts[pos])
                            out.push_back("morph target " + name + " differs in count from POSITION");
        }
    }
    // Animations: values pair up with keys; weights come one a target a key.
    const auto& nodes = list("nodes");
    const auto& meshes = list("meshes");
    for (const Value& anim : list("animations")) {
        const auto& samplers = anim.find("samplers")->asArray();
        for (const Value& ch : anim.find("channels")->asArray()) {
            const Value& s = samplers.at(num(ch, "sampler"));
            // at() throws std::out_of_range when a sampler names an accessor that does not exist.
            const std::size_t keys = counts.at(num(s, "input")), values = counts.at(num(s, "output"));
            const Value& target = *ch.find("target");
            const std::string path = target.find("path")->asString();
            std::size_t per = 1;
            if (path == "weights") {
                const Value& node = nodes.at(num(target, "node"));
                const Value& mesh = meshes.at(num(node, "mesh"));
                // The first primitive speaks for the mesh, since differing target numbers were
                // reported above.
                const Value* t = mesh.find("primitives")->asArray().at(0).find("targets");
                per = t ? t->asArray().size() : 0;
            }
            // Ten keys need 10 values for a translation, but 30 for the weights of a mesh with
            // three targets. Weights on a mesh without targets leave `per` at 0 and are reported.
            if (per == 0 || values != keys * per)
                out.push_back("animation " + anim.find("name")->asString() + ": " + path + " values do not pair with its keys");
        }
    }
    for (std::size_t i = 0; i < list("images").size(); ++i) {
        const Value& img = list("images")[i];
        // An image that names no buffer view, for example one given only by a URI, gets
        // views.size() and counts as not embedded.
        const std::size_t view = num(img, "bufferView", views.size());
        if (view >= views.size()) {
            out.push_back("image " + std::to_string(i) + " is not embedded");
            continue;
        }
        int w = 0, h = 0, n = 0;
        const auto* data = reinterpret_cast<const unsigned char*>(g.bin.data() + num(views[view], "byteOffset"));
        // This call reads the image's header for its size and channels, without unpacking the
        // pixels.
        if (!stbi_info_from_memory(data, static_cast<int>(num(views[view], "byteLength")), &w, &h, &n))
            out.push_back("image " + std::to_string(i) + " does not decode");
    }
    return out;
}

}  // namespace tgtest
