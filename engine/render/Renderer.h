// Renderer: draws the world (everything the scene's MeshRenderers show, lit by its Lights, as
// its main Camera sees it) with OpenGL 3.3 core into the bound framebuffer, before the interface
// goes on top.
//
// One frame: the sky gradient; a depth map from the sun (the brightest directional light with
// shadows) over the part of the view the quality level's shadow distance covers; with it, the
// view's depth alone for what is big, opaque and still, so that every pixel is shaded once; then
// every visible mesh, lit by the sun, the ambient light and up to four point or spot lights each, with
// fog. Objects beyond the draw distance, outside the view or wholly behind the view's big boxes (a
// town's walls, see OcclusionBuffer) are not drawn, farther objects use
// their models' simpler versions, and every run of one mesh with one material is one instanced
// draw. Animated (morphing or skinned) meshes are deformed on the CPU into one streamed buffer,
// so that the vertex stage, which Mesa's software renderer runs on one thread, stays the plain one.
// The lists a frame needs are kept from frame to frame: drawing allocates nothing once warm.
//
// Every call, the constructor and the destructor included, needs the same GL context current.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Transform.h"
#include "engine/render/Gl.h"
#include "engine/render/Occlusion.h"
#include "engine/render/RenderSettings.h"

namespace tg {

class Engine;
class MeshRenderer;
class Light;
class Camera;
class Model;
struct Material;
struct MeshPrimitive;
struct TextureImage;

class Renderer {
public:
    Renderer();
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // False (with the reason in error(), logged once) on a context that cannot run the shaders.
    bool ok() const { return ok_; }
    const std::string& error() const { return error_; }

    // Draws the world over the whole framebuffer; false, having drawn nothing, when the scene has
    // no camera (the interface's backdrop then shows). Leaves GL as GlUiRenderer expects it: the
    // default framebuffer bound, no program, vertex array or texture bound, depth test off.
    bool draw(const Engine& engine, Vec2 framebufferPixels);
    // draw() in its two halves: what to draw, worked out on the CPU alone (culling, levels of
    // detail, lights, the deformed meshes, the order), then handing it to GL.
    bool prepare(const Engine& engine, Vec2 framebufferPixels);
    void submit();

    // What the last frame drew, for tests and benchmarks.
    struct Stats {
        int visible = 0;        // mesh primitives drawn in the main pass
        int culled = 0;         // objects left out (outside the view or beyond the draw distance)
        int occluded = 0;       // objects in view left out behind big boxes (a town's walls)
        int drawCalls = 0;      // both passes
        int shadowCasters = 0;  // primitives drawn into the shadow map
        int triangles = 0;      // the shadow map's and the picture's
        int prepassTriangles = 0;  // the view's depth drawn before the picture
        int deformedVertices = 0;
        bool shadows = false;
    };
    const Stats& stats() const { return stats_; }

    // How many triangles go to Mesa's software renderer between flushes (0: the whole frame at
    // once), given its LP_NUM_THREADS setting (null when unset) and the machine's cores.
    static int flushInterval(const char* lpNumThreads, unsigned cores);

private:
    const RenderSettings* settings_ = nullptr;  // the drawn engine's, during draw()
    struct GpuPrimitive {
        gl::VertexArray vao;
        gl::Buffer vertices, indices;
        int first[4] = {0, 0, 0, 0}, count[4] = {0, 0, 0, 0};  // each detail level's run of indices
    };
    struct Instance {
        glm::mat4 model;
        Vec4 color;
    };
    struct Item {
        const MeshPrimitive* primitive;
        const Material* material;
        const Model* model;
        glm::mat4 world;
        Vec4 tint;
        Vec3 center;
        float radius;
        int streamBase;  // first vertex in the streamed buffer; -1 when not deformed
        int lod;         // 0 full, 1 to 3 simpler index lists
        float distance;  // from the camera to the bounds' nearest point
        bool receiveShadows;
        bool visible;
        bool caster;
        std::uint32_t lights;  // bits of lights_ that light it, at most the quality level's number
    };
    struct PointLight {
        Vec4 positionRange;
        Vec4 directionCos;  // spot: direction and the cosine of half the cone; point: w below -1
        Vec3 color;
        float distance;
    };

    bool build();
    void fail(const std::string& message);
    void collect(const Engine& engine, const Camera& camera);
    void addRenderer(MeshRenderer& r, const Vec3& eye, float lodScale, float drawDistance);
    void deform(MeshRenderer& r, const Model& model, const std::vector<glm::mat4>& nodes);
    void collectLights(const Engine& engine, const Vec3& eye);
    bool prepareShadows(const Camera& camera, float aspect);
    bool ensureShadowMap(int size);
    enum class Pass { Shadow, Depth, Color };  // the sun's depth map, the view's depth alone, the picture
    void drawPass(Pass pass, const std::vector<std::uint32_t>& order);
    void drawSky(const glm::mat4& invViewProj, const Vec3& eye);
    GpuPrimitive& gpu(const MeshPrimitive& p);
    unsigned texture(const TextureImage& t);
    void bindInstanceAttributes(std::size_t firstInstance);
    void chooseLights();
    void cullHidden();
    bool ensureTargets(int width, int height, int samples);

    bool ok_ = false;
    std::string error_;
    struct LitProgram {
        gl::Program program;
        bool failed = false;
        std::uint64_t frame = 0;  // the frame whose uniforms it holds
        int viewProj = -1, lightViewProj = -1, sunDirection = -1, sunColor = -1, ambient = -1, shadowTexel = -1, eye = -1,
            fogOn = -1, fogColor = -1, fogRange = -1, cutoff = -1, baseColor = -1, emissive = -1, unlit = -1,
            lightPos = -1, lightDir = -1, lightColor = -1;
    };
    LitProgram* lit(int lights, int shadows, bool textured, bool cutout, bool spots);
    void useLit(LitProgram& v);
    LitProgram lit_[5][3][2][2][2];  // by lights, shadow kind, texture, cut-out and spots
    std::uint64_t frameNumber_ = 0;
    gl::Program depth_[2], sky_;  // the shadow map's: plain, cut-out
    gl::VertexArray skyVao_, streamVao_;
    gl::Buffer instanceBuffer_, streamBuffer_;
    std::size_t instanceCapacity_ = 0, streamCapacity_ = 0;
    gl::Texture shadowMap_, whiteTexture_;
    gl::Framebuffer shadowFbo_;
    int shadowSize_ = 0;
    // Drawing at a lower resolution or with anti-aliasing goes through these, then onto the screen.
    gl::Framebuffer sceneFbo_, resolveFbo_;
    unsigned sceneColor_ = 0, sceneDepth_ = 0, resolveColor_ = 0;  // renderbuffers
    int targetWidth_ = 0, targetHeight_ = 0, targetSamples_ = 0;

    std::unordered_map<const MeshPrimitive*, GpuPrimitive> primitives_;
    std::unordered_map<const TextureImage*, gl::Texture> textures_;

    // Kept from frame to frame.
    std::vector<Item> items_;
    std::vector<std::uint32_t> visibleOrder_, casterOrder_, prepassOrder_;
    struct Run {
        std::uint32_t begin, end;  // in the pass's order
        float distance;            // its nearest item's
        std::uint32_t lights;      // its items' lights together
        bool mask;
    };
    std::vector<Run> runs_;
    std::vector<Instance> instances_;
    std::vector<std::uint8_t> streamBytes_;
    std::vector<glm::mat4> nodeScratch_, jointScratch_;
    std::vector<PointLight> lights_;
    int trianglesSinceFlush_ = 0;
    int flushTriangles_ = 0;
    OcclusionBuffer occlusion_;
    const Model* cube_ = nullptr;  // the built-in cube, the one shape whose bounds are its surface
    float nearClip_ = 0.1f;
    int chosen_[4] = {0, 0, 0, 0};
    int chosenCount_ = 0;

    // This frame's view.
    glm::mat4 viewProj_{1.0f}, lightViewProj_{1.0f};
    Vec4 frustum_[6];
    Vec3 eye_{0.0f}, sunDirection_{0.0f, 1.0f, 0.0f}, sunColor_{0.0f};
    int shadowMode_ = 0;  // 0 none, 1 hard, 2 soft
    Vec3 shadowCenter_{0.0f};
    float shadowRadius_ = 0.0f;
    Stats stats_;
    bool reportedDrawError_ = false;
    int wantedShadowSize_ = 0;
    struct FramePlan {
        const Camera* camera = nullptr;
        int fullW = 0, fullH = 0, width = 0, height = 0, samples = 0;
        bool shadows = false;
    } frame_;
};

}  // namespace tg
