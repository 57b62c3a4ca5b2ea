// Models' meshes for MeshColliders: every mesh of a model (content/models/<name>.glb) placed by
// its node in the model's rest pose, flattened into one triangle list and kept per name.
#include <map>

#include "engine/physics/MeshSource.h"
#include "engine/render/Model.h"
#include "engine/render/Models.h"

namespace tg {
namespace {

// Turns a named model into one triangle list for physics and keeps it under that name. The first
// request gets the model from Models, places each node's mesh with that node's matrix and appends
// the results; later requests return the same shared mesh from the cache. Failures set the error
// and are not cached, so the next request for that name tries again.
class ModelMeshSource : public MeshSource {
public:
    std::shared_ptr<const TriangleMesh> triangles(const std::string& name, std::string& error) override {
        auto it = cache_.find(name);
        if (it != cache_.end()) return it->second;
        const ModelSet& set = Models::get(name);
        if (!set.model) {
            error = "no model \"" + name + "\"" + (set.error.empty() ? std::string() : ": " + set.error);
            return nullptr;
        }
        const Model& model = *set.model;
        std::vector<glm::mat4> placed;
        model.nodeMatrices(nullptr, placed);
        auto mesh = std::make_shared<TriangleMesh>();
        for (std::size_t n = 0; n < model.nodes.size() && n < placed.size(); ++n) {
            const int m = model.nodes[n].mesh;
            // A node may carry no mesh; a mesh used by two nodes is added twice, once in each
            // place.
            if (m < 0 || static_cast<std::size_t>(m) >= model.meshes.size()) continue;
            for (const MeshPrimitive& prim : model.meshes[static_cast<std::size_t>(m)].primitives) {
                // A primitive's indices count from its own first vertex, so they are shifted:
                // after 24 vertices its index 0 becomes 24.
                const auto base = static_cast<std::uint32_t>(mesh->vertices.size());
                for (const MeshVertex& v : prim.vertices) mesh->vertices.push_back(Vec3(placed[n] * Vec4(v.position, 1.0f)));
                // An incomplete last triangle is skipped, and one index out of range drops its
                // whole triangle, which keeps the list in threes.
                for (std::size_t i = 0; i + 2 < prim.indices.size(); i += 3)
                    if (prim.indices[i] < prim.vertices.size() && prim.indices[i + 1] < prim.vertices.size() &&
                        prim.indices[i + 2] < prim.vertices.size())
                        for (std::size_t k = 0; k < 3; ++k) mesh->indices.push_back(base + prim.indices[i + k]);
            }
        }
        if (mesh->indices.empty()) {
            error = "the model \"" + name + "\" has no triangles";
            return nullptr;
        }
        cache_[name] = mesh;
        return mesh;
    }

private:
    std::map<std::string, std::shared_ptr<const TriangleMesh>> cache_;
};

}  // namespace

MeshSource& defaultModelMeshSource() {
    static ModelMeshSource source;
    return source;
}

}  // namespace tg
