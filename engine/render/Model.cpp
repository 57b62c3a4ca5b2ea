// Models: node matrices, bounds, and the built-in shapes.
#include "engine/render/Model.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <numbers>

#include <glm/gtc/matrix_transform.hpp>
#include <meshoptimizer.h>

namespace tg {

// Averages each 2x2 block of RGBA pixels into one. Sizes halve rounding down but stop at 1, so 5x1
// becomes 2x1 and a 1x1 image comes back as 1x1: a caller looping over levels has to stop by
// itself. With an odd width or height above 1, the last column or row is not sampled.
std::vector<std::uint8_t> halveImage(const std::uint8_t* rgba, int width, int height) {
    const int w = std::max(1, width / 2), h = std::max(1, height / 2);
    std::vector<std::uint8_t> out(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    // Clamping to the last row and column matters when a side is 1 pixel long: 2 * y + 1 would
    // then read past the image, and the single row is averaged with itself instead.
    auto at = [&](int x, int y) {
        return rgba + (static_cast<std::size_t>(std::min(y, height - 1)) * static_cast<std::size_t>(width) +
                       static_cast<std::size_t>(std::min(x, width - 1))) * 4;
    };
    std::uint8_t* o = out.data();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::uint8_t* a = at(2 * x, 2 * y);
            const std::uint8_t* b = at(2 * x + 1, 2 * y);
            const std::uint8_t* c = at(2 * x, 2 * y + 1);
            const std::uint8_t* d = at(2 * x + 1, 2 * y + 1);
            // The + 2 rounds to nearest instead of down: 10, 10, 11, 11 sums to 42 and gives 11.
            // The sum is done in int, so four bytes of 255 cannot overflow.
            for (int k = 0; k < 4; ++k) *o++ = static_cast<std::uint8_t>((a[k] + b[k] + c[k] + d[k] + 2) / 4);
        }
    return out;
}

// The first point replaces min and max outright, so whatever they held while empty never widens
// the box.
void Bounds::add(const Vec3& p) {
    if (empty) {
        min = max = p;
        empty = false;
        return;
    }
    min = glm::min(min, p);
    max = glm::max(max, p);
}

bool Model::deforms() const {
    for (const ModelMesh& m : meshes)
        for (const MeshPrimitive& p : m.primitives)
            if (!p.skin.empty() || !p.targets.empty()) return true;
    return false;
}

// The first clip of that name wins. The pointer refers into `clips`, so it is good only while the
// model lives and that list is unchanged.
const AnimationClip* Model::clip(const std::string& clipName) const {
    for (const AnimationClip& c : clips)
        if (c.name == clipName) return &c;
    return nullptr;
}

int Model::nodeIndex(const std::string& nodeName) const {
    for (std::size_t i = 0; i < nodes.size(); ++i)
        if (nodes[i].name == nodeName) return static_cast<int>(i);
    return -1;
}

// Builds translation * rotation * scale without multiplying matrices: scaling the rotation's
// columns applies the scale first, and the last column takes the translation.
glm::mat4 Model::nodeLocal(const Vec3& t, const Quat& r, const Vec3& s) {
    glm::mat4 m = glm::mat4_cast(r);
    m[0] *= s.x;
    m[1] *= s.y;
    m[2] *= s.z;
    m[3] = Vec4(t, 1.0f);
    return m;
}

// Fills `out` with one model-space matrix per node. A null pose, or one made for another node
// count, falls back to the rest transforms, which need an entry for every node.
void Model::nodeMatrices(const Pose* pose, std::vector<glm::mat4>& out) const {
    out.resize(nodes.size());
    const bool posed = pose && pose->nodeCount() == nodes.size();
    if (posed) pose->settleAll();
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const glm::mat4 local = posed ? nodeLocal(pose->translation(i), pose->rotation(i), pose->scale(i))
                                      : nodeLocal(rest[i].translation, rest[i].rotation, rest[i].scale);
        const int p = nodes[i].parent;
        // The parent's matrix is read from `out` in the same pass, so parents must come before
        // their children in `nodes`; a later parent would supply a stale or unset matrix.
        out[i] = p >= 0 ? out[static_cast<std::size_t>(p)] * local : local;
    }
}

// Derives child lists, morph slots, bounds and rest radius from nodes, meshes and rest transforms,
// so it must run after those are filled in. The child lists and slots are rebuilt from scratch,
// but a primitive's box that is already set is kept and only grows.
void Model::finish() {
    for (ModelNode& n : nodes) n.children.clear();
    for (std::size_t i = 0; i < nodes.size(); ++i)
        if (nodes[i].parent >= 0) nodes[static_cast<std::size_t>(nodes[i].parent)].children.push_back(static_cast<int>(i));
    morphCount = 0;
    for (ModelMesh& m : meshes) {
        // Slots are running offsets into one array of weights shared by the model: meshes with 2,
        // 0 and 3 morphs get slots 0, 2 and 2, and the total is 5.
        m.morphSlot = morphCount;
        morphCount += m.morphCount;
    }
    // Growing adds zero weights; rest weights already set stay as they are.
    restMorph.resize(static_cast<std::size_t>(morphCount), 0.0f);
    std::vector<glm::mat4> world;
    nodeMatrices(nullptr, world);
    bounds = Bounds{};
    // Gathers only the undeformed vertices, without morph targets, for restRadius.
    Bounds restShape;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        if (nodes[i].mesh < 0) continue;
        for (MeshPrimitive& p : meshes[static_cast<std::size_t>(nodes[i].mesh)].primitives) {
            if (p.bounds.empty)
                for (const MeshVertex& v : p.vertices) p.bounds.add(v.position);
            // A deforming mesh may leave its rest shape: take every target in too.
            for (const MorphTarget& t : p.targets)
                for (const Vec3& v : t.positions) p.bounds.add(v);
            // With no points there is no box, and the corners below would bring meaningless min
            // and max values into the model's bounds.
            if (p.bounds.empty) continue;
            // Skinned vertices follow their joints, not the node: bound them in their bind space.
            const glm::mat4& m = p.skin.empty() ? world[i] : glm::mat4(1.0f);
            // All eight corners are needed because a rotated box is no longer spanned by its old
            // min and max. The bits of c choose max over min for x, y and z: c = 5 is max x, min
            // y, max z.
            for (int c = 0; c < 8; ++c) {
                const Vec3 corner((c & 1) ? p.bounds.max.x : p.bounds.min.x, (c & 2) ? p.bounds.max.y : p.bounds.min.y,
                                  (c & 4) ? p.bounds.max.z : p.bounds.min.z);
                bounds.add(Vec3(m * Vec4(corner, 1.0f)));
            }
            for (const MeshVertex& v : p.vertices) restShape.add(Vec3(m * Vec4(v.position, 1.0f)));
        }
    }
    // A figure whose frames lie far apart (standing, lying dead) is bounded by them all, but on
    // screen it is the size of one of them.
    restRadius = restShape.empty ? bounds.radius() : restShape.radius();
}

// Fills up to three coarser index lists per primitive, all over the same vertices, so no vertex
// may be moved or dropped afterwards without redoing them.
void Model::makeDetailLevels() {
    constexpr std::size_t MinTriangles = 60;  // below this a simpler version saves too little
    const float shares[3] = {0.5f, 0.2f, 0.08f};
    for (ModelMesh& mesh : meshes)
        for (MeshPrimitive& p : mesh.primitives) {
            if (p.indices.size() / 3 < MinTriangles) continue;
            std::vector<std::uint32_t> previous = p.indices;
            for (int level = 0; level < 3; ++level) {
                // Shares are of the full index count, not of the previous level, and are cut to
                // whole triangles: 603 indices at 0.5 give 301, then 300.
                const std::size_t target = static_cast<std::size_t>(static_cast<float>(p.indices.size()) * shares[level]) / 3 * 3;
                // The simplifier may write as many indices as it is given, so the buffer starts at
                // full size and is trimmed once the count is known.
                std::vector<std::uint32_t> out(previous.size());
                std::size_t n = meshopt_simplify(out.data(), previous.data(), previous.size(), &p.vertices[0].position.x,
                                                 p.vertices.size(), sizeof(MeshVertex), target, 0.08f, 0, nullptr);
                // Seams between texture islands hold the careful simplifier back; go rougher then.
                if (n > target * 3 / 2)
                    n = meshopt_simplifySloppy(out.data(), previous.data(), previous.size(), &p.vertices[0].position.x,
                                               p.vertices.size(), sizeof(MeshVertex), target, 0.2f, nullptr);
                // A level must shed at least a fifth of the one before: from 600 indices, 480
                // passes and 483 does not. Stopping here leaves this and the coarser levels
                // unfilled.
                if (n == 0 || n > previous.size() * 4 / 5) break;
                out.resize(n);
                p.lodIndices[level] = out;
                // The next level starts from this result, so simplification errors build up from
                // level to level.
                previous = std::move(out);
            }
        }
}

// ---- built-in shapes ----

namespace {

struct Builder {
    MeshPrimitive p;
    std::uint32_t vertex(const Vec3& pos, const Vec3& n, const Vec2& uv) {
        p.vertices.push_back({pos, n, uv});
        return static_cast<std::uint32_t>(p.vertices.size() - 1);
    }
    void quad(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {  // counter-clockwise
        p.indices.insert(p.indices.end(), {a, b, c, a, c, d});
    }
};

// A unit cube about the origin. Each face has its own four vertices, 24 in all, because shared
// corners could not carry flat normals.
MeshPrimitive cube() {
    Builder b;
    const Vec3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const Vec3& n : normals) {
        // The cross product with the Y axis vanishes for the top and bottom faces, so those take X
        // instead. With v = n x u, the corners below run counter-clockwise seen from outside.
        const Vec3 u = std::abs(n.y) > 0.5f ? Vec3(1, 0, 0) : glm::cross(Vec3(0, 1, 0), n);
        const Vec3 v = glm::cross(n, u);
        const Vec3 c = n * 0.5f;
        const auto i0 = b.vertex(c - u * 0.5f - v * 0.5f, n, {0, 0});
        const auto i1 = b.vertex(c + u * 0.5f - v * 0.5f, n, {1, 0});
        const auto i2 = b.vertex(c + u * 0.5f + v * 0.5f, n, {1, 1});
        const auto i3 = b.vertex(c - u * 0.5f + v * 0.5f, n, {0, 1});
        b.quad(i0, i1, i2, i3);
    }
    return b.p;
}

MeshPrimitive plane() {
    Builder b;
    // The 5.0f and 10.0f below are tied to this count: they centre the 10 by 10 plane and run its
    // texture coordinates from 0 to 1.
    const int cells = 10;  // a grid, so that per-vertex fog and light vary across it
    for (int z = 0; z <= cells; ++z)
        for (int x = 0; x <= cells; ++x)
            b.vertex({x - 5.0f, 0.0f, z - 5.0f}, {0, 1, 0}, {x / 10.0f, z / 10.0f});
    for (int z = 0; z < cells; ++z)
        for (int x = 0; x < cells; ++x) {
            const auto i = static_cast<std::uint32_t>(z * (cells + 1) + x);
            b.quad(i, i + static_cast<std::uint32_t>(cells + 1), i + static_cast<std::uint32_t>(cells + 2), i + 1);
        }
    return b.p;
}

// A surface of revolution about Y: `profile` gives (radius, height) from bottom to top.
MeshPrimitive lathe(const std::vector<Vec2>& profile, const std::vector<Vec2>& normals, int segments) {
    // Needs at least two profile points, as the texture height divides by their count less one,
    // and a normal for each. Listing the profile from top to bottom would turn the triangles
    // inside out.
    Builder b;
    const float tau = 2.0f * std::numbers::pi_v<float>;
    for (std::size_t r = 0; r < profile.size(); ++r)
        for (int s = 0; s <= segments; ++s) {
            const float a = tau * static_cast<float>(s) / static_cast<float>(segments);
            const float cx = std::sin(a), cz = std::cos(a);
            b.vertex({profile[r].x * cx, profile[r].y, profile[r].x * cz}, glm::normalize(Vec3(normals[r].x * cx, normals[r].y, normals[r].x * cz)),
                     {static_cast<float>(s) / static_cast<float>(segments), static_cast<float>(r) / static_cast<float>(profile.size() - 1)});
        }
    // Each row has one vertex more than segments: the last repeats the first one's position with u
    // = 1 instead of 0, so the texture closes at the seam.
    const auto row = static_cast<std::uint32_t>(segments + 1);
    for (std::uint32_t r = 0; r + 1 < profile.size(); ++r)
        for (std::uint32_t s = 0; s < static_cast<std::uint32_t>(segments); ++s) {
            const std::uint32_t i = r * row + s;
            b.quad(i, i + 1, i + row + 1, i + row);
        }
    return b.p;
}

// Traces a half circle from pole to pole, pushing the lower half down and the upper half up by
// halfStraight; total height is 2 * (radius + halfStraight). A capsule needs an even ring count,
// since only then does a ring fall on the equator.
MeshPrimitive sphereLike(float radius, float halfStraight, int rings, int segments) {
    std::vector<Vec2> profile, normals;
    const float pi = std::numbers::pi_v<float>;
    for (int r = 0; r <= rings; ++r) {
        const float a = -pi / 2 + pi * static_cast<float>(r) / static_cast<float>(rings);
        const float y = std::sin(a) * radius + (r * 2 < rings ? -halfStraight : r * 2 > rings ? halfStraight : 0.0f);
        profile.push_back({std::cos(a) * radius, y});
        normals.push_back({std::cos(a), std::sin(a)});
        // The equator becomes two rows of full radius with level normals. For 12 rings this
        // happens at r = 6, giving 14 rows instead of a sphere's 13.
        if (halfStraight > 0.0f && r * 2 == rings) {  // the straight middle of a capsule
            profile.back().y = -halfStraight;
            profile.push_back({radius, halfStraight});
            normals.push_back({1.0f, 0.0f});
        }
    }
    return lathe(profile, normals, segments);
}

// Radius 0.5 and height 2, from -1 to 1. The caps get rim vertices of their own, as their normals
// point along Y while the side's point outwards.
MeshPrimitive cylinder() {
    const int segments = 24;
    MeshPrimitive side = lathe({{0.5f, -1.0f}, {0.5f, 1.0f}}, {{1, 0}, {1, 0}}, segments);
    Builder b;
    b.p = std::move(side);
    const float tau = 2.0f * std::numbers::pi_v<float>;
    for (float y : {-1.0f, 1.0f}) {
        const Vec3 n(0, y, 0);
        const auto centre = b.vertex({0, y, 0}, n, {0.5f, 0.5f});
        for (int s = 0; s <= segments; ++s) {
            const float a = tau * static_cast<float>(s) / static_cast<float>(segments);
            b.vertex({0.5f * std::sin(a), y, 0.5f * std::cos(a)}, n, {0.5f + 0.5f * std::sin(a), 0.5f + 0.5f * std::cos(a)});
        }
        for (int s = 0; s < segments; ++s) {
            const std::uint32_t i = centre + 1 + static_cast<std::uint32_t>(s);
            // The rim runs the same way round for both caps, so the bottom one swaps two indices
            // to face down.
            if (y > 0) b.p.indices.insert(b.p.indices.end(), {centre, i, i + 1});
            else b.p.indices.insert(b.p.indices.end(), {centre, i + 1, i});
        }
    }
    return b.p;
}

std::shared_ptr<const Model> makeShape(const std::string& name, MeshPrimitive primitive) {
    auto m = std::make_shared<Model>();
    m->name = name;
    m->nodes.push_back({name, -1, {}, 0, -1});
    m->rest.push_back({});
    ModelMesh mesh;
    mesh.name = name;
    mesh.primitives.push_back(std::move(primitive));
    m->meshes.push_back(std::move(mesh));
    // Comes last because it reads the node, its rest transform and the mesh to work out the
    // bounds.
    m->finish();
    return m;
}

}  // namespace

// Each shape is built on first request and then shared by all callers. The lock is held while
// building, so two threads asking at once get the same model. An unknown name gives null and is
// not remembered.
std::shared_ptr<const Model> builtInShape(const std::string& name) {
    static std::mutex lock;
    static std::map<std::string, std::shared_ptr<const Model>> shapes;
    std::lock_guard guard(lock);
    if (auto it = shapes.find(name); it != shapes.end()) return it->second;
    std::shared_ptr<const Model> made;
    if (name == "cube") made = makeShape(name, cube());
    else if (name == "plane") made = makeShape(name, plane());
    else if (name == "sphere") made = makeShape(name, sphereLike(0.5f, 0.0f, 12, 20));
    else if (name == "cylinder") made = makeShape(name, cylinder());
    else if (name == "capsule") made = makeShape(name, sphereLike(0.5f, 0.5f, 12, 20));
    if (made) shapes[name] = made;
    return made;
}

}  // namespace tg
