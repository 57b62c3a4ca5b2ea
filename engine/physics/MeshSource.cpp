// The built-in meshes, and the hook for models' meshes.
#include "engine/physics/MeshSource.h"

#include <cmath>
#include <map>

#include <glm/gtc/constants.hpp>

namespace tg {
namespace {

// Builds five shapes as triangle lists and finds the mesh for a name. A name is tried against the
// built-in table first, then handed to the model source: the one held in g_models, or the default
// when that is null. Flat shapes are put together from quads, while round ones are profiles of
// (radius, y) rings swept about Y. Both ways wind triangles so that cross(second - first, third -
// first) points out of the solid, or up for the plane; new shapes have to keep to that.
MeshSource* g_models = nullptr;

using Mesh = TriangleMesh;

// Adds its own four corners, so neighbouring quads share no vertices, and splits along the a-c
// diagonal. With 4 vertices already in the mesh the new indices are 4 5 6 and 4 6 7.
void quad(Mesh& m, Vec3 a, Vec3 b, Vec3 c, Vec3 d) {
    auto base = static_cast<std::uint32_t>(m.vertices.size());
    m.vertices.insert(m.vertices.end(), {a, b, c, d});
    m.indices.insert(m.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

Mesh cube() {
    Mesh m;
    const float h = 0.5f;
    for (int axis = 0; axis < 3; ++axis)
        for (float sign : {-1.0f, 1.0f}) {
            Vec3 n(0), u(0), v(0);
            n[axis] = sign;
            u[(axis + 1) % 3] = 1;
            v[(axis + 2) % 3] = 1;
            // u x v points along the positive axis, so the negative face needs them swapped to
            // face outwards too.
            if (sign < 0) std::swap(u, v);
            Vec3 c = n * h;
            quad(m, c - (u + v) * h, c + (u - v) * h, c + (u + v) * h, c + (v - u) * h);
        }
    return m;
}

Mesh plane() {
    Mesh m;
    quad(m, {-5, 0, -5}, {-5, 0, 5}, {5, 0, 5}, {5, 0, -5});
    return m;
}

// A surface of revolution about Y: rings of (radius, y) from bottom to top.
Mesh lathe(const std::vector<std::pair<float, float>>& rings, int segments) {
    Mesh m;
    for (auto [r, y] : rings)
        for (int s = 0; s < segments; ++s) {
            float a = glm::two_pi<float>() * static_cast<float>(s) / static_cast<float>(segments);
            m.vertices.emplace_back(r * std::cos(a), y, r * std::sin(a));
        }
    // The modulo joins the last segment to the first: with 16 segments, at(1, 16) is 16, the same
    // vertex as at(1, 0).
    auto at = [&](std::size_t ring, int s) {
        return static_cast<std::uint32_t>(ring * static_cast<std::size_t>(segments) + static_cast<std::size_t>(s % segments));
    };
    for (std::size_t i = 0; i + 1 < rings.size(); ++i)
        for (int s = 0; s < segments; ++s) {
            std::uint32_t a = at(i, s), b = at(i, s + 1), c = at(i + 1, s + 1), d = at(i + 1, s);
            m.indices.insert(m.indices.end(), {a, c, b, a, d, c});
        }
    return m;
}

std::vector<std::pair<float, float>> cap(float r, float centerY, bool top, int steps) {
    std::vector<std::pair<float, float>> out;
    for (int i = 0; i <= steps; ++i) {
        float t = static_cast<float>(i) / static_cast<float>(steps) * glm::half_pi<float>();
        if (top)
            out.emplace_back(r * std::cos(t), centerY + r * std::sin(t));
        else
            out.emplace_back(r * std::sin(t), centerY - r * std::cos(t));
    }
    return out;
}

Mesh sphere() {
    auto rings = cap(0.5f, 0, false, 6);
    auto top = cap(0.5f, 0, true, 6);
    // The bottom half already ends on the equator, so the top half's first ring is left out: 7 + 6
    // makes 13 rings.
    rings.insert(rings.end(), top.begin() + 1, top.end());
    return lathe(rings, 16);
}

Mesh cylinder() {
    return lathe({{0.0f, -1.0f}, {0.5f, -1.0f}, {0.5f, 1.0f}, {0.0f, 1.0f}}, 16);
}

Mesh capsule() {
    auto rings = cap(0.5f, -0.5f, false, 4);
    auto top = cap(0.5f, 0.5f, true, 4);
    // Both equators stay, at y -0.5 and 0.5, because the band between them is the straight wall.
    rings.insert(rings.end(), top.begin(), top.end());
    return lathe(rings, 16);
}

}  // namespace

void setModelMeshSource(MeshSource* source) { g_models = source; }
MeshSource& modelMeshSource() { return g_models ? *g_models : defaultModelMeshSource(); }

std::shared_ptr<const TriangleMesh> builtinMesh(const std::string& name) {
    // Built on the first call and kept, so callers share the same const meshes.
    static const std::map<std::string, std::shared_ptr<const TriangleMesh>> shapes = {
        {"cube", std::make_shared<const Mesh>(cube())},
        {"plane", std::make_shared<const Mesh>(plane())},
        {"sphere", std::make_shared<const Mesh>(sphere())},
        {"cylinder", std::make_shared<const Mesh>(cylinder())},
        {"capsule", std::make_shared<const Mesh>(capsule())},
    };
    auto it = shapes.find(name);
    return it == shapes.end() ? nullptr : it->second;
}

std::shared_ptr<const TriangleMesh> findMesh(const std::string& name, std::string& error) {
    if (auto m = builtinMesh(name)) return m;
    return modelMeshSource().triangles(name, error);
}

}  // namespace tg
