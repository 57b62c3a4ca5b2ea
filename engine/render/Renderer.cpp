// The forward renderer: shaders, the shadow map, culling, instancing and the streamed buffer of
// deformed meshes.
#include "engine/render/Renderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <thread>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/app/QualitySettings.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/render/Model.h"
#include "engine/render/Models.h"
#include "engine/render/RenderComponents.h"
#include "engine/render/RenderSettings.h"


namespace tg {
namespace {

// Attribute slots shared by every program: the vertex's own, then the instance's.
constexpr GLuint AttrPosition = 0, AttrNormal = 1, AttrUv = 2, AttrModel = 3, AttrColor = 7;
constexpr int MaxLightsPerDraw = 4;
constexpr std::size_t MaxFrameLights = 32;  // a bit each in an item's set of lights
constexpr int FlushTriangles = 5000;
constexpr int MostThreadsToFlushFor = 4;
constexpr float MinScreenShare = 0.01f;  // at 720 lines, about 4 pixels from the middle to the edge
constexpr float PrepassShare = 0.1f;     // bounds' radius over distance: about a tenth of the view's height and more

// The lit shaders come in variants, made when first needed, for each number of lights an object
// takes (LIGHTS, 0 to 4), each kind of sun shadow (SHADOWS: 0 none, 1 hard, 2 soft), whether the
// material has a texture (TEXTURED), whether it is cut out (CUTOUT) and whether any of its lights
// is a spot (SPOTS; the towns' lamps are all points): the software renderer runs
// every pixel through the whole shader, so what a variant leaves out (loops, texture and shadow
// look-ups, the varyings they need) is time saved on every pixel. Only cut-outs may discard: a shader that can discard makes Mesa's
// software renderer shade a pixel before its depth test, hidden or not, where one that cannot
// is tested first and shades only what shows.
const char* const LitVertex = R"(
layout(location = 0) in vec3 position;
layout(location = 1) in vec3 normal;
layout(location = 2) in vec2 uv;
layout(location = 3) in vec4 model0;
layout(location = 4) in vec4 model1;
layout(location = 5) in vec4 model2;
layout(location = 6) in vec4 model3;
layout(location = 7) in vec4 tint;
uniform mat4 viewProj;
uniform mat4 lightViewProj;
invariant gl_Position;  // the depth pre-pass must meet the very same depths
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vTint;
#if SHADOWS > 0
out vec3 vShadow;
#endif
void main() {
    mat4 m = mat4(model0, model1, model2, model3);
    vec4 w = m * vec4(position, 1.0);
    vWorld = w.xyz;
    vNormal = mat3(m) * normal;
    vUv = uv;
    vTint = tint;
#if SHADOWS > 0
    vec4 s = lightViewProj * w;
    vShadow = s.xyz / s.w * 0.5 + 0.5;
#endif
    gl_Position = viewProj * w;
}
)";

const char* const LitFragment = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vTint;
#if SHADOWS > 0
in vec3 vShadow;
#endif
uniform sampler2D albedo;
uniform sampler2DShadow shadowMap;
uniform vec4 baseColor;
uniform vec3 emissive;
uniform float alphaCutoff;
uniform bool unlit;
uniform vec3 sunDirection;  // towards the sun
uniform vec3 sunColor;
uniform vec3 ambient;
uniform float shadowTexel;
#if LIGHTS > 0
uniform vec4 lightPositionFalloff[LIGHTS];  // position, and 1 / range squared
#if SPOTS
uniform vec4 lightDirectionCos[LIGHTS];
#endif
uniform vec3 lightColor[LIGHTS];
#endif
uniform vec3 eye;
uniform bool fogOn;
uniform vec3 fogColor;
uniform vec2 fogRange;
out vec4 fragColor;

float sunShadow(float ndotl) {
#if SHADOWS == 0
    return 1.0;
#else
    if (vShadow.x <= 0.0 || vShadow.x >= 1.0 || vShadow.y <= 0.0 || vShadow.y >= 1.0 || vShadow.z >= 1.0)
        return 1.0;
    float bias = shadowTexel * (1.0 + 2.0 * (1.0 - ndotl));
    vec3 p = vec3(vShadow.xy, vShadow.z - bias);
#if SHADOWS == 1
    return texture(shadowMap, p);
#else
    // Two filtered taps across the diagonal: a wider penumbra for half the cost of four.
    return 0.5 * (texture(shadowMap, p + vec3(-0.9, -0.6, 0.0) * shadowTexel) +
                  texture(shadowMap, p + vec3(0.9, 0.6, 0.0) * shadowTexel));
#endif
#endif
}

void main() {
#if TEXTURED
    vec4 c = texture(albedo, vUv) * baseColor * vTint;
#else
    vec4 c = baseColor * vTint;
#endif
#if CUTOUT
    if (c.a < alphaCutoff) discard;
#endif
    vec3 rgb = c.rgb;
    if (!unlit) {
        vec3 n = normalize(vNormal);
        if (!gl_FrontFacing) n = -n;
        float ndotl = max(dot(n, sunDirection), 0.0);
        // Sky light from above, a little bounce from the ground below.
        vec3 light = ambient * (0.75 + 0.25 * n.y) + emissive;
        light += sunColor * ndotl * sunShadow(ndotl);
#if LIGHTS > 0
        for (int i = 0; i < LIGHTS; ++i) {
            vec3 d = lightPositionFalloff[i].xyz - vWorld;
            float dist2 = max(dot(d, d), 1e-8);
            vec3 l = d * inversesqrt(dist2);
            float r = clamp(1.0 - dist2 * lightPositionFalloff[i].w, 0.0, 1.0);
            float fall = r * r;
#if SPOTS
            if (lightDirectionCos[i].w > -1.5) {
                float cone = dot(-l, lightDirectionCos[i].xyz);
                fall *= smoothstep(lightDirectionCos[i].w, mix(lightDirectionCos[i].w, 1.0, 0.2), cone);
            }
#endif
            light += lightColor[i] * fall * max(dot(n, l), 0.0);
        }
#endif
        rgb *= light;
    }
    if (fogOn) {
        float f = clamp((distance(vWorld, eye) - fogRange.x) / max(fogRange.y - fogRange.x, 1e-3), 0.0, 1.0);
        rgb = mix(rgb, fogColor, f);
    }
    fragColor = vec4(rgb, 1.0);
}
)";

const char* const DepthVertex = R"(
layout(location = 0) in vec3 position;
layout(location = 2) in vec2 uv;
layout(location = 3) in vec4 model0;
layout(location = 4) in vec4 model1;
layout(location = 5) in vec4 model2;
layout(location = 6) in vec4 model3;
uniform mat4 lightViewProj;
invariant gl_Position;
out vec2 vUv;
void main() {
    vUv = uv;
    vec4 w = mat4(model0, model1, model2, model3) * vec4(position, 1.0);
    gl_Position = lightViewProj * w;
}
)";

// Two variants again: the cut-outs' (CUTOUT 1), which discards, and the plain one, which is tested
// for depth before it runs.
const char* const DepthFragment = R"(
in vec2 vUv;
uniform sampler2D albedo;
uniform float alphaCutoff;
uniform float baseAlpha;
void main() {
#if CUTOUT
    if (texture(albedo, vUv).a * baseAlpha < alphaCutoff) discard;
#endif
}
)";

// One triangle over the whole screen, at the far plane; each pixel's view direction from the
// inverse of the view and projection.
const char* const SkyVertex = R"(#version 330 core
uniform mat4 invViewProj;
uniform vec3 eye;
out vec3 vDirection;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    vec4 w = invViewProj * vec4(p, 1.0, 1.0);
    vDirection = w.xyz / w.w - eye;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

// Exponents below 1 make the colour leave the horizon quickly: at d.y = 0.5 the upward mix is
// already about 0.66. The 600th power keeps the sun a small disc: five degrees away from its
// centre only about a tenth of its colour is left. Without a sun the colour is zero and nothing is
// added.
const char* const SkyFragment = R"(#version 330 core
in vec3 vDirection;
uniform vec3 top;
uniform vec3 horizon;
uniform vec3 bottom;
uniform vec3 sunDirection;
uniform vec3 sunColor;
out vec4 fragColor;
void main() {
    vec3 d = normalize(vDirection);
    vec3 c = d.y >= 0.0 ? mix(horizon, top, pow(d.y, 0.6)) : mix(horizon, bottom, pow(-d.y, 0.4));
    c += sunColor * pow(max(dot(d, sunDirection), 0.0), 600.0);
    fragColor = vec4(c, 1.0);
}
)";

Vec3 rgb(const Color& c) { return {c.r, c.g, c.b}; }

// The engine is left-handed (+X right, +Y up, +Z forward); GL's view space looks down -Z.
glm::mat4 viewFrom(const Vec3& position, const Quat& rotation) {
    // Built from rotation and position alone, so a scale on the camera's object cannot stretch the
    // view, and the matrix can always be inverted.
    glm::mat4 world = glm::mat4_cast(rotation);
    world[3] = Vec4(position, 1.0f);
    // The inverse brings the world into the camera's axes, where things ahead have positive z; the
    // scale then flips z, so that a point 5 m ahead ends at z = -5 as glm's projections expect.
    // The flip must come after the inverse, hence on its left.
    return glm::scale(glm::mat4(1.0f), Vec3(1.0f, 1.0f, -1.0f)) * glm::inverse(world);
}

// Writes six planes in the order left, right, bottom, top, near, far, with normals pointing into
// the view. A point is inside when -w <= x <= w in clip space, and likewise for y and z; each half
// of such a test is a sum or difference of two matrix rows. For the left side, x + w >= 0 gives
// row 3 plus row 0.
void extractPlanes(const glm::mat4& m, Vec4* planes) {
    // glm indexes by column first, so a row is gathered across the four columns.
    const Vec4 r0(m[0][0], m[1][0], m[2][0], m[3][0]);
    const Vec4 r1(m[0][1], m[1][1], m[2][1], m[3][1]);
    const Vec4 r2(m[0][2], m[1][2], m[2][2], m[3][2]);
    const Vec4 r3(m[0][3], m[1][3], m[2][3], m[3][3]);
    planes[0] = r3 + r0;
    planes[1] = r3 - r0;
    planes[2] = r3 + r1;
    planes[3] = r3 - r1;
    planes[4] = r3 + r2;
    planes[5] = r3 - r2;
    // Dividing by the normal's length turns the plane equation into a distance in world units.
    // sphereVisible() compares it with a radius, which would mean nothing on an unscaled plane.
    for (int i = 0; i < 6; ++i) planes[i] /= glm::length(Vec3(planes[i]));
}

// Rejects a sphere only when it lies wholly behind one plane. Near a corner of the view a sphere
// can be outside and still pass: that costs a needless draw but never hides something that should
// be seen.
bool sphereVisible(const Vec4* planes, const Vec3& c, float r) {
    for (int i = 0; i < 6; ++i)
        if (glm::dot(Vec3(planes[i]), c) + planes[i].w < -r) return false;
    return true;
}

// The unit cube (-0.5..0.5) under a matrix that turns and scales it without shearing, for how far
// a point is from its surface; `exact` false when the matrix shears or flattens it.
struct Box {
    Vec3 center, axis[3];  // axes of unit length
    float half[3];
    bool exact = false;
    explicit Box(const glm::mat4& m) : center(m[3]) {
        for (int i = 0; i < 3; ++i) {
            const Vec3 a(m[i]);
            const float length = glm::length(a);
            if (!(length > 1e-6f)) return;
            axis[i] = a / length;
            half[i] = 0.5f * length;
        }
        for (int i = 0; i < 3; ++i)
            if (std::abs(glm::dot(axis[i], axis[(i + 1) % 3])) > 1e-3f) return;
        exact = true;
    }
    float squaredDistance(const Vec3& p) const {
        const Vec3 d = p - center;
        float sum = 0.0f;
        for (int i = 0; i < 3; ++i) {
            const float over = std::abs(glm::dot(d, axis[i])) - half[i];
            if (over > 0.0f) sum += over * over;
        }
        return sum;
    }
};

// The length of the longest axis column: a scale of (1, 3, 2) gives 3, so a bounding radius of 2
// becomes 6 and still encloses the stretched model. Lengths are compared squared, which needs only
// one square root.
float maxScale(const glm::mat4& m) {
    return std::sqrt(std::max({glm::dot(Vec3(m[0]), Vec3(m[0])), glm::dot(Vec3(m[1]), Vec3(m[1])), glm::dot(Vec3(m[2]), Vec3(m[2]))}));
}

}  // namespace

Renderer::Renderer()
    : flushTriangles_(flushInterval(std::getenv("LP_NUM_THREADS"), std::thread::hardware_concurrency())),
      cube_(builtInShape("cube").get()) {
    ok_ = build();
}

// Every flush wakes all of the software renderer's pixel threads and waits for the slowest: with
// a few threads, flushing as the frame goes keeps them busy while this thread sorts the rest; with
// a thread a core on a many-core machine the threads are idle less than they wait for each other
// (and for whatever else the machine runs), so the frame goes to them whole.
int Renderer::flushInterval(const char* lpNumThreads, unsigned cores) {
    long threads = static_cast<long>(cores);
    if (lpNumThreads && *lpNumThreads) {
        char* end = nullptr;
        const long n = std::strtol(lpNumThreads, &end, 10);
        if (end && *end == '\0' && n >= 0) threads = n;  // otherwise Mesa takes its own default too
    }
    return threads >= 1 && threads <= MostThreadsToFlushFor ? FlushTriangles : 0;
}

// These three are held as bare GL names, with 0 for none, so they have to be deleted by hand,
// while a GL context is still current.
Renderer::~Renderer() {
    if (sceneColor_) glDeleteRenderbuffers(1, &sceneColor_);
    if (sceneDepth_) glDeleteRenderbuffers(1, &sceneDepth_);
    if (resolveColor_) glDeleteRenderbuffers(1, &resolveColor_);
}

// Keeps and logs the first failure only; later ones are dropped, as they often follow from it. It
// does not touch ok_, so a shader variant that fails after start-up is recorded here while the
// rest goes on drawing.
void Renderer::fail(const std::string& message) {
    if (error_.empty()) {
        error_ = "render: " + message;
        Log::error(error_);
    }
}

bool Renderer::build() {
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    if (!version) {
        fail("no current OpenGL context to draw the world with");
        return false;
    }
    if (epoxy_gl_version() < 33 || epoxy_is_desktop_gl() == 0) {
        fail(std::string("the world needs OpenGL 3.3; this context is ") + version);
        return false;
    }
    std::string why;
    // The richest and the plainest, to know they build.
    if (!lit(MaxLightsPerDraw, 2, true, true, true) || !lit(0, 0, false, false, false)) return false;
    for (int cutout = 0; cutout < 2; ++cutout) {
        const std::string head = std::string("#version 330 core\n#define CUTOUT ") + (cutout ? "1" : "0") + "\n";
        const std::string vs = head + DepthVertex, fs = head + DepthFragment;
        if (!depth_[cutout].build(vs.c_str(), fs.c_str(), "shadow map's", why)) {
            fail(why);
            return false;
        }
        glUseProgram(depth_[cutout].id());
        glUniform1i(depth_[cutout].uniform("albedo"), 0);
    }
    glUseProgram(0);
    if (!sky_.build(SkyVertex, SkyFragment, "sky's", why)) {
        fail(why);
        return false;
    }

    skyVao_.create();
    instanceBuffer_.create();
    streamBuffer_.create();
    streamVao_.create();
    glBindVertexArray(streamVao_.id());
    glBindBuffer(GL_ARRAY_BUFFER, streamBuffer_.id());
    const auto stride = static_cast<GLsizei>(sizeof(MeshVertex));
    glEnableVertexAttribArray(AttrPosition);
    glVertexAttribPointer(AttrPosition, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, position)));
    glEnableVertexAttribArray(AttrNormal);
    glVertexAttribPointer(AttrNormal, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
    glEnableVertexAttribArray(AttrUv);
    glVertexAttribPointer(AttrUv, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, uv)));
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);

    // Untextured materials sample this one white texel.
    whiteTexture_.create();
    glBindTexture(GL_TEXTURE_2D, whiteTexture_.id());
    const std::uint8_t white[4] = {255, 255, 255, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);

    if (std::string e = gl::takeError(); !e.empty()) {
        fail("setting up the world's drawing failed (" + e + ")");
        return false;
    }
    return true;
}

Renderer::LitProgram* Renderer::lit(int lights, int shadows, bool textured, bool cutout, bool spots) {
    spots = spots && lights > 0;
    LitProgram& v = lit_[lights][shadows][textured ? 1 : 0][cutout ? 1 : 0][spots ? 1 : 0];
    if (v.program) return &v;
    if (v.failed) return nullptr;
    const std::string head = "#version 330 core\n#define LIGHTS " + std::to_string(lights) + "\n#define SHADOWS " +
                             std::to_string(shadows) + "\n#define TEXTURED " + (textured ? "1" : "0") + "\n#define CUTOUT " +
                             (cutout ? "1" : "0") + "\n#define SPOTS " + (spots ? "1" : "0") + "\n";
    const std::string vs = head + LitVertex, fs = head + LitFragment;
    std::string why;
    if (!v.program.build(vs.c_str(), fs.c_str(), "world's", why)) {
        v.failed = true;
        fail(why);
        return nullptr;
    }
    const gl::Program& p = v.program;
    glUseProgram(p.id());
    glUniform1i(p.uniform("albedo"), 0);
    glUniform1i(p.uniform("shadowMap"), 1);
    v.viewProj = p.uniform("viewProj");
    v.lightViewProj = p.uniform("lightViewProj");
    v.sunDirection = p.uniform("sunDirection");
    v.sunColor = p.uniform("sunColor");
    v.ambient = p.uniform("ambient");
    v.shadowTexel = p.uniform("shadowTexel");
    v.eye = p.uniform("eye");
    v.fogOn = p.uniform("fogOn");
    v.fogColor = p.uniform("fogColor");
    v.fogRange = p.uniform("fogRange");
    v.cutoff = p.uniform("alphaCutoff");
    v.baseColor = p.uniform("baseColor");
    v.emissive = p.uniform("emissive");
    v.unlit = p.uniform("unlit");
    v.lightPos = p.uniform("lightPositionFalloff");
    v.lightDir = p.uniform("lightDirectionCos");
    v.lightColor = p.uniform("lightColor");
    glUseProgram(0);
    return &v;
}

// Makes `v` current with this frame's view, sun, ambient light and fog.
void Renderer::useLit(LitProgram& v) {
    // The program is made current each time, even when its values are up to date, because another
    // variant may have been used since. Uniforms stay with their program, so the shared values
    // below are sent only once per variant and frame; submit() steps frameNumber_ before the
    // visible pass to make them due again.
    glUseProgram(v.program.id());
    if (v.frame == frameNumber_) return;
    v.frame = frameNumber_;
    glUniformMatrix4fv(v.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj_));
    glUniformMatrix4fv(v.lightViewProj, 1, GL_FALSE, glm::value_ptr(lightViewProj_));
    glUniform3fv(v.sunDirection, 1, glm::value_ptr(sunDirection_));
    glUniform3fv(v.sunColor, 1, glm::value_ptr(sunColor_));
    const Vec3 ambient = rgb(settings_->ambientColor);
    glUniform3fv(v.ambient, 1, glm::value_ptr(ambient));
    // One texel in the map's 0 to 1 coordinates, for example 1/2048 or about 0.0005; the shader
    // uses it for both its bias and its sample offsets. The test avoids dividing by zero while no
    // map exists.
    glUniform1f(v.shadowTexel, shadowSize_ > 0 ? 1.0f / static_cast<float>(shadowSize_) : 0.0f);
    glUniform3fv(v.eye, 1, glm::value_ptr(eye_));
    glUniform1i(v.fogOn, settings_->fog ? 1 : 0);
    const Vec3 fog = rgb(settings_->fogColor);
    glUniform3fv(v.fogColor, 1, glm::value_ptr(fog));
    glUniform2f(v.fogRange, settings_->fogStart, settings_->fogEnd);
}

Renderer::GpuPrimitive& Renderer::gpu(const MeshPrimitive& p) {
    auto [it, made] = primitives_.try_emplace(&p);
    GpuPrimitive& g = it->second;
    if (!made) return g;
    g.vao.create();
    g.vertices.create();
    g.indices.create();
    glBindVertexArray(g.vao.id());
    glBindBuffer(GL_ARRAY_BUFFER, g.vertices.id());
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(p.vertices.size() * sizeof(MeshVertex)), p.vertices.data(), GL_STATIC_DRAW);
    const auto stride = static_cast<GLsizei>(sizeof(MeshVertex));
    glEnableVertexAttribArray(AttrPosition);
    glVertexAttribPointer(AttrPosition, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, position)));
    glEnableVertexAttribArray(AttrNormal);
    glVertexAttribPointer(AttrNormal, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
    glEnableVertexAttribArray(AttrUv);
    glVertexAttribPointer(AttrUv, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, uv)));
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_.id());
    for (GLuint i = 0; i < 5; ++i) {
        glEnableVertexAttribArray(AttrModel + i);
        glVertexAttribDivisor(AttrModel + i, 1);
    }
    // Every detail level's indices in one buffer, one after another; a level the primitive
    // lacks uses the next finer one.
    const std::vector<std::uint32_t>* levels[4] = {&p.indices, &p.lodIndices[0], &p.lodIndices[1], &p.lodIndices[2]};
    std::size_t total = 0;
    for (const auto* l : levels) total += l->size();
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.indices.id());
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(total * sizeof(std::uint32_t)), nullptr, GL_STATIC_DRAW);
    std::size_t at = 0;
    for (int l = 0; l < 4; ++l) {
        if (levels[l]->empty()) {
            g.first[l] = g.first[l - 1];
            g.count[l] = g.count[l - 1];
            continue;
        }
        glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLintptr>(at * sizeof(std::uint32_t)),
                        static_cast<GLsizeiptr>(levels[l]->size() * sizeof(std::uint32_t)), levels[l]->data());
        g.first[l] = static_cast<int>(at);
        g.count[l] = static_cast<int>(levels[l]->size());
        at += levels[l]->size();
    }
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    return g;
}

// Points the bound vertex array's instance attributes at the instance buffer from `firstInstance`.
void Renderer::bindInstanceAttributes(std::size_t firstInstance) {
    // The wanted vertex array must already be bound, since the pointers are written into it.
    // Moving them stands in for a first-instance argument, which the instanced draw call of OpenGL
    // 3.3 does not have.
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_.id());
    const auto stride = static_cast<GLsizei>(sizeof(Instance));
    const std::size_t base = firstInstance * sizeof(Instance);
    for (GLuint i = 0; i < 4; ++i)
        glVertexAttribPointer(AttrModel + i, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(base + i * sizeof(Vec4)));
    glVertexAttribPointer(AttrColor, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(base + offsetof(Instance, color)));
}

unsigned Renderer::texture(const TextureImage& t) {
    auto [it, made] = textures_.try_emplace(&t);
    if (!made) return it->second.id();
    it->second.create();
    glBindTexture(GL_TEXTURE_2D, it->second.id());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t.width, t.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, t.rgba.data());
    // The smaller levels made here (see halveImage), down to 1x1.
    std::vector<std::uint8_t> level;
    for (int l = 1, w = t.width, h = t.height; w > 1 || h > 1; ++l) {
        level = halveImage(l == 1 ? t.rgba.data() : level.data(), w, h);
        w = std::max(1, w / 2);
        h = std::max(1, h / 2);
        glTexImage2D(GL_TEXTURE_2D, l, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, level.data());
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, t.nearest ? GL_NEAREST : GL_LINEAR);
    const GLint wrap = t.repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    return it->second.id();
}

// ---- gathering what to draw ----

void Renderer::collect(const Engine& engine, const Camera& camera) {
    items_.clear();
    streamBytes_.clear();
    stats_ = Stats{};
    const QualityLevel& q = QualitySettings::current();
    const float drawDistance = std::min(camera.farClip, q.drawDistance);
    // A model's share of the screen height at distance d is radius / (d * tan(fov / 2)).
    const float tanHalf = std::tan(glm::radians(std::clamp(camera.fieldOfView, 1.0f, 179.0f)) * 0.5f);
    const float lodScale = std::max(q.lodBias, 0.05f) / tanHalf;  // a higher bias keeps detail farther out
    for (MeshRenderer* r : engine.liveComponents<MeshRenderer>()) addRenderer(*r, eye_, lodScale, drawDistance);
}

void Renderer::addRenderer(MeshRenderer& r, const Vec3& eye, float lodScale, float drawDistance) {
    const ModelSet* set = r.models();
    if (!set || !set->model) return;
    const glm::mat4& world = r.transform().localToWorld();
    const Model* model = set->model.get();
    const Vec3 center = Vec3(world * Vec4(model->bounds.center(), 1.0f));
    const float radius = model->bounds.radius() * maxScale(world);
    const float distance = glm::length(center - eye);
    const float distance0 = std::max(distance, 1e-3f);
    // Its size on screen (a share of the picture's half height, times the level's bias), by its
    // rest shape: what is only a few pixels across is left out, the sooner at lower levels.
    const float share = model->restRadius * maxScale(world) / distance0 * lodScale;
    const bool inView = distance - radius <= drawDistance && share >= MinScreenShare && sphereVisible(frustum_, center, radius);
    // Things too small to see at their distance throw shadows too small to see.
    const bool casts = r.castShadows && shadowMode_ != 0 && radius / distance0 * lodScale >= 0.03f &&
                       glm::length(glm::cross(center - shadowCenter_, sunDirection_)) <= shadowRadius_ + radius;
    if (!inView) ++stats_.culled;
    if (!inView && !casts) return;

    // Simpler versions for what is small on screen: the model's own simpler files where it has
    // them (not for animated ones, whose pose fits their own nodes only), else simpler index lists.
    int lod = share < 0.08f ? 3 : share < 0.15f ? 2 : share < 0.4f ? 1 : 0;
    if (!r.posed() && lod > 0 && set->lods[static_cast<std::size_t>(std::min(lod, 2) - 1)]) {
        model = set->lods[static_cast<std::size_t>(std::min(lod, 2) - 1)].get();
        lod = lod == 3 ? 1 : 0;  // the farthest take the simpler file's own simpler list
    }

    const Vec4 tint(r.color.r, r.color.g, r.color.b, r.color.a);
    const bool posed = r.posed() && r.pose().nodeCount() == model->nodes.size();
    model->nodeMatrices(posed ? &r.pose() : nullptr, nodeScratch_);
    for (std::size_t n = 0; n < model->nodes.size(); ++n) {
        const ModelNode& node = model->nodes[n];
        if (node.mesh < 0) continue;
        const ModelMesh& mesh = model->meshes[static_cast<std::size_t>(node.mesh)];
        for (const MeshPrimitive& p : mesh.primitives) {
            if (p.indices.empty()) continue;
            const bool skinned = !p.skin.empty() && node.skin >= 0;
            // A primitive without the simpler lists draws its finest one at every level: one run for all.
            const int simpler = p.lodIndices[0].empty() ? 0 : p.lodIndices[1].empty() ? 1 : p.lodIndices[2].empty() ? 2 : 3;
            Item item{&p,
                      p.material >= 0 ? &model->materials[static_cast<std::size_t>(p.material)] : nullptr,
                      model,
                      skinned ? world : world * nodeScratch_[n],
                      tint,
                      center,
                      radius,
                      -1,
                      std::min(lod, simpler),
                      std::max(distance - radius, 0.0f),
                      r.receiveShadows,
                      inView,
                      casts,
                      0};
            items_.push_back(item);
        }
    }
    if (posed && model->deforms()) deform(r, *model, nodeScratch_);
}

// Blends each morphing primitive's active targets, and skins each skinned one, into the streamed
// buffer; the items just added for `r` then draw from there.
void Renderer::deform(MeshRenderer& r, const Model& model, const std::vector<glm::mat4>& nodes) {
    const std::vector<float>& weights = r.pose().morph();
    std::size_t itemIndex = items_.size();
    // This renderer's items are the last ones added, one a drawn primitive, in node order.
    std::size_t count = 0;
    // These conditions have to match the ones under which addRenderer() adds an item; otherwise
    // vertices would be attached to the wrong items. With 40 items in the list and 3 counted here,
    // this renderer's start at index 37.
    for (const ModelNode& node : model.nodes)
        if (node.mesh >= 0)
            for (const MeshPrimitive& p : model.meshes[static_cast<std::size_t>(node.mesh)].primitives)
                if (!p.indices.empty()) ++count;
    itemIndex -= count;
    for (const ModelNode& node : model.nodes) {
        if (node.mesh < 0) continue;
        const ModelMesh& mesh = model.meshes[static_cast<std::size_t>(node.mesh)];
        for (const MeshPrimitive& p : mesh.primitives) {
            if (p.indices.empty()) continue;
            Item& item = items_[itemIndex++];
            const bool skinned = !p.skin.empty() && node.skin >= 0;
            // A rigid part of an animated model keeps its -1 and is drawn from its static buffer,
            // where it can still share an instanced call.
            if (p.targets.empty() && !skinned) continue;
            const std::size_t n = p.vertices.size();
            const std::size_t offset = streamBytes_.size();
            // Counted in vertices, not bytes, for use as a base vertex: with 500 vertices already
            // streamed, index 7 of this primitive reads vertex 507. The division is exact because
            // the buffer only ever grows by whole vertices.
            item.streamBase = static_cast<int>(offset / sizeof(MeshVertex));
            streamBytes_.resize(offset + n * sizeof(MeshVertex));
            // Taken after the resize, which may move the whole buffer. A pointer from an earlier
            // primitive would no longer be valid.
            auto* out = reinterpret_cast<MeshVertex*>(streamBytes_.data() + offset);
            std::memcpy(out, p.vertices.data(), n * sizeof(MeshVertex));
            if (!p.targets.empty()) {
                for (std::size_t t = 0; t < p.targets.size(); ++t) {
                    // The mesh's targets occupy consecutive weights from morphSlot on. A weight
                    // beyond the end of the list counts as 0, and weights too small to notice are
                    // skipped to save a pass over the vertices.
                    const std::size_t slot = static_cast<std::size_t>(mesh.morphSlot) + t;
                    const float w = slot < weights.size() ? weights[slot] : 0.0f;
                    if (std::abs(w) < 1e-4f) continue;
                    const MorphTarget& target = p.targets[t];
                    const MeshVertex* base = p.vertices.data();
                    // Targets hold whole positions, so what is added is their difference from the
                    // undeformed vertex: base 1, target 3 and weight 0.5 give 2. Measuring from
                    // the base and not from the running result makes several active targets add up
                    // independently of their order.
                    for (std::size_t v = 0; v < n; ++v) out[v].position += (target.positions[v] - base[v].position) * w;
                    if (!target.normals.empty())
                        for (std::size_t v = 0; v < n; ++v) out[v].normal += (target.normals[v] - base[v].normal) * w;
                }
            }
            if (skinned) {
                const Skin& skin = model.skins[static_cast<std::size_t>(node.skin)];
                jointScratch_.resize(skin.joints.size());
                for (std::size_t j = 0; j < skin.joints.size(); ++j)
                    jointScratch_[j] = nodes[static_cast<std::size_t>(skin.joints[j])] * skin.inverseBind[j];
                for (std::size_t v = 0; v < n; ++v) {
                    const SkinInfluence& s = p.skin[v];
                    // Blends up to four joint matrices by weight. The weights are used as given,
                    // without scaling them to a sum of 1. Skinning reads out[v], so it works on
                    // the morphed shape and has to follow the morphing above.
                    glm::mat4 m = jointScratch_[s.joints[0]] * s.weights[0];
                    for (int k = 1; k < 4; ++k)
                        if (s.weights[k] > 0.0f) m += jointScratch_[s.joints[k]] * s.weights[k];
                    out[v].position = Vec3(m * Vec4(out[v].position, 1.0f));
                    // The normal may change length here; the fragment shader normalizes it before
                    // use.
                    out[v].normal = glm::mat3(m) * out[v].normal;
                }
            }
            stats_.deformedVertices += static_cast<int>(n);
        }
    }
}

void Renderer::collectLights(const Engine& engine, const Vec3& eye) {
    lights_.clear();
    const Light* sun = nullptr;
    for (Light* l : engine.liveComponents<Light>()) {
        if (l->intensity <= 0.0f) continue;
        if (l->type == LightType::Directional) {
            if (!sun || l->intensity > sun->intensity) sun = l;
            continue;
        }
        const Vec3 p = l->transform().position();
        const float range = std::max(l->range, 0.01f);
        if (!sphereVisible(frustum_, p, range)) continue;
        PointLight pl;
        pl.positionRange = Vec4(p, range);
        if (l->type == LightType::Spot)
            pl.directionCos = Vec4(l->transform().forward(), std::cos(glm::radians(std::clamp(l->spotAngle, 1.0f, 179.0f)) * 0.5f));
        else
            pl.directionCos = Vec4(0, 0, 0, -2.0f);
        pl.color = rgb(l->color) * l->intensity;
        pl.distance = std::max(glm::length(p - eye) - range, 0.0f);
        lights_.push_back(pl);
    }
    // The nearest ones matter most; beyond a few dozen the rest are left out.
    std::sort(lights_.begin(), lights_.end(), [](const PointLight& a, const PointLight& b) { return a.distance < b.distance; });
    if (lights_.size() > MaxFrameLights) lights_.resize(MaxFrameLights);
    if (sun) {
        sunDirection_ = -sun->transform().forward();  // the light shines along its forward
        sunColor_ = rgb(sun->color) * sun->intensity;
        shadowMode_ = sun->shadows == LightShadows::None ? 0 : sun->shadows == LightShadows::Hard ? 1 : 2;
    } else {
        sunDirection_ = Vec3(0, 1, 0);
        sunColor_ = Vec3(0.0f);
        shadowMode_ = 0;
    }
    if (QualitySettings::current().shadowMapSize <= 0 || QualitySettings::current().shadowDistance <= 0.0f) shadowMode_ = 0;
}

// A town's walls hide most of the town from a street: the view's big built-in boxes go into the
// occlusion buffer, and whatever stands wholly behind them is not drawn (its shadow still is).
void Renderer::cullHidden() {
    occlusion_.begin(viewProj_, eye_, nearClip_);
    for (const Item& item : items_) {
        if (!item.visible || item.model != cube_ || (item.material && item.material->alphaMode != AlphaMode::Opaque)) continue;
        // Worth hiding behind: 1.5 m tall or more, and 2 m or more along two of its sides.
        float side[3] = {glm::length(Vec3(item.world[0])), glm::length(Vec3(item.world[1])), glm::length(Vec3(item.world[2]))};
        std::sort(side, side + 3);
        const float height = std::abs(item.world[0].y) + std::abs(item.world[1].y) + std::abs(item.world[2].y);
        if (side[1] >= 2.0f && height >= 1.5f) occlusion_.addBox(item.world);
    }
    if (occlusion_.boxes() == 0) return;
    const Item* previous = nullptr;
    bool hidden = false;
    for (Item& item : items_) {
        if (!item.visible) continue;
        // A model's primitives follow one another with the same bounds.
        if (!previous || previous->center != item.center || previous->radius != item.radius) {
            hidden = occlusion_.hidden(item.center, item.radius);
            if (hidden) ++stats_.occluded;
        }
        previous = &item;
        if (hidden) item.visible = false;
    }
}

// Each drawn item's lights: the nearest few to the eye (as many as the quality level allows) whose
// reach touches the item's bounds. Those items that no lamp reaches take the variant without lights.
void Renderer::chooseLights() {
    const int most = std::clamp(QualitySettings::current().pixelLights, 0, MaxLightsPerDraw);
    const Item* previous = nullptr;
    for (Item& item : items_) {
        item.lights = 0;
        if (!item.visible || most == 0) continue;
        // A model's primitives follow one another with the same bounds: their lights are the same.
        if (previous && previous->center == item.center && previous->radius == item.radius) {
            item.lights = previous->lights;
            continue;
        }
        // A long box (a road, a wall) reaches far past the lamps that light it: its own surface, not
        // its bounds, decides, so that lamps which cannot reach it leave their places to those that do.
        const Box box = item.model == cube_ ? Box(item.world) : Box(glm::mat4(0.0f));
        int count = 0;
        for (std::size_t i = 0; i < lights_.size() && count < most; ++i) {
            const Vec4& pr = lights_[i].positionRange;
            const bool reaches = box.exact ? box.squaredDistance(Vec3(pr)) <= pr.w * pr.w
                                           : glm::length(Vec3(pr) - item.center) <= pr.w + item.radius;
            if (reaches) {
                item.lights |= 1u << i;
                ++count;
            }
        }
        previous = &item;
    }
}

// The shadow map and its framebuffer at `size` texels; false (logged once) when they cannot be made.
bool Renderer::ensureShadowMap(int size) {
    // A shadowSize_ of 0 stands for "no map", and the size asked for is at least 256, so the first
    // call always builds.
    if (size == shadowSize_) return true;
    shadowMap_.create();
    glBindTexture(GL_TEXTURE_2D, shadowMap_.id());
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // A sampler2DShadow needs comparison turned on. Each look-up then gives 1 where the tested
    // depth is no farther than the stored one, meaning lit, and 0 behind it. With the linear
    // filters above, GL may blend neighbouring results and so soften the edge.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glBindTexture(GL_TEXTURE_2D, 0);
    shadowFbo_.create();
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_.id());
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowMap_.id(), 0);
    // The framebuffer has no colour attachment, and OpenGL 3.3 counts it as incomplete if it is
    // still told to draw to or read from one.
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!complete) {
        if (!reportedDrawError_) Log::error("render: the shadow map cannot be drawn into; shadows are off");
        reportedDrawError_ = true;
        shadowMap_.reset();
        shadowFbo_.reset();
        // Going back to 0 means a later frame tries again, while the flag above keeps the message
        // from repeating.
        shadowSize_ = 0;
        return false;
    }
    shadowSize_ = size;
    return true;
}

// The sun's view: an orthographic box around the sphere that holds the nearest `shadowDistance`
// metres of the camera's view, its centre moved in whole shadow-map texels so that the shadows'
// edges do not crawl as the camera moves.
bool Renderer::prepareShadows(const Camera& camera, float aspect) {
    const QualityLevel& q = QualitySettings::current();
    if (shadowMode_ == 0) return false;
    const int size = std::clamp(q.shadowMapSize, 256, 8192);
    // Only noted here; submit() makes the map. The clamped size is also the one the snapping below
    // works with, so both have to use the same number.
    wantedShadowSize_ = size;
    const float reach = std::min(q.shadowDistance, camera.farClip);
    const float halfH = reach * std::tan(glm::radians(camera.fieldOfView) * 0.5f), halfW = halfH * aspect;
    // The sphere's centre lies halfway along the reach, and its radius goes to the far corners.
    // For 100 m, 60 degrees and 16:9 it is the root of 50² + 57.7² + 102.6², about 128 m. It
    // depends on the lens and not on where the camera looks, so turning does not change the size
    // of a texel, without which the snapping would not hold the edges still.
    shadowRadius_ = std::sqrt(reach * reach * 0.25f + halfH * halfH + halfW * halfW);
    Vec3 center = eye_ + camera.transform().forward() * (reach * 0.5f);
    // Snap in the light's own axes.
    const Quat lightRotation = lookRotation(-sunDirection_, std::abs(sunDirection_.y) > 0.99f ? Vec3(0, 0, 1) : Vec3(0, 1, 0));
    // A texel's width in metres: a radius of 128 m on a 2048 map gives 0.125. A centre at 10.30
    // along a light axis is then moved down to 82 texels, 10.25.
    const float texel = 2.0f * shadowRadius_ / static_cast<float>(size);
    Vec3 local = glm::inverse(lightRotation) * center;
    local = glm::floor(local / texel) * texel;
    center = lightRotation * local;
    shadowCenter_ = center;
    // Casters up to 150 m towards the sun from the box still throw their shadows into it.
    const float back = shadowRadius_ + 150.0f;
    const glm::mat4 view = viewFrom(center + sunDirection_ * back, lightRotation);
    // Depth runs from the viewpoint up towards the sun to the far side of the sphere. With a
    // radius of 128 the viewpoint is 278 m from the centre and the range is 0 to 406 m.
    const glm::mat4 proj = glm::ortho(-shadowRadius_, shadowRadius_, -shadowRadius_, shadowRadius_, 0.0f, back + shadowRadius_);
    lightViewProj_ = proj * view;
    return true;
}

// ---- drawing ----

bool Renderer::ensureTargets(int width, int height, int samples) {
    // A size that failed is remembered too: sceneFbo_ is then empty, so the same request gives
    // false at once, without new attempts or a warning every frame.
    if (width == targetWidth_ && height == targetHeight_ && samples == targetSamples_) return static_cast<bool>(sceneFbo_);
    if (sceneColor_) glDeleteRenderbuffers(1, &sceneColor_);
    if (sceneDepth_) glDeleteRenderbuffers(1, &sceneDepth_);
    if (resolveColor_) glDeleteRenderbuffers(1, &resolveColor_);
    // Cleared before new ones are made, because resolveColor_ is created only with multisampling
    // and would otherwise keep the name of a deleted buffer.
    sceneColor_ = sceneDepth_ = resolveColor_ = 0;
    sceneFbo_.create();
    glGenRenderbuffers(1, &sceneColor_);
    glGenRenderbuffers(1, &sceneDepth_);
    glBindRenderbuffer(GL_RENDERBUFFER, sceneColor_);
    // With 0 samples this makes ordinary single-sample storage, so one path serves both cases.
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, sceneDepth_);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo_.id());
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, sceneColor_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, sceneDepth_);
    bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (samples > 0) {
        // A multisampled picture is resolved at its own size before it is scaled onto the screen.
        resolveFbo_.create();
        glGenRenderbuffers(1, &resolveColor_);
        glBindRenderbuffer(GL_RENDERBUFFER, resolveColor_);
        // Same size and format as the multisampled colour buffer, as GL requires for resolving one
        // into the other.
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
        glBindFramebuffer(GL_FRAMEBUFFER, resolveFbo_.id());
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, resolveColor_);
        complete = complete && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    targetWidth_ = width;
    targetHeight_ = height;
    targetSamples_ = samples;
    if (!complete) {
        // Drawn straight to the screen instead, at full size and without anti-aliasing.
        Log::warn("render: cannot draw at " + std::to_string(width) + "x" + std::to_string(height) + " with " +
                  std::to_string(samples) + " samples; drawing to the screen directly");
        sceneFbo_.reset();
        return false;
    }
    return true;
}

void Renderer::drawSky(const glm::mat4& invViewProj, const Vec3& eye) {
    const SkyGradient& sky = settings_->sky();
    glUseProgram(sky_.id());
    glUniformMatrix4fv(sky_.uniform("invViewProj"), 1, GL_FALSE, glm::value_ptr(invViewProj));
    glUniform3fv(sky_.uniform("eye"), 1, glm::value_ptr(eye));
    glUniform3f(sky_.uniform("top"), sky.top.r, sky.top.g, sky.top.b);
    glUniform3f(sky_.uniform("horizon"), sky.horizon.r, sky.horizon.g, sky.horizon.b);
    glUniform3f(sky_.uniform("bottom"), sky.bottom.r, sky.bottom.g, sky.bottom.b);
    glUniform3fv(sky_.uniform("sunDirection"), 1, glm::value_ptr(sunDirection_));
    // A sun brighter than 1 is held to 1 so that its disc does not spread: (1.4, 1.2, 0.9) becomes
    // (1, 1, 0.9). Lit surfaces still get the full value.
    const Vec3 disc = glm::min(sunColor_, Vec3(1.0f));
    glUniform3fv(sky_.uniform("sunColor"), 1, glm::value_ptr(disc));
    glBindVertexArray(skyVao_.id());
    // Three vertices without any buffer. The result lies exactly at depth 1, so it relies on the
    // depth state that submit() sets around this call.
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++stats_.drawCalls;
}

// Draws `order` (indices into items_, sorted so that runs of one primitive and material sit
// together): each run of static items as one instanced call, each deformed item on its own.
void Renderer::drawPass(Pass pass, const std::vector<std::uint32_t>& order) {
    const bool depthOnly = pass != Pass::Color;
    // This pass's instances first, in one upload.
    instances_.clear();
    for (std::uint32_t i : order) instances_.push_back({items_[i].world, items_[i].tint});
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_.id());
    if (instances_.size() > instanceCapacity_) instanceCapacity_ = std::max(instances_.size(), instanceCapacity_ * 2);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(std::max<std::size_t>(instanceCapacity_, 1) * sizeof(Instance)), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(instances_.size() * sizeof(Instance)), instances_.data());

    const gl::Program* depthProgram = nullptr;
    bool cullOn = true;
    glEnable(GL_CULL_FACE);

    // Runs of one primitive, material and level, drawn nearest first (opaque before cut-outs), so
    // that the depth test spares the shading of what nearer things hide.
    const int mostLights = std::clamp(QualitySettings::current().pixelLights, 0, MaxLightsPerDraw);
    runs_.clear();
    for (std::size_t k = 0; k < order.size();) {
        const Item& first = items_[order[k]];
        std::size_t end = k + 1;
        float nearest = first.distance;
        std::uint32_t lights = first.lights;
        if (first.streamBase < 0)
            while (end < order.size()) {
                const Item& next = items_[order[end]];
                if (next.primitive != first.primitive || next.material != first.material || next.streamBase >= 0) break;
                // The depth map cares for none of the rest. In the picture, lit items share a run
                // while their lamps together are no more than one draw takes, and unlit ones keep
                // to themselves: a lamp costs every pixel of what it is drawn on, a draw call this
                // thread's time.
                if (pass == Pass::Depth && next.lod != first.lod) break;
                if (pass == Pass::Color) {
                    if (next.lod != first.lod || next.receiveShadows != first.receiveShadows ||
                        (next.lights == 0) != (lights == 0) || std::popcount(lights | next.lights) > mostLights)
                        break;
                    lights |= next.lights;
                }
                nearest = std::min(nearest, next.distance);
                ++end;
            }
        runs_.push_back({static_cast<std::uint32_t>(k), static_cast<std::uint32_t>(end), nearest, lights,
                         first.material && first.material->alphaMode == AlphaMode::Mask});
        k = end;
    }
    std::sort(runs_.begin(), runs_.end(), [](const Run& a, const Run& b) {
        if (a.mask != b.mask) return b.mask;
        return a.distance < b.distance;
    });

    for (const Run& run : runs_) {
        const std::size_t k = run.begin, end = run.end;
        const Item& first = items_[order[k]];
        const auto count = static_cast<GLsizei>(end - k);
        const Material* m = first.material;
        const bool doubleSided = m && m->doubleSided;
        if (doubleSided == cullOn) {
            cullOn = !doubleSided;
            if (cullOn) glEnable(GL_CULL_FACE);
            else glDisable(GL_CULL_FACE);
        }
        const float cutoff = m && m->alphaMode == AlphaMode::Mask ? std::max(m->alphaCutoff, 0.001f) : 0.0f;
        const Color base = m ? m->baseColor : Color::white();
        const bool textured = m && m->texture >= 0 && first.model && static_cast<std::size_t>(m->texture) < first.model->textures.size();
        LitProgram* v = nullptr;
        bool spots = false;
        if (depthOnly) {
            const gl::Program& p = depth_[cutoff > 0.0f ? 1 : 0];
            if (&p != depthProgram) {
                depthProgram = &p;
                glUseProgram(p.id());
            }
            if (cutoff > 0.0f) {
                glUniform1f(p.uniform("alphaCutoff"), cutoff);
                glUniform1f(p.uniform("baseAlpha"), base.a);
            }
        } else {
            // Every item of a run takes the run's lights: those that reach any of them.
            chosenCount_ = 0;
            for (std::uint32_t bits = run.lights; bits != 0 && chosenCount_ < MaxLightsPerDraw; bits &= bits - 1)
                chosen_[chosenCount_++] = std::countr_zero(bits);
            const bool unlit = m && m->unlit;
            spots = false;
            for (int i = 0; i < chosenCount_; ++i) spots = spots || lights_[static_cast<std::size_t>(chosen_[i])].directionCos.w > -1.5f;
            v = lit(unlit ? 0 : chosenCount_, first.receiveShadows && !unlit ? shadowMode_ : 0, textured, cutoff > 0.0f, spots);
            if (!v) continue;
            useLit(*v);
            glUniform1f(v->cutoff, cutoff);
            glUniform4f(v->baseColor, base.r, base.g, base.b, base.a);
        }
        glActiveTexture(GL_TEXTURE0);
        if ((!depthOnly && textured) || (depthOnly && cutoff > 0.0f))
            glBindTexture(GL_TEXTURE_2D, textured ? texture(first.model->textures[static_cast<std::size_t>(m->texture)]) : whiteTexture_.id());
        if (v) {
            const Vec3 emissive = m ? m->emissive : Vec3(0.0f);
            glUniform3fv(v->emissive, 1, glm::value_ptr(emissive));
            glUniform1i(v->unlit, m && m->unlit ? 1 : 0);
            Vec4 pos[MaxLightsPerDraw], dir[MaxLightsPerDraw];
            Vec3 color[MaxLightsPerDraw];
            for (int i = 0; i < chosenCount_; ++i) {
                const PointLight& l = lights_[static_cast<std::size_t>(chosen_[i])];
                const float range = l.positionRange.w;  // at least 0.01
                pos[i] = Vec4(Vec3(l.positionRange), 1.0f / (range * range));
                dir[i] = l.directionCos;
                color[i] = l.color;
            }
            if (chosenCount_ > 0 && !(m && m->unlit)) {
                glUniform4fv(v->lightPos, chosenCount_, glm::value_ptr(pos[0]));
                if (spots) glUniform4fv(v->lightDir, chosenCount_, glm::value_ptr(dir[0]));
                glUniform3fv(v->lightColor, chosenCount_, glm::value_ptr(color[0]));
            }
        }
        // A shadow shows an outline only: it takes the simplest level.
        GpuPrimitive& g = gpu(*first.primitive);
        const int level = pass == Pass::Shadow ? 3 : first.lod;
        const auto* offset = reinterpret_cast<const void*>(static_cast<std::uintptr_t>(g.first[level]) * sizeof(std::uint32_t));
        const int triangles = g.count[level] / 3;
        if (first.streamBase < 0) {
            glBindVertexArray(g.vao.id());
            bindInstanceAttributes(k);
            glDrawElementsInstanced(GL_TRIANGLES, g.count[level], GL_UNSIGNED_INT, offset, count);
        } else {
            glBindVertexArray(streamVao_.id());
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.indices.id());
            for (GLuint i = 0; i < 4; ++i) glVertexAttrib4fv(AttrModel + i, glm::value_ptr(first.world[static_cast<int>(i)]));
            glVertexAttrib4fv(AttrColor, glm::value_ptr(first.tint));
            glDrawElementsBaseVertex(GL_TRIANGLES, g.count[level], GL_UNSIGNED_INT, const_cast<void*>(offset), first.streamBase);
        }
        ++stats_.drawCalls;
        // Mesa's software renderer starts its pixel threads only on a flush, and until then this
        // thread sorts triangles into tiles alone: handing over every few thousand triangles
        // lets a few threads fill pixels while the rest of the frame is still being sorted (see
        // flushInterval for many).
        trianglesSinceFlush_ += triangles * count;
        if (flushTriangles_ > 0 && trianglesSinceFlush_ >= flushTriangles_) {
            trianglesSinceFlush_ = 0;
            glFlush();
        }
        if (pass == Pass::Depth) {
            stats_.prepassTriangles += triangles * count;
            continue;
        }
        stats_.triangles += triangles * count;
        if (pass == Pass::Shadow) stats_.shadowCasters += count;
        else stats_.visible += count;
    }
    glBindVertexArray(0);
}

// prepare() reads the scene and submit() does the GL work. Between them the renderer holds plain
// pointers to the camera, settings, models, primitives and materials, so none of these may be
// removed or moved until submit() is done.
bool Renderer::draw(const Engine& engine, Vec2 framebufferPixels) {
    if (!prepare(engine, framebufferPixels)) return false;
    submit();
    return true;
}

bool Renderer::prepare(const Engine& engine, Vec2 framebufferPixels) {
    settings_ = &RenderSettings::read(engine);
    if (!ok_ || !(framebufferPixels.x >= 1.0f && framebufferPixels.y >= 1.0f)) return false;
    Camera* camera = Camera::main(engine);
    if (!camera) return false;

    const QualityLevel& q = QualitySettings::current();
    const int fullW = static_cast<int>(framebufferPixels.x), fullH = static_cast<int>(framebufferPixels.y);
    const float scale = std::clamp(q.resolutionScale, 0.25f, 1.0f);
    const int width = std::max(1, static_cast<int>(std::lround(fullW * scale)));
    const int height = std::max(1, static_cast<int>(std::lround(fullH * scale)));
    const int samples = std::clamp(q.antiAliasing, 0, 8);
    const float aspect = static_cast<float>(fullW) / static_cast<float>(fullH);

    // The view.
    const Transform& ct = camera->transform();
    eye_ = ct.position();
    const float nearClip = std::max(camera->nearClip, 0.01f);
    nearClip_ = nearClip;
    const float farClip = std::max(std::min(camera->farClip, q.drawDistance), nearClip + 0.01f);
    const glm::mat4 view = viewFrom(eye_, ct.rotation());
    const glm::mat4 proj = glm::perspective(glm::radians(std::clamp(camera->fieldOfView, 1.0f, 179.0f)), aspect, nearClip, farClip);
    viewProj_ = proj * view;
    extractPlanes(viewProj_, frustum_);

    collectLights(engine, eye_);
    const bool shadows = prepareShadows(*camera, aspect);
    if (!shadows) shadowMode_ = 0;
    collect(engine, *camera);
    cullHidden();
    chooseLights();
    stats_.shadows = shadows;

    // Runs of one primitive and material, opaque before cut-outs (which cost more to draw).
    auto sortKey = [this](std::uint32_t a, std::uint32_t b) {
        const Item& x = items_[a];
        const Item& y = items_[b];
        const bool mx = x.material && x.material->alphaMode == AlphaMode::Mask;
        const bool my = y.material && y.material->alphaMode == AlphaMode::Mask;
        if (mx != my) return my;
        if (x.primitive != y.primitive) return x.primitive < y.primitive;
        if (x.material != y.material) return x.material < y.material;
        if (x.lod != y.lod) return x.lod < y.lod;
        if (x.receiveShadows != y.receiveShadows) return x.receiveShadows < y.receiveShadows;
        // Those lit by the same nearest lamp side by side, where they can share a run.
        auto lampKey = [](std::uint32_t l) {
            return l == 0 ? 0 : (static_cast<std::uint64_t>(std::countr_zero(l) + 1) << 32) | l;
        };
        if (lampKey(x.lights) != lampKey(y.lights)) return lampKey(x.lights) < lampKey(y.lights);
        // Nearest first within a run too: one instanced draw of a whole town's boxes then fills
        // the near walls before the far ones they hide, whose pixels the depth test spares.
        return x.distance < y.distance;
    };
    visibleOrder_.clear();
    casterOrder_.clear();
    for (std::uint32_t i = 0; i < items_.size(); ++i) {
        if (items_[i].visible) visibleOrder_.push_back(i);
        if (items_[i].caster && shadows) casterOrder_.push_back(i);
    }
    std::sort(visibleOrder_.begin(), visibleOrder_.end(), sortKey);
    std::sort(casterOrder_.begin(), casterOrder_.end(), sortKey);
    // The depth pre-pass, where the sun's shadows make every shaded pixel dear: what is opaque,
    // stands still and is big on screen, the rest of the picture's overdraw is not worth this
    // thread's time (the people, deformed each frame and mostly in front, would cost it their
    // vertices twice for little).
    prepassOrder_.clear();
    for (std::uint32_t i = 0; shadows && i < visibleOrder_.size(); ++i) {
        const Item& item = items_[visibleOrder_[i]];
        if (item.streamBase < 0 && !(item.material && item.material->alphaMode == AlphaMode::Mask) &&
            item.radius >= PrepassShare * std::max(item.distance, 1.0f))
            prepassOrder_.push_back(visibleOrder_[i]);
    }
    frame_ = {camera, fullW, fullH, width, height, samples, shadows};
    return true;
}

void Renderer::submit() {
    const Camera* camera = frame_.camera;
    const int fullW = frame_.fullW, fullH = frame_.fullH, width = frame_.width, height = frame_.height, samples = frame_.samples;
    bool shadows = frame_.shadows && ensureShadowMap(wantedShadowSize_);
    if (!shadows) shadowMode_ = 0;
    stats_.shadows = shadows;
    const bool direct = (width == fullW && height == fullH && samples == 0) || !ensureTargets(width, height, samples);

    // The deformed vertices of this frame, in one upload.
    if (!streamBytes_.empty()) {
        glBindBuffer(GL_ARRAY_BUFFER, streamBuffer_.id());
        if (streamBytes_.size() > streamCapacity_) streamCapacity_ = std::max(streamBytes_.size(), streamCapacity_ * 2);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(streamCapacity_), nullptr, GL_STREAM_DRAW);
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(streamBytes_.size()), streamBytes_.data());
        glBindBuffer(GL_ARRAY_BUFFER, 0);
    }

    glFrontFace(GL_CW);  // the mirror of viewFrom turns outward faces clockwise on screen
    glDisable(GL_BLEND);
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);

    if (shadows) {
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_.id());
        glViewport(0, 0, shadowSize_, shadowSize_);
        glClear(GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(1.5f, 2.0f);
        for (const gl::Program& p : depth_) {
            glUseProgram(p.id());
            glUniformMatrix4fv(p.uniform("lightViewProj"), 1, GL_FALSE, glm::value_ptr(lightViewProj_));
        }
        // Casters' far sides make the map: what faces the sun is then never shadowed by its own
        // surface, and flat ground, which shows the sun its front alone, costs the map nothing.
        glCullFace(GL_FRONT);
        drawPass(Pass::Shadow, casterOrder_);
        glCullFace(GL_BACK);
        glDisable(GL_POLYGON_OFFSET_FILL);
    }

    glBindFramebuffer(GL_FRAMEBUFFER, direct ? 0 : sceneFbo_.id());
    glViewport(0, 0, direct ? fullW : width, direct ? fullH : height);
    const Color bg = camera->backgroundColor;
    glClearColor(bg.r, bg.g, bg.b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);

    ++frameNumber_;  // every variant takes this frame's view when it is first used in it
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadows ? shadowMap_.id() : 0);
    if (!prepassOrder_.empty()) {
        // Depth alone first: then every pixel is shaded once, by what is nearest there.
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        glUseProgram(depth_[0].id());
        glUniformMatrix4fv(depth_[0].uniform("lightViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj_));
        drawPass(Pass::Depth, prepassOrder_);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glDepthFunc(GL_LEQUAL);
    }
    drawPass(Pass::Color, visibleOrder_);
    glDepthFunc(GL_LESS);
    // The sky last, at the far plane, where nothing was drawn: no pixel is shaded twice for it.
    if (camera->clearFlags == CameraClearFlags::Skybox) {
        glDisable(GL_CULL_FACE);
        glDepthFunc(GL_LEQUAL);
        glDepthMask(GL_FALSE);
        drawSky(glm::inverse(viewProj_), eye_);
        glDepthMask(GL_TRUE);
        glDepthFunc(GL_LESS);
    }

    if (!direct) {
        GLuint from = sceneFbo_.id();
        if (samples > 0) {
            glBindFramebuffer(GL_READ_FRAMEBUFFER, sceneFbo_.id());
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFbo_.id());
            glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
            from = resolveFbo_.id();
        }
        glBindFramebuffer(GL_READ_FRAMEBUFFER, from);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, width, height, 0, 0, fullW, fullH, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    }

    // Leave GL as the interface expects it.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, fullW, fullH);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindVertexArray(0);
    glUseProgram(0);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glFrontFace(GL_CCW);
    if (std::string e = gl::takeError(); !e.empty() && !reportedDrawError_) {
        reportedDrawError_ = true;
        Log::error("render: drawing the world failed (" + e + ")");
    }
}

}  // namespace tg
