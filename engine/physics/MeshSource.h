// Where a MeshCollider's named mesh comes from: a built-in shape, else a model
// (content/models/<name>.glb) through the source below.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Transform.h"

namespace tg {

struct TriangleMesh {
    std::vector<Vec3> vertices;
    std::vector<std::uint32_t> indices;  // three a triangle
};

class MeshSource {
public:
    virtual ~MeshSource() = default;
    // The mesh of that name, or nullptr with `error` saying why.
    virtual std::shared_ptr<const TriangleMesh> triangles(const std::string& name, std::string& error) = 0;
};

// The source asked for names that are not built-in shapes: the models' own (the renderer's model
// cache, each model's meshes flattened in their rest pose) unless another is set. Not owned;
// nullptr puts the models' own back.
void setModelMeshSource(MeshSource* source);
MeshSource& modelMeshSource();
MeshSource& defaultModelMeshSource();

// "cube" (1 m), "plane" (10 m square, facing up), "sphere" (0.5 m radius), "cylinder" and
// "capsule" (0.5 m radius, 2 m tall), as the renderer's built-in shapes are; nullptr otherwise.
std::shared_ptr<const TriangleMesh> builtinMesh(const std::string& name);

// A named mesh: a built-in shape, else the model source's.
std::shared_ptr<const TriangleMesh> findMesh(const std::string& name, std::string& error);

}  // namespace tg
