// Model: a mesh hierarchy as the renderer draws it and the animator moves it: nodes with their
// rest placement, meshes made of primitives (one material each), materials, decoded textures,
// skins and animation clips. Built-in shapes and loaded .glb files both become one; a model is
// never changed once made, so many objects share it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/AnimationClip.h"
#include "engine/anim/Pose.h"
#include "engine/core/Color.h"
#include "engine/core/Transform.h"

namespace tg {

struct MeshVertex {
    Vec3 position{0.0f};
    Vec3 normal{0.0f, 1.0f, 0.0f};
    Vec2 uv{0.0f};
};

struct SkinInfluence {
    std::uint16_t joints[4] = {0, 0, 0, 0};  // indices into the skin's joints
    float weights[4] = {1, 0, 0, 0};
};

// A morph target: every vertex's position (and normal) with the target fully applied.
struct MorphTarget {
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;  // empty: normals do not change
};

struct Bounds {
    Vec3 min{0.0f}, max{0.0f};
    Vec3 center() const { return (min + max) * 0.5f; }
    float radius() const { return glm::length(max - min) * 0.5f; }
    void add(const Vec3& p);
    bool empty = true;
};

struct MeshPrimitive {
    std::vector<MeshVertex> vertices;
    std::vector<std::uint32_t> indices;
    int material = -1;  // -1: plain white
    std::vector<SkinInfluence> skin;     // empty, or one a vertex
    std::vector<MorphTarget> targets;
    Bounds bounds;  // of the rest vertices
    // Simpler versions of `indices` over the same vertices (about a half, a fifth and a twelfth
    // of the triangles), for distance and, the last, for shadows; empty where simplifying would
    // not gain enough.
    std::vector<std::uint32_t> lodIndices[3];
};

struct ModelMesh {
    std::string name;
    std::vector<MeshPrimitive> primitives;
    int morphSlot = 0;   // where its targets' weights start in a pose
    int morphCount = 0;  // targets of each primitive
};

enum class AlphaMode { Opaque, Mask };

struct Material {
    std::string name;
    Color baseColor = Color::white();
    int texture = -1;
    AlphaMode alphaMode = AlphaMode::Opaque;
    float alphaCutoff = 0.5f;
    bool doubleSided = false;
    bool unlit = false;
    Vec3 emissive{0.0f};
};

struct TextureImage {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
    bool repeat = true;   // wrap (else clamp to the edge)
    bool nearest = false;  // magnify without smoothing
};

// The next smaller level of an RGBA8 image of `width` x `height`: max(1, size / 2) each way, each
// texel the mean of the 2x2 block it covers (the edge texel repeated where a size is odd or 1).
// Made on the CPU because the software renderer's own mipmap generation builds a blitting shader
// and waits for it, which costs more than the whole texture is worth.
std::vector<std::uint8_t> halveImage(const std::uint8_t* rgba, int width, int height);

struct ModelNode {
    std::string name;
    int parent = -1;
    std::vector<int> children;
    int mesh = -1;
    int skin = -1;
};

struct Skin {
    std::vector<int> joints;  // node indices
    std::vector<glm::mat4> inverseBind;
};

class Model {
public:
    std::string name;  // as MeshRenderer names it: "cube", "props/hydrant"
    std::vector<ModelNode> nodes;   // parents before children
    std::vector<NodeRest> rest;     // one a node
    std::vector<ModelMesh> meshes;
    std::vector<Material> materials;
    std::vector<TextureImage> textures;
    std::vector<Skin> skins;
    std::vector<AnimationClip> clips;
    std::vector<float> restMorph;   // default morph weights, every mesh's end to end
    int morphCount = 0;
    Bounds bounds;  // model space, rest pose and every morph target: all it may cover
    float restRadius = 0.0f;  // of the rest shape alone: how big it looks, which detail levels go by
    bool animated() const { return !clips.empty(); }
    bool deforms() const;  // skinned or morphing meshes
    const AnimationClip* clip(const std::string& clipName) const;
    int nodeIndex(const std::string& nodeName) const;  // -1 when absent

    // Model-space matrices of every node in `pose` (or the rest pose when null).
    void nodeMatrices(const Pose* pose, std::vector<glm::mat4>& out) const;
    // A node's placement relative to its parent, as nodeMatrices makes it.
    static glm::mat4 nodeLocal(const Vec3& t, const Quat& r, const Vec3& s);
    // Fills in parents' children lists, the bounds and the morph slots once nodes and meshes are in.
    void finish();
    // Makes the simpler index lists of every primitive large enough to gain from them.
    void makeDetailLevels();
};

// The renderer's built-in shapes, as Unity-sized models: "cube" (1 m), "plane" (10 x 10 m, facing
// up), "sphere" (1 m across), "cylinder" and "capsule" (2 m tall, 1 m across); null for other names.
std::shared_ptr<const Model> builtInShape(const std::string& name);

}  // namespace tg
