// The source format readers of the art importer.
#include "Readers.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <stb_image.h>

namespace art {

namespace fs = std::filesystem;

std::string readFileBytes(const std::string& path) {
    // Binary mode, so that no line-end translation changes the bytes the SGI and MD3 parsers
    // address by offset.
    std::ifstream in(path, std::ios::binary);
    if (!in) throw ImportError(path + ": cannot open");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::size_t Model::triangleCount() const {
    std::size_t n = 0;
    for (const Primitive& p : primitives) n += p.indices.size() / 3;
    return n;
}

// Looks at the raw vertices and ignores node placements; worldBounds in Preview.cpp is the one
// that goes through the nodes.
void Model::bounds(glm::vec3& lo, glm::vec3& hi) const {
    lo = glm::vec3(1e30f);
    hi = glm::vec3(-1e30f);
    for (const Primitive& p : primitives)
        for (const Vertex& v : p.vertices) {
            lo = glm::min(lo, v.position);
            hi = glm::max(hi, v.position);
        }
    // With no vertices the box collapses to zero, so fitHeight sees no height and refuses the
    // model. Testing x is enough, since the three axes are updated together.
    if (lo.x > hi.x) lo = hi = glm::vec3(0);
}

// ---------------------------------------------------------------------------------------------- pictures

namespace {

std::string lower(std::string s) {
    // The unsigned char parameter matters: tolower is undefined for the negative values a plain
    // char can hold.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

unsigned be16(const std::string& b, std::size_t at) {
    // High byte first, as SGI files store it: bytes 1 and 218 give 474. The casts stop bytes above
    // 127 from being sign-extended. The caller checks that both bytes exist.
    return (static_cast<unsigned char>(b[at]) << 8) | static_cast<unsigned char>(b[at + 1]);
}
std::uint32_t be32(const std::string& b, std::size_t at) {
    return (std::uint32_t(be16(b, at)) << 16) | be16(b, at + 2);
}

}  // namespace

// Unpacks the file into separate channel planes first, from either raw or run-length storage, and
// then interleaves them into RGBA, so both storages share the last step. Damaged input throws
// before anything is read or written out of range.
Image decodeSgi(const std::string& b, const std::string& name) {
    if (b.size() < 512 || be16(b, 0) != 474) throw ImportError(name + ": not an SGI picture");
    const int storage = static_cast<unsigned char>(b[2]);
    const int bpc = static_cast<unsigned char>(b[3]);
    const int w = static_cast<int>(be16(b, 6)), h = static_cast<int>(be16(b, 8));
    const int dim = static_cast<int>(be16(b, 4));
    // Below three dimensions the picture is a single plane and the header's channel count is not
    // consulted.
    const int channels = dim < 3 ? 1 : static_cast<int>(be16(b, 10));
    if (bpc != 1) throw ImportError(name + ": only 8-bit SGI pictures are read");
    // The size limits come before the allocation, so a damaged header cannot ask for more than
    // 8192 x 8192 x 4 bytes.
    if (w <= 0 || h <= 0 || channels < 1 || channels > 4 || w > 8192 || h > 8192)
        throw ImportError(name + ": SGI picture has a bad size");
    // Planes, rows from the bottom.
    std::vector<std::uint8_t> planes(static_cast<std::size_t>(w) * h * channels, 0);
    // Start of row y in channel c. At w = 4 and h = 2, channel 1 begins at (1 * 2 + 0) * 4 = 8.
    auto plane = [&](int c, int y) { return planes.data() + (static_cast<std::size_t>(c) * h + y) * w; };
    if (storage == 0) {
        if (b.size() < 512 + planes.size()) throw ImportError(name + ": SGI picture is truncated");
        std::memcpy(planes.data(), b.data() + 512, planes.size());
    } else if (storage == 1) {
        const std::size_t rows = static_cast<std::size_t>(h) * channels;
        // Two tables follow the header, the row offsets and then the row lengths, four bytes an
        // entry. The lengths are not used, because a zero count ends each row.
        if (b.size() < 512 + rows * 8) throw ImportError(name + ": SGI picture is truncated");
        for (std::size_t r = 0; r < rows; ++r) {
            std::size_t at = be32(b, 512 + r * 4);
            std::uint8_t* out = plane(static_cast<int>(r / h), static_cast<int>(r % h));
            int x = 0;
            while (true) {
                if (at >= b.size()) throw ImportError(name + ": SGI run runs past the end");
                const int c = static_cast<unsigned char>(b[at++]);
                int count = c & 0x7f;
                // The low seven bits are the count. A row that ends early keeps the zeros the
                // planes were filled with.
                if (count == 0) break;
                // Checked before either kind of run writes, so a bad count cannot spill into the
                // next row or past the planes.
                if (x + count > w) throw ImportError(name + ": SGI run overflows its row");
                // The top bit tells the two kinds apart: 0x83 copies the next three bytes as they
                // are, 0x03 repeats the next single byte three times.
                if (c & 0x80) {
                    if (at + count > b.size()) throw ImportError(name + ": SGI run runs past the end");
                    std::memcpy(out + x, b.data() + at, count);
                    at += count;
                } else {
                    if (at >= b.size()) throw ImportError(name + ": SGI run runs past the end");
                    std::memset(out + x, static_cast<unsigned char>(b[at++]), count);
                }
                x += count;
            }
        }
    } else {
        throw ImportError(name + ": unknown SGI storage " + std::to_string(storage));
    }
    Image img;
    img.width = w;
    img.height = h;
    img.rgba.resize(static_cast<std::size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // SGI rows run from the bottom and Image rows from the top, so row 0 goes to h - 1.
            std::uint8_t* px = &img.rgba[(static_cast<std::size_t>(h - 1 - y) * w + x) * 4];
            auto at = [&](int c) { return plane(c, y)[x]; };
            if (channels >= 3) {
                px[0] = at(0), px[1] = at(1), px[2] = at(2);
            } else {
                px[0] = px[1] = px[2] = at(0);
            }
            // Two channels mean grey with alpha, four mean colour with alpha; one and three are
            // opaque.
            px[3] = channels == 4 ? at(3) : channels == 2 ? at(1) : 255;
        }
    return img;
}

// The extension picks the decoder, in either case of letters, because stb_image does not read SGI
// pictures.
Image loadImage(const std::string& path) {
    const std::string ext = lower(fs::path(path).extension().string());
    const std::string bytes = readFileBytes(path);
    if (ext == ".rgb" || ext == ".rgba" || ext == ".sgi" || ext == ".bw") return decodeSgi(bytes, path);
    int w = 0, h = 0, n = 0;
    // Asking for 4 channels makes stb_image expand whatever the file holds to RGBA; `n` just
    // receives the file's own count.
    unsigned char* px = stbi_load_from_memory(reinterpret_cast<const unsigned char*>(bytes.data()),
                                              static_cast<int>(bytes.size()), &w, &h, &n, 4);
    if (!px) throw ImportError(path + ": cannot decode picture (" + stbi_failure_reason() + ")");
    Image img;
    img.width = w;
    img.height = h;
    // The pixels are copied out before stb_image's buffer is freed on the next line.
    img.rgba.assign(px, px + static_cast<std::size_t>(w) * h * 4);
    stbi_image_free(px);
    return img;
}

// Halves whichever sides are too long until both fit: 1024 x 256 with a limit of 300 goes to 512 x
// 256 and then 256 x 256. Sides can end well below the limit, as 400 would become 200. maxSide
// must be at least 1, since a side of 1 cannot shrink further and the loop would not end.
Image downscale(const Image& img, int maxSide) {
    Image cur = img;
    while (cur.width > maxSide || cur.height > maxSide) {
        const int nw = std::max(1, cur.width > maxSide ? cur.width / 2 : cur.width);
        const int nh = std::max(1, cur.height > maxSide ? cur.height / 2 : cur.height);
        // How many source pixels go into one new pixel on each axis: 2 where a side was halved, 1
        // where it was kept. An odd side such as 5 becomes 2 with factor 2, leaving the last
        // column out; 3 becomes 1 with factor 3.
        const int fx = cur.width / nw, fy = cur.height / nh;
        Image next;
        next.width = nw;
        next.height = nh;
        next.rgba.resize(static_cast<std::size_t>(nw) * nh * 4);
        for (int y = 0; y < nh; ++y)
            for (int x = 0; x < nw; ++x)
                for (int c = 0; c < 4; ++c) {
                    int sum = 0;
                    for (int dy = 0; dy < fy; ++dy)
                        for (int dx = 0; dx < fx; ++dx)
                            sum += cur.rgba[((static_cast<std::size_t>(y) * fy + dy) * cur.width + x * fx + dx) * 4 + c];
                    next.rgba[(static_cast<std::size_t>(y) * nw + x) * 4 + c] = static_cast<std::uint8_t>(sum / (fx * fy));
                }
        cur = std::move(next);
    }
    return cur;
}

// ---------------------------------------------------------------------------------------------- OBJ

namespace {

// Adds flat-per-triangle normals where a primitive has none (all zero).
void makeNormals(Primitive& p) {
    // Sums the cross products of the triangles at each vertex, so corners with shared indices
    // blend and larger triangles weigh more. The normals of the whole primitive are replaced,
    // including any that were given.
    std::vector<glm::vec3> acc(p.vertices.size(), glm::vec3(0));
    for (std::size_t i = 0; i + 2 < p.indices.size(); i += 3) {
        const glm::vec3& a = p.vertices[p.indices[i]].position;
        const glm::vec3& b = p.vertices[p.indices[i + 1]].position;
        const glm::vec3& c = p.vertices[p.indices[i + 2]].position;
        glm::vec3 n = glm::cross(b - a, c - a);
        for (int k = 0; k < 3; ++k) acc[p.indices[i + k]] += n;
    }
    for (std::size_t v = 0; v < p.vertices.size(); ++v) {
        float len = glm::length(acc[v]);
        // A vertex in no triangle, or just in ones without area, has no direction to take; it gets
        // straight up instead of a division by zero.
        p.vertices[v].normal = len > 0 ? acc[v] / len : glm::vec3(0, 1, 0);
    }
}

struct Mtl {
    // White by default, so a material without a Kd line does not darken anything.
    glm::vec3 kd{1};
    std::string map;
};

std::map<std::string, Mtl> readMtl(const std::string& path) {
    std::map<std::string, Mtl> out;
    std::ifstream in(path);
    if (!in) return out;  // a missing library leaves plain white materials
    std::string line, cur;
    while (std::getline(in, line)) {
        std::istringstream s(line);
        std::string key;
        s >> key;
        if (key == "newmtl") {
            s >> cur;
            // Creates the entry even if no Kd or map_Kd follows, so that readObj can count how
            // many materials the library holds.
            out[cur];
        } else if (key == "Kd") {
            s >> out[cur].kd.x >> out[cur].kd.y >> out[cur].kd.z;
        } else if (key == "map_Kd") {
            std::string rest;
            std::getline(s, rest);
            // The rest of the line is the name, since picture names may contain spaces. If it is
            // all blanks the search finds nothing and erase clears the string, which means no
            // picture.
            rest.erase(0, rest.find_first_not_of(" \t"));
            while (!rest.empty() && (rest.back() == '\r' || rest.back() == ' ')) rest.pop_back();
            out[cur].map = rest;
        }
    }
    return out;
}

}  // namespace

// Collects the `objskin <group> <picture>` lines and ignores the rest. Pictures are resolved
// against the config file's folder. A missing file gives an empty map, and a group named twice
// keeps its last picture.
std::map<std::string, std::string> readObjCfgSkins(const std::string& cfgPath) {
    std::map<std::string, std::string> out;
    std::ifstream in(cfgPath);
    if (!in) return out;
    const fs::path dir = fs::path(cfgPath).parent_path();
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream s(line);
        std::string key, group, pic;
        if (s >> key >> group >> pic && key == "objskin") out[group] = (dir / pic).lexically_normal().string();
    }
    return out;
}

// Reads the file in one pass, building vertices as faces name them. Positions, coordinates,
// normals and the material library must therefore appear before the faces that use them.
Model readObj(const std::string& path, const std::map<std::string, std::string>& skins) {
    std::ifstream in(path);
    if (!in) throw ImportError(path + ": cannot open");
    const fs::path dir = fs::path(path).parent_path();
    std::vector<glm::vec3> pos, nrm;
    std::vector<glm::vec2> uv;
    std::map<std::string, Mtl> mtl;
    Model m;
    // Keyed by group and material together, so one material used in two groups makes two
    // primitives, each able to take its own skin.
    std::map<std::string, int> primOf;  // material name to primitive
    // For each primitive, the corners already made, so that a repeated position/coordinate/normal
    // triple shares one vertex.
    std::map<std::string, std::map<std::tuple<int, int, int>, std::uint32_t>> welded;
    std::string curMat = "", curGroup = "";
    bool anyNormals = false;
    std::string line;
    int lineNo = 0;
    // Finds or makes the primitive for a material and group. It is made at the first face, so
    // groups without faces leave nothing behind. It returns an index because the vector may move
    // as it grows.
    auto primitiveFor = [&](const std::string& name, const std::string& group) -> int {
        const std::string key = group + "|" + name;
        auto it = primOf.find(key);
        if (it != primOf.end()) return it->second;
        Material mat;
        mat.name = !group.empty() ? group : name.empty() ? "default" : name;
        auto mi = mtl.find(name);
        // A name the library lacks, where the library holds a single material, means that one.
        if (mi == mtl.end() && mtl.size() == 1) mi = mtl.begin();
        // The picture is chosen in order: the skin for this group, the skin for "*", the sole skin
        // if there is just one, and last the library's own map_Kd.
        std::string map;
        if (auto si = skins.find(group); si != skins.end()) map = si->second;
        else if (auto all = skins.find("*"); all != skins.end()) map = all->second;
        else if (skins.size() == 1) map = skins.begin()->second;
        if (mi != mtl.end()) {
            mat.color = {mi->second.kd.x, mi->second.kd.y, mi->second.kd.z, 1.0f};
            if (map.empty()) map = mi->second.map;
        }
        if (!map.empty()) {
            // A relative picture path is taken from the model's folder, not from where the program
            // runs.
            mat.texture = loadImage(fs::path(map).is_absolute() ? map : (dir / map).string());
            mat.color = {1, 1, 1, 1};  // the picture carries the colour
        }
        m.materials.push_back(std::move(mat));
        Primitive p;
        p.material = static_cast<int>(m.materials.size()) - 1;
        m.primitives.push_back(std::move(p));
        return primOf[key] = static_cast<int>(m.primitives.size()) - 1;
    };
    while (std::getline(in, line)) {
        ++lineNo;
        std::istringstream s(line);
        std::string key;
        s >> key;
        if (key == "v") {
            glm::vec3 p;
            s >> p.x >> p.y >> p.z;
            pos.push_back(p);
        } else if (key == "vt") {
            glm::vec2 t;
            s >> t.x >> t.y;
            uv.push_back(t);
        } else if (key == "vn") {
            glm::vec3 n;
            s >> n.x >> n.y >> n.z;
            nrm.push_back(n);
        } else if (key == "mtllib") {
            std::string f;
            s >> f;
            mtl = readMtl((dir / f).string());
        } else if (key == "usemtl") {
            s >> curMat;
        } else if (key == "g" || key == "o") {
            // Cleared first because reading from an exhausted line leaves the string as it was: a
            // bare `g` would otherwise keep the old group.
            curGroup.clear();
            s >> curGroup;
        } else if (key == "f") {
            // The reference holds for this line alone; the next face may add a primitive and move
            // the vector.
            Primitive& p = m.primitives[primitiveFor(curMat, curGroup)];
            auto& weld = welded[curGroup + "|" + curMat];
            std::vector<std::uint32_t> poly;
            std::string tok;
            while (s >> tok) {
                int vi = 0, ti = 0, ni = 0;
                std::replace(tok.begin(), tok.end(), '/', ' ');
                // "v", "v/t", "v//n", "v/t/n": slashes became spaces, an empty field becomes 0
                std::string orig = tok;
                std::size_t first = orig.find(' ');
                vi = std::stoi(orig.substr(0, first));
                if (first != std::string::npos) {
                    std::size_t second = orig.find(' ', first + 1);
                    std::string t = orig.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
                    if (!t.empty()) ti = std::stoi(t);
                    if (second != std::string::npos) ni = std::stoi(orig.substr(second + 1));
                }
                // OBJ counts from 1, and negative numbers count back from the latest entry: with 8
                // positions, 1 becomes 0 and -1 becomes 7. A position of 0 becomes -1 and is
                // refused below.
                auto fix = [](int i, std::size_t n) { return i < 0 ? static_cast<int>(n) + i : i - 1; };
                vi = fix(vi, pos.size());
                // -1 stands for a field that was left out; it passes the range test and later
                // skips the lookup.
                ti = ti ? fix(ti, uv.size()) : -1;
                ni = ni ? fix(ni, nrm.size()) : -1;
                if (vi < 0 || vi >= static_cast<int>(pos.size()) || ti >= static_cast<int>(uv.size()) ||
                    ni >= static_cast<int>(nrm.size()))
                    throw ImportError(path + ": line " + std::to_string(lineNo) + ": index out of range");
                auto key3 = std::make_tuple(vi, ti, ni);
                auto it = weld.find(key3);
                if (it == weld.end()) {
                    Vertex v;
                    v.position = pos[vi];
                    // Without a coordinate the vertex keeps its default uv.
                    if (ti >= 0) v.uv = glm::vec2(uv[ti].x, 1.0f - uv[ti].y);  // glTF's v runs down
                    if (ni >= 0) {
                        v.normal = nrm[ni];
                        anyNormals = true;
                    } else {
                        // Zero marks a missing normal; the check after the loop looks for it.
                        v.normal = glm::vec3(0);
                    }
                    p.vertices.push_back(v);
                    it = weld.emplace(key3, static_cast<std::uint32_t>(p.vertices.size() - 1)).first;
                }
                poly.push_back(it->second);
            }
            // Cuts the polygon into a fan from its first corner: 0 1 2 3 gives (0, 1, 2) and (0,
            // 2, 3). That suits convex faces; fewer than three corners add no triangle.
            for (std::size_t k = 2; k < poly.size(); ++k) {
                p.indices.push_back(poly[0]);
                p.indices.push_back(poly[k - 1]);
                p.indices.push_back(poly[k]);
            }
        }
    }
    if (m.primitives.empty()) throw ImportError(path + ": no faces");
    for (Primitive& p : m.primitives) {
        // One missing normal is enough for the whole primitive to be recomputed, because
        // makeNormals does not mix given and computed ones.
        bool missing = !anyNormals;
        for (const Vertex& v : p.vertices) missing = missing || v.normal == glm::vec3(0);
        if (missing) makeNormals(p);
    }
    return m;
}

// ---------------------------------------------------------------------------------------------- AC3D

namespace {

// The defaults are opaque white, which primitiveFor also uses when a surface names a material
// outside the list.
struct AcMaterial {
    glm::vec3 rgb{1};
    float trans = 0;
};

// A recursive reader over a single stream: object reads a block and its kids, surface reads one
// polygon, and both move the same position forward. Each must consume exactly its own lines or
// everything after it is misread. Results go straight into the caller's model.
struct AcReader {
    std::istream& in;
    std::string path;
    // In file order, since surfaces refer to materials by number.
    std::vector<AcMaterial> mats;
    Model& model;
    std::map<std::pair<std::string, int>, int> primOf;  // (texture, material) to primitive
    int lineNo = 0;

    // Gives the next line that is not blank, without the carriage return of a DOS file. Lines are
    // counted here alone, so error messages stay right as long as everything reads through this.
    bool next(std::string& line) {
        while (std::getline(in, line)) {
            ++lineNo;
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (!line.empty()) return true;
        }
        return false;
    }
    [[noreturn]] void fail(const std::string& what) {
        throw ImportError(path + ": line " + std::to_string(lineNo) + ": " + what);
    }

    // One primitive for each pair of picture and material, however many objects use it, so
    // surfaces from the whole tree are gathered into few meshes.
    int primitiveFor(const std::string& texture, int mat) {
        auto key = std::make_pair(texture, mat);
        if (auto it = primOf.find(key); it != primOf.end()) return it->second;
        Material m;
        const AcMaterial am = mat >= 0 && mat < static_cast<int>(mats.size()) ? mats[mat] : AcMaterial{};
        m.name = texture.empty() ? "mat" + std::to_string(mat) : fs::path(texture).stem().string();
        m.color = {am.rgb.x, am.rgb.y, am.rgb.z, 1.0f};
        if (!texture.empty()) {
            fs::path tp = fs::path(path).parent_path() / texture;
            m.texture = loadImage(tp.string());
            // As in readObj, a picture replaces the material's colour instead of being multiplied
            // by it.
            m.color = {1, 1, 1, 1};
        }
        model.materials.push_back(std::move(m));
        Primitive p;
        p.material = static_cast<int>(model.materials.size()) - 1;
        model.primitives.push_back(std::move(p));
        return primOf[key] = static_cast<int>(model.primitives.size()) - 1;
    }

    // Reads one OBJECT block (its header line already read) and its kids.
    void object(const glm::mat4& parent) {
        // Placement, picture and vertices belong to this object and start afresh in each call; a
        // kid inherits the placement through `parent`, but not the picture.
        glm::vec3 loc(0);
        glm::mat3 rot(1);
        std::string texture;
        glm::vec2 texrep(1), texoff(0);
        std::vector<glm::vec3> verts;
        std::string line;
        while (next(line)) {
            std::istringstream s(line);
            std::string key;
            s >> key;
            if (key == "name" || key == "data" || key == "url" || key == "crease" || key == "subdiv") {
                // The text after a `data` line is free-form; it is swallowed so that a word in it
                // cannot pass for a keyword.
                if (key == "data") {
                    int n = 0;
                    s >> n;
                    std::string skip;
                    next(skip);  // one line of data
                }
            } else if (key == "loc") {
                s >> loc.x >> loc.y >> loc.z;
            } else if (key == "rot") {
                // The first three numbers fill the top row. glm indexes the column first, hence
                // rot[c][r].
                for (int r = 0; r < 3; ++r)
                    for (int c = 0; c < 3; ++c) s >> rot[c][r];
            } else if (key == "texture") {
                std::string t;
                std::getline(s, t);
                auto a = t.find('"'), b = t.rfind('"');
                // Takes what stands between the first and last quote, so spaces in the name
                // survive. Without quotes the object has no picture.
                texture = a != std::string::npos && b > a ? t.substr(a + 1, b - a - 1) : "";
            } else if (key == "texrep") {
                s >> texrep.x >> texrep.y;
            } else if (key == "texoff") {
                s >> texoff.x >> texoff.y;
            } else if (key == "numvert") {
                int n = 0;
                s >> n;
                verts.resize(n);
                for (int i = 0; i < n; ++i) {
                    if (!next(line)) fail("vertices end early");
                    std::istringstream v(line);
                    v >> verts[i].x >> verts[i].y >> verts[i].z;
                }
            } else if (key == "numsurf") {
                int n = 0;
                s >> n;
                // Surfaces are turned into world space as they are read, so loc, rot, the texture
                // lines and the vertices have to come before numsurf.
                glm::mat4 local = glm::mat4(rot);
                local[3] = glm::vec4(loc, 1);
                const glm::mat4 world = parent * local;
                for (int i = 0; i < n; ++i) surface(verts, world, texture, texrep, texoff);
            } else if (key == "kids") {
                int n = 0;
                s >> n;
                glm::mat4 local = glm::mat4(rot);
                local[3] = glm::vec4(loc, 1);
                const glm::mat4 world = parent * local;
                for (int k = 0; k < n; ++k) {
                    // The kid's header is consumed here because object expects to start just after
                    // it.
                    if (!next(line) || line.rfind("OBJECT", 0) != 0) fail("expected a kid OBJECT");
                    object(world);
                }
                // Returning at once leaves the stream at the next sibling's OBJECT line, which the
                // caller reads. `kids 0` ends the object in the same way.
                return;  // kids end an object
            }
        }
    }

    // Reads one polygon up to its refs and adds it as a fan of flat-shaded triangles in world
    // space.
    void surface(const std::vector<glm::vec3>& verts, const glm::mat4& world, const std::string& texture,
                 glm::vec2 texrep, glm::vec2 texoff) {
        std::string line;
        unsigned flags = 0;
        int mat = 0;
        std::vector<std::pair<int, glm::vec2>> refs;
        while (next(line)) {
            std::istringstream s(line);
            std::string key;
            s >> key;
            if (key == "SURF") {
                std::string f;
                s >> f;
                flags = static_cast<unsigned>(std::stoul(f, nullptr, 0));
            } else if (key == "mat") {
                s >> mat;
            } else if (key == "refs") {
                int n = 0;
                s >> n;
                for (int i = 0; i < n; ++i) {
                    if (!next(line)) fail("refs end early");
                    std::istringstream r(line);
                    int vi = 0;
                    glm::vec2 t(0);
                    r >> vi >> t.x >> t.y;
                    // Refused here, since the positions are looked up below without another check.
                    if (vi < 0 || vi >= static_cast<int>(verts.size())) fail("a surface names a missing vertex");
                    refs.emplace_back(vi, t);
                }
                // The refs are the last part of a surface; reading on would eat into the next one.
                break;
            }
        }
        // The low four bits are the kind of surface, 0 being a filled polygon. This test waits
        // until the refs are read, so that a skipped surface still leaves the stream at the right
        // line.
        if ((flags & 0x0f) != 0 || refs.size() < 3) return;  // lines are not drawn
        if (mat >= 0 && mat < static_cast<int>(mats.size()) && mats[mat].trans > 0.9f) return;  // invisible helpers
        // This can make a primitive that stays empty when the polygon turns out to have no area;
        // readAc3d drops those at the end.
        Primitive& p = model.primitives[primitiveFor(texture, mat)];
        const glm::vec3 a = glm::vec3(world * glm::vec4(verts[refs[0].first], 1));
        glm::vec3 n(0);
        std::vector<glm::vec3> wp;
        for (auto& r : refs) wp.push_back(glm::vec3(world * glm::vec4(verts[r.first], 1)));
        // Adding up the fan's cross products gives the polygon's direction even when its first
        // three corners lie on one line.
        for (std::size_t k = 2; k < wp.size(); ++k) n += glm::cross(wp[k - 1] - a, wp[k] - a);
        // Without area there is no direction, and normalize would give NaN.
        if (glm::length(n) < 1e-12f) return;
        n = glm::normalize(n);
        // Where this polygon's corners begin. They are not shared with neighbours, so each polygon
        // keeps its own flat normal.
        const std::uint32_t base = static_cast<std::uint32_t>(p.vertices.size());
        for (std::size_t k = 0; k < refs.size(); ++k) {
            Vertex v;
            v.position = wp[k];
            v.normal = n;
            // Repeat first, then offset: u = 0.5 with a repeat of 2 and an offset of 0.25 gives
            // 1.25.
            glm::vec2 t = refs[k].second * texrep + texoff;
            v.uv = glm::vec2(t.x, 1.0f - t.y);
            p.vertices.push_back(v);
        }
        for (std::size_t k = 2; k < refs.size(); ++k) {
            p.indices.push_back(base);
            p.indices.push_back(base + static_cast<std::uint32_t>(k - 1));
            p.indices.push_back(base + static_cast<std::uint32_t>(k));
        }
        // The back gets its own vertices with reversed normals, and corners (0, 1, 2) are listed
        // as (0, 2, 1), so that it survives culling and is lit from its own side.
        if (flags & 0x20) {  // two-sided: the back faces too
            const std::uint32_t back = static_cast<std::uint32_t>(p.vertices.size());
            for (std::size_t k = 0; k < refs.size(); ++k) {
                // A copy, not a reference: the push_back below may move the array.
                Vertex v = p.vertices[base + k];
                v.normal = -n;
                p.vertices.push_back(v);
            }
            for (std::size_t k = 2; k < refs.size(); ++k) {
                p.indices.push_back(back);
                p.indices.push_back(back + static_cast<std::uint32_t>(k));
                p.indices.push_back(back + static_cast<std::uint32_t>(k - 1));
            }
        }
    }
};

}  // namespace

// Collects materials and objects into a working model, then copies over the primitives that
// received triangles.
Model readAc3d(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw ImportError(path + ": cannot open");
    Model m;
    // The reader holds references to `in` and `m`, so both must outlive it.
    AcReader r{in, path, {}, m, {}, 0};
    std::string line;
    if (!r.next(line) || line.rfind("AC3D", 0) != 0) throw ImportError(path + ": not an AC3D file");
    while (r.next(line)) {
        if (line.rfind("MATERIAL", 0) == 0) {
            AcMaterial am;
            // Starts after the last quote, so that a material's name cannot be taken for a
            // keyword. With no quote, rfind's npos plus 1 wraps to 0 and the whole line is read.
            std::istringstream s(line.substr(line.rfind('"') + 1));
            std::string key;
            while (s >> key) {
                if (key == "rgb") s >> am.rgb.x >> am.rgb.y >> am.rgb.z;
                else if (key == "trans") s >> am.trans;
            }
            r.mats.push_back(am);
        } else if (line.rfind("OBJECT", 0) == 0) {
            r.object(glm::mat4(1));
        }
    }
    // Drop empty primitives (materials only lines used).
    Model out;
    out.markers = m.markers;
    for (Primitive& p : m.primitives) {
        if (p.indices.empty()) continue;
        // Each primitive was made with a material of its own, so copying them in pairs and
        // renumbering loses and doubles nothing.
        out.materials.push_back(m.materials[p.material]);
        p.material = static_cast<int>(out.materials.size()) - 1;
        out.primitives.push_back(std::move(p));
    }
    if (out.primitives.empty()) throw ImportError(path + ": no surfaces");
    return out;
}

// ---------------------------------------------------------------------------------------------- MD3

namespace {

// Bounds-checked reads at byte offsets. The values are copied out with memcpy, as a file offset
// need not be aligned; the bytes are taken in the machine's own order, so this expects a
// little-endian one like the format.
struct Cursor {
    const std::string& b;
    const std::string& name;
    void need(std::size_t at, std::size_t n) const {
        // Written as a subtraction because at + n could wrap round. A negative offset from the
        // file turns into a huge `at` and is refused by the first test.
        if (at > b.size() || n > b.size() - at) throw ImportError(name + ": truncated MD3");
    }
    std::int32_t i32(std::size_t at) const {
        need(at, 4);
        std::int32_t v;
        std::memcpy(&v, b.data() + at, 4);
        return v;
    }
    std::int16_t i16(std::size_t at) const {
        need(at, 2);
        std::int16_t v;
        std::memcpy(&v, b.data() + at, 2);
        return v;
    }
    float f32(std::size_t at) const {
        need(at, 4);
        float v;
        std::memcpy(&v, b.data() + at, 4);
        return v;
    }
    std::string str(std::size_t at, std::size_t n) const {
        need(at, n);
        std::string s(b.data() + at, n);
        // Names sit in fixed-width fields and end at the first zero byte; with none, the whole
        // field is the name.
        return s.substr(0, s.find('\0'));
    }
    glm::vec3 v3(std::size_t at) const { return {f32(at), f32(at + 4), f32(at + 8)}; }
};

}  // namespace

// Gives nullptr for a frame out of range or an unknown name. The pointer goes into `tags`, so it
// holds as long as that is not changed.
const Md3Tag* Md3::tag(int frame, const std::string& name) const {
    if (frame < 0 || frame >= static_cast<int>(tags.size())) return nullptr;
    for (std::size_t t = 0; t < tagNames.size(); ++t)
        if (tagNames[t] == name) return &tags[frame][t];
    return nullptr;
}

// Follows the offsets in the header to the tags and then from surface to surface. Everything is
// read through the cursor, so a truncated file throws instead of reading past the end.
Md3 parseMd3(const std::string& b, const std::string& name) {
    Cursor c{b, name};
    if (c.str(0, 4) != "IDP3" || c.i32(4) != 15) throw ImportError(name + ": not an MD3 (version 15) file");
    Md3 m;
    m.frames = c.i32(76);
    const int numTags = c.i32(80), numSurfaces = c.i32(84);
    const std::size_t ofsTags = static_cast<std::size_t>(c.i32(96)), ofsSurf = static_cast<std::size_t>(c.i32(100));
    // Checked before the resize and the loops, so damaged counts cannot lead to huge allocations.
    if (m.frames < 1 || m.frames > 4096 || numTags < 0 || numTags > 64 || numSurfaces < 0 || numSurfaces > 64)
        throw ImportError(name + ": MD3 counts out of range");
    m.tags.resize(m.frames);
    for (int f = 0; f < m.frames; ++f)
        for (int t = 0; t < numTags; ++t) {
            // A tag takes 112 bytes: 64 of name, 12 of origin and 36 of axes. They are stored
            // frame by frame, so with 3 tags, frame 2's tag 1 lies 7 records in, at byte 784.
            const std::size_t at = ofsTags + (static_cast<std::size_t>(f) * numTags + t) * 112;
            // Names are taken from the first frame alone; tag() relies on later frames keeping the
            // same order.
            if (f == 0) m.tagNames.push_back(c.str(at, 64));
            Md3Tag tag;
            tag.origin = c.v3(at + 64);
            // Each stored axis becomes a column, so the matrix takes tag-space directions into the
            // model's space.
            tag.axes = glm::mat3(c.v3(at + 76), c.v3(at + 88), c.v3(at + 100));
            m.tags[f].push_back(tag);
        }
    std::size_t at = ofsSurf;
    for (int s = 0; s < numSurfaces; ++s) {
        if (c.str(at, 4) != "IDP3") throw ImportError(name + ": MD3 surface " + std::to_string(s) + " is damaged");
        Md3Surface surf;
        surf.name = c.str(at + 4, 64);
        const int frames = c.i32(at + 72), numVerts = c.i32(at + 80), numTris = c.i32(at + 84);
        // A surface must have as many frames as the model, so that one frame number serves for
        // tags and surfaces alike.
        if (frames != m.frames || numVerts < 0 || numVerts > 65536 || numTris < 0 || numTris > 65536)
            throw ImportError(name + ": MD3 surface " + surf.name + " has bad counts");
        // A surface's offsets count from its own start, not from the start of the file.
        const std::size_t ofsTris = at + c.i32(at + 88), ofsSt = at + c.i32(at + 96), ofsXyz = at + c.i32(at + 100);
        for (int t = 0; t < numTris * 3; ++t) {
            const std::int32_t i = c.i32(ofsTris + static_cast<std::size_t>(t) * 4);
            if (i < 0 || i >= numVerts) throw ImportError(name + ": MD3 surface " + surf.name + " names a missing vertex");
            surf.indices.push_back(static_cast<std::uint32_t>(i));
        }
        // Picture coordinates are stored once and shared by all the frames; just positions and
        // normals move.
        for (int v = 0; v < numVerts; ++v) surf.uvs.emplace_back(c.f32(ofsSt + v * 8), c.f32(ofsSt + v * 8 + 4));
        surf.positions.resize(frames);
        surf.normals.resize(frames);
        for (int f = 0; f < frames; ++f)
            for (int v = 0; v < numVerts; ++v) {
                // A vertex takes 8 bytes, three 16-bit coordinates and a packed normal, with all
                // of one frame's vertices before the next frame's.
                const std::size_t p = ofsXyz + (static_cast<std::size_t>(f) * numVerts + v) * 8;
                // Coordinates are fixed-point in steps of 1/64: a stored 96 is 1.5.
                surf.positions[f].emplace_back(c.i16(p) / 64.0f, c.i16(p + 2) / 64.0f, c.i16(p + 4) / 64.0f);
                const std::uint16_t n = static_cast<std::uint16_t>(c.i16(p + 6));
                // The normal is two angles of one byte each, with 255 a full turn: the high byte
                // goes round the z axis, the low byte tilts away from it. Both zero give (0, 0,
                // 1).
                const float lat = ((n >> 8) & 255) * (2.0f * static_cast<float>(M_PI)) / 255.0f;
                const float lng = (n & 255) * (2.0f * static_cast<float>(M_PI)) / 255.0f;
                surf.normals[f].emplace_back(std::cos(lat) * std::sin(lng), std::sin(lat) * std::sin(lng), std::cos(lng));
            }
        const std::int32_t end = c.i32(at + 104);
        // The length leads to the next surface. Zero would read the same one again, and a negative
        // value would go backwards.
        if (end <= 0) throw ImportError(name + ": MD3 surface " + surf.name + " has a bad length");
        at += static_cast<std::size_t>(end);
        m.surfaces.push_back(std::move(surf));
    }
    return m;
}

Md3 readMd3(const std::string& path) { return parseMd3(readFileBytes(path), path); }

// Maps surface names to pictures from lines of the form `surface,picture`. Tag lines and lines
// without a picture are passed over. The names are stored in lower case, so look them up that way.
std::map<std::string, std::string> readSkin(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw ImportError(path + ": cannot open");
    std::map<std::string, std::string> out;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        auto comma = line.find(',');
        if (comma == std::string::npos) continue;
        std::string surf = line.substr(0, comma), pic = line.substr(comma + 1);
        if (surf.rfind("tag_", 0) == 0 || pic.empty()) continue;
        out[lower(surf)] = pic;
    }
    return out;
}

std::map<std::string, Md3Sequence> readAnimationCfg(const std::string& path) {
    // The file does not name its sequences; their position gives the meaning. The order here is
    // therefore fixed, and the indices 6 and 13 used below depend on it.
    static const char* names[] = {"BOTH_DEATH1", "BOTH_DEAD1", "BOTH_DEATH2", "BOTH_DEAD2", "BOTH_DEATH3",
                                  "BOTH_DEAD3", "TORSO_GESTURE", "TORSO_ATTACK", "TORSO_ATTACK2", "TORSO_DROP",
                                  "TORSO_RAISE", "TORSO_STAND", "TORSO_STAND2", "LEGS_WALKCR", "LEGS_WALK",
                                  "LEGS_RUN", "LEGS_BACK", "LEGS_SWIM", "LEGS_JUMP", "LEGS_LAND", "LEGS_JUMPB",
                                  "LEGS_LANDB", "LEGS_IDLE", "LEGS_IDLECR", "LEGS_TURN"};
    std::ifstream in(path);
    if (!in) throw ImportError(path + ": cannot open");
    std::vector<Md3Sequence> seqs;
    std::string line;
    // Stops once each name has its sequence; further lines are ignored.
    while (std::getline(in, line) && seqs.size() < std::size(names)) {
        std::istringstream s(line);
        Md3Sequence q;
        if (!(s >> q.first)) continue;  // keywords (sex, footsteps, headoffset) and comments
        if (!(s >> q.count >> q.looping >> q.fps)) throw ImportError(path + ": a sequence line needs four numbers");
        // Keeps a zero or negative rate from reaching code that divides by it.
        if (q.fps <= 0) q.fps = 10;
        seqs.push_back(q);
    }
    if (seqs.size() < std::size(names)) throw ImportError(path + ": fewer sequences than the standard set");
    // The legs count their frames after the torso-only ones in the file but not in lower.md3.
    const int skip = seqs[13].first - seqs[6].first;
    for (std::size_t i = 13; i < seqs.size(); ++i) seqs[i].first -= skip;
    std::map<std::string, Md3Sequence> out;
    for (std::size_t i = 0; i < seqs.size(); ++i) out[names[i]] = seqs[i];
    return out;
}

}  // namespace art
