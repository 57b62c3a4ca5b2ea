// What the art importer holds between reading a source file and writing a .glb: materials with their
// pictures, triangle lists, and for vertex-animated people the baked key poses and the clips that
// step through them.
#pragma once

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace art {

// A source file that cannot be read: the message names the file and the fault.
struct ImportError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct Image {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;  // rows top first, 4 bytes a pixel
    bool empty() const { return width == 0 || height == 0; }
};

struct Material {
    std::string name;
    Image texture;                              // empty: the colour alone
    std::array<float, 4> color{1, 1, 1, 1};     // base colour, multiplied with the texture
    glm::vec3 emissive{0};                      // light of its own (a lamp's glass)
    // Cut out where the picture's alpha is below one half (foliage, fences). Off by default: the
    // sources often keep gloss masks in their alpha, which must not punch holes.
    bool cutout = false;
};

struct Vertex {
    glm::vec3 position{0};
    glm::vec3 normal{0, 1, 0};
    glm::vec2 uv{0};
};

// A key pose of a vertex-animated mesh: every vertex's position and normal.
struct Pose {
    std::vector<glm::vec3> positions, normals;
};

struct Primitive {
    int material = 0;
    std::vector<Vertex> vertices;        // the base pose
    std::vector<std::uint32_t> indices;  // triangles, counter-clockwise seen from outside
    std::vector<Pose> poses;             // empty for static meshes
    std::vector<std::vector<std::uint32_t>> lods;  // coarser index lists over the same vertices
};

// A node of a model made of parts (a person's legs, torso and head hung from their tags). Models
// without nodes are one node holding every primitive.
struct Node {
    std::string name;
    int parent = -1;
    std::vector<int> primitives;  // drawn at this node; their poses are this node's morph targets
    glm::vec3 translation{0};
    glm::quat rotation{1, 0, 0, 0};
    glm::vec3 scale{1};
};

// One animated property of one node over a clip: morph weights (one value a pose a key),
// translation (3 a key) or rotation (4 a key, x y z w).
struct Channel {
    enum class Path { Weights, Translation, Rotation };
    int node = 0;
    Path path = Path::Weights;
    std::vector<float> values;
};

struct Clip {
    std::string name;
    std::vector<float> times;  // key times in seconds, shared by every channel
    std::vector<Channel> channels;
};

// A point of the model (a hand, say) exported as an empty child node.
struct Marker {
    std::string name;
    glm::vec3 position{0};
};

struct Model {
    std::vector<Material> materials;
    std::vector<Primitive> primitives;
    std::vector<Node> nodes;  // empty: one node with every primitive
    std::vector<Clip> clips;
    std::vector<Marker> markers;

    std::size_t triangleCount() const;
    // The box around every vertex of every primitive (base pose).
    void bounds(glm::vec3& lo, glm::vec3& hi) const;
};

}  // namespace art
