// The world as the renderer draws it, read back from an offscreen GL context: the sun's shadow
// where a box stands and only there, gone at the quality level without shadows; a point light
// brightening what it reaches when its intensity rises; culling and instancing of many boxes.
#include <gtest/gtest.h>

#include <SDL.h>
#include <epoxy/gl.h>

#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/app/QualitySettings.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/render/RenderComponents.h"
#include "engine/render/Models.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Renderer.h"
#include "support/GameRun.h"

using namespace tg;

namespace {

// Draws small scenes into a hidden GL window and judges them by the pixels read back and by the
// renderer's own counts. Scenes are put together with helpers such as topDownCamera(), shape() and
// sun(); draw() then advances the engine one step, renders it and copies the picture into a Frame.
// pixelOf() turns a point of the ground into the pixel showing it, which ties a brightness to a
// place in the world. One GL context serves the whole suite, while engine and renderer are new for
// each test.
constexpr int Width = 320;
constexpr int Height = 180;

// Owns the video subsystem, the window and the GL context for the suite. The constructor does not
// throw: on failure context stays null and error holds SDL's text, which SetUp() reports.
struct OffscreenGl {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    std::string error;
    OffscreenGl() {
        // SDL picks its video driver while the subsystem starts, so the variable has to be set
        // before that.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            error = SDL_GetError();
            return;
        }
        // The GL attributes apply to windows and contexts created afterwards, so they come before
        // both.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        window = SDL_CreateWindow("RenderWorldTest", 0, 0, Width, Height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (window) context = SDL_GL_CreateContext(window);
        // One check covers both failures: without a window no context was tried, and it is still
        // null.
        if (!context) error = SDL_GetError();
    }
    ~OffscreenGl() {
        // Torn down in reverse order of creation: the context, then its window, then the
        // subsystem.
        if (context) SDL_GL_DeleteContext(context);
        if (window) SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
};

// The brightness (0..255, the mean of red, green and blue) of a pixel, top row first.
struct Frame {
    // Four bytes a pixel, in the order glReadPixels delivers them: the bottom row of the picture
    // first.
    std::vector<unsigned char> rgba;
    float at(int x, int y) const {
        // Flips y, because the callers count rows from the top: at(0, 0) is row 179 of the buffer,
        // byte 179 * 320 * 4 = 229120.
        const unsigned char* p = &rgba[static_cast<std::size_t>(((Height - 1 - y) * Width + x) * 4)];
        return (p[0] + p[1] + p[2]) / 3.0f;
    }
};

class RenderWorldTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { gl = new OffscreenGl; }
    static void TearDownTestSuite() {
        delete gl;
        gl = nullptr;
    }
    void SetUp() override {
        // A fatal check in SetUp() makes GoogleTest skip the test body, so no test draws without a
        // context.
        ASSERT_TRUE(gl->context) << "no offscreen GL 3.3 core context: " << gl->error;
        ASSERT_EQ(SDL_GL_MakeCurrent(gl->window, gl->context), 0) << SDL_GetError();
        tgtest::registerAll();
        Log::setConsole(false);
        QualitySettings::reset();
        // Fog would mix a distance-dependent colour into the pixels whose brightness the tests
        // compare.
        RenderSettings::of(engine).fog = false;
        renderer = std::make_unique<Renderer>();
        ASSERT_TRUE(renderer->ok()) << renderer->error();
    }
    void TearDown() override {
        // The renderer goes while the GL context still exists; the context is deleted only after
        // the last test of the suite.
        renderer.reset();
        QualitySettings::reset();
        Log::setConsole(true);
    }

    // Each call also moves the game on by 1/60 s, so a test that needs time to pass calls it
    // repeatedly. It expects the renderer to report a drawn world, so a scene without a camera
    // cannot go through it.
    Frame draw() {
        engine.frame(1.0 / 60);
        EXPECT_TRUE(renderer->draw(engine, {static_cast<float>(Width), static_cast<float>(Height)}));
        Frame f;
        f.rgba.resize(static_cast<std::size_t>(Width * Height * 4));
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        // Reads from whichever framebuffer is bound once the renderer has finished, so the final
        // picture must have ended up there.
        glReadPixels(0, 0, Width, Height, GL_RGBA, GL_UNSIGNED_BYTE, f.rgba.data());
        // GL keeps an error flag until it is read, so this also catches errors raised by the
        // renderer's own calls.
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        return f;
    }

    // A camera 20 m above the origin looking straight down: world +X to the right of the
    // picture, world +Z up it.
    Camera& topDownCamera() {
        GameObject& o = engine.createObject("Camera");
        o.tag = "MainCamera";
        o.transform().setPosition({0, 20, 0});
        o.transform().setEulerAngles({90, 0, 0});
        Camera& c = o.addComponent<Camera>();
        // With a solid colour no sky is drawn, which keeps the draw call count down to the meshes.
        c.clearFlags = CameraClearFlags::SolidColor;
        return c;
    }
    // Where a point of the ground (y = 0) shows in the top-down camera's picture.
    static std::array<int, 2> pixelOf(float x, float z) {
        // Half the picture's height in metres at the ground: 20 * tan(30) is about 11.55, and
        // times the aspect of 16:9 about 20.5 to either side. The point (2, 5) thus lands at x =
        // 160 + 15.6 and y = 90 - 39.0, cut to pixel (175, 51). The height of 20 and the 30
        // degrees must match topDownCamera().
        const float half = 20.0f * std::tan(glm::radians(30.0f));
        const float aspect = static_cast<float>(Width) / Height;
        return {static_cast<int>(Width / 2.0f + x / (half * aspect) * Width / 2.0f),
                static_cast<int>(Height / 2.0f - z / half * Height / 2.0f)};
    }
    float groundAt(const Frame& f, float x, float z) {
        const auto p = pixelOf(x, z);
        return f.at(p[0], p[1]);
    }
    MeshRenderer& shape(const std::string& mesh, Vec3 position, Vec3 scale = Vec3(1.0f)) {
        GameObject& o = engine.createObject(mesh);
        o.transform().setPosition(position);
        o.transform().setLocalScale(scale);
        MeshRenderer& r = o.addComponent<MeshRenderer>();
        r.mesh = mesh;
        return r;
    }
    // A sun shining down at 45 degrees towards +X: a box's shadow falls on its +X side.
    Light& sun(LightShadows shadows) {
        GameObject& o = engine.createObject("Sun");
        o.transform().setRotation(lookRotation(glm::normalize(Vec3(1, -1, 0)), Vec3(0, 1, 0)));
        Light& l = o.addComponent<Light>();
        l.type = LightType::Directional;
        l.intensity = 1.0f;
        l.shadows = shadows;
        return l;
    }

    static OffscreenGl* gl;
    Engine engine;
    // Filled in SetUp() and not in a constructor, since the GL context must be current first.
    std::unique_ptr<Renderer> renderer;
};

OffscreenGl* RenderWorldTest::gl = nullptr;

TEST_F(RenderWorldTest, TheSunsShadowDarkensTheGroundBesideABoxAndNowhereElse) {
    topDownCamera();
    shape("plane", {0, 0, 0}, {4, 1, 4});
    shape("cube", {0, 1, 0}, {2, 2, 2});  // 2 m box standing on the ground, x from -1 to 1
    Light& light = sun(LightShadows::Hard);
    QualitySettings::setQualityLevel(2);  // "High"

    const Frame lit = draw();
    ASSERT_TRUE(renderer->stats().shadows);
    // The box is 2 m high and the sun stands at 45 degrees, so its top edge at x = 1 throws its
    // shadow 2 m further, to x = 3. The point x = 2 lies in the middle of that strip.
    const float shadowed = groundAt(lit, 2.0f, 0.0f);  // the box's shadow reaches to x = 3
    // One point on the sunward side, one past the shadow's end at x = 3, and one beside the strip,
    // which spans only z from -1 to 1.
    const float open[] = {groundAt(lit, -4.0f, 0.0f), groundAt(lit, 5.0f, 0.0f), groundAt(lit, 2.0f, 5.0f)};
    for (float o : open) EXPECT_GT(o, shadowed + 40.0f) << "open ground " << o << ", shadow " << shadowed;
    EXPECT_NEAR(open[0], open[1], 3.0f) << "open ground is lit alike on both sides of the box";

    struct Case {
        const char* what;
        int level;
        LightShadows shadows;
    };
    // Either condition alone must be enough to turn shadows off: a level with no shadow map, or a
    // light that casts none at a level that has one. The spot that was dark must then match open
    // ground.
    for (const Case& c : {Case{"the level without shadows", 0, LightShadows::Hard},
                          Case{"a light that casts none", 2, LightShadows::None}}) {
        SCOPED_TRACE(c.what);
        QualitySettings::setQualityLevel(c.level);
        light.shadows = c.shadows;
        const Frame f = draw();
        EXPECT_FALSE(renderer->stats().shadows);
        EXPECT_NEAR(groundAt(f, 2.0f, 0.0f), groundAt(f, -4.0f, 0.0f), 3.0f);
    }
    // Back on, soft this time.
    QualitySettings::setQualityLevel(3);
    light.shadows = LightShadows::Soft;
    const Frame soft = draw();
    EXPECT_GT(groundAt(soft, -4.0f, 0.0f), groundAt(soft, 2.0f, 0.0f) + 40.0f);
}

TEST_F(RenderWorldTest, APointLightsIntensityBrightensWhatItReaches) {
    topDownCamera();
    shape("plane", {0, 0, 0}, {4, 1, 4});
    // A weak sun leaves room above it: a pixel already close to 255 could not show the lamp's
    // added light.
    sun(LightShadows::None).intensity = 0.2f;
    GameObject& lamp = engine.createObject("Lamp");
    lamp.transform().setPosition({-4, 1.5f, 0});
    Light& bulb = lamp.addComponent<Light>();
    bulb.type = LightType::Point;
    bulb.range = 5.0f;
    bulb.color = {1.0f, 0.9f, 0.7f, 1.0f};

    std::vector<float> near, far;
    // The first pass, with the lamp at zero, gives the brightness from the sun alone that the next
    // is measured against.
    for (float intensity : {0.0f, 0.25f, 0.6f}) {
        bulb.intensity = intensity;
        const Frame f = draw();
        near.push_back(groundAt(f, -4.0f, 0.0f));
        far.push_back(groundAt(f, 5.0f, 0.0f));  // 9 m away: beyond its range
    }
    EXPECT_GT(near[1], near[0] + 20.0f);
    EXPECT_GT(near[2], near[1] + 20.0f);
    EXPECT_NEAR(far[0], far[2], 1.0f);
}

// Six lamps, each over a box of one mesh, and one box no lamp reaches: every lamp lights its own box,
// though the boxes are drawn as one kind and a draw may take only four lights at "High".
// A lamp 4 m over the ground shining straight down, as a point and as a spot with a 40 degree
// cone (about 1.5 m across on the ground): both light the ground below it, only the point lights
// the ground 3 m to the side; the ground beyond the reach of both stays as the sun leaves it.
TEST_F(RenderWorldTest, ASpotLightsOnlyInsideItsConeAndAPointAllRound) {
    topDownCamera();
    shape("plane", {0, 0, 0}, {4, 1, 4});
    sun(LightShadows::None).intensity = 0.2f;
    GameObject& lamp = engine.createObject("Lamp");
    lamp.transform().setPosition({0, 4, 0});
    lamp.transform().setEulerAngles({90, 0, 0});  // looking down
    Light& bulb = lamp.addComponent<Light>();
    bulb.range = 8.0f;
    bulb.spotAngle = 40.0f;
    bulb.intensity = 0.0f;
    const Frame dark = draw();
    struct Case {
        LightType type;
        bool lightsTheSide;
    };
    for (const Case c : {Case{LightType::Point, true}, Case{LightType::Spot, false}}) {
        bulb.type = c.type;
        bulb.intensity = 1.0f;
        const Frame f = draw();
        const char* what = c.type == LightType::Spot ? "spot" : "point";
        EXPECT_GT(groundAt(f, 0, 0), groundAt(dark, 0, 0) + 30.0f) << what << ", below it";
        if (c.lightsTheSide) EXPECT_GT(groundAt(f, 3, 0), groundAt(dark, 3, 0) + 20.0f) << what << ", 3 m to the side";
        else EXPECT_NEAR(groundAt(f, 3, 0), groundAt(dark, 3, 0), 2.0f) << what << ", 3 m to the side";
        EXPECT_NEAR(groundAt(f, 19, 0), groundAt(dark, 19, 0), 1.0f) << what << ", beyond its reach";
    }
}

TEST_F(RenderWorldTest, EveryLampLightsTheBoxItReachesHoweverManyLampsShareTheView) {
    topDownCamera();
    sun(LightShadows::None).intensity = 0.2f;
    QualitySettings::setQualityLevel(2);
    ASSERT_EQ(QualitySettings::current().pixelLights, 4);
    const float xs[] = {-15, -9, -3, 3, 9, 15};
    for (float x : xs) {
        shape("cube", {x, 0.5f, 0}, {2, 1, 2});
        GameObject& lamp = engine.createObject("Lamp");
        lamp.transform().setPosition({x, 2.5f, 0});
        Light& bulb = lamp.addComponent<Light>();
        bulb.type = LightType::Point;
        bulb.range = 2.5f;
        bulb.intensity = 1.0f;
    }
    shape("cube", {0, 0.5f, 6}, {2, 1, 2});
    const Frame f = draw();
    // The boxes' tops stand 1 m up, 19 m from the camera: they show a little farther out.
    auto top = [&](float x, float z) { return groundAt(f, x * 20.0f / 19.0f, z * 20.0f / 19.0f); };
    const float dark = top(0, 6);
    for (float x : xs) EXPECT_GT(top(x, 0), dark + 30.0f) << "the box under the lamp at x = " << x;
    EXPECT_LE(renderer->stats().drawCalls, 3) << "lit boxes share draws four lamps at a time, the unlit one has its own";
}

// A long slab (a road) has lamps near enough to its middle that they would touch its bounds but
// not its surface: the one lamp at its end that does reach it, farther from the eye than those,
// still lights it.
TEST_F(RenderWorldTest, ALampThatReachesALongSlabLightsItPastNearerLampsThatDoNot) {
    topDownCamera();
    sun(LightShadows::None).intensity = 0.2f;
    QualitySettings::setQualityLevel(2);
    ASSERT_EQ(QualitySettings::current().pixelLights, 4);
    shape("cube", {0, 0.05f, 0}, {40, 0.1f, 4});  // x -20..20, z -2..2
    auto lamp = [&](Vec3 at, float range) -> Light& {
        GameObject& o = engine.createObject("Lamp");
        o.transform().setPosition(at);
        Light& l = o.addComponent<Light>();
        l.type = LightType::Point;
        l.range = range;
        l.intensity = 1.0f;
        return l;
    };
    for (float x : {-6.0f, 6.0f})
        for (float z : {-9.0f, 9.0f}) lamp({x, 1, z}, 5.0f);  // 7 m from the slab, 22 m from the eye
    Light& end = lamp({15, 1, 0}, 5.0f);                       // over the slab, 24 m from the eye
    end.intensity = 0.0f;
    const float unlit = groundAt(draw(), 15, 0);
    end.intensity = 2.0f;
    const float lit = groundAt(draw(), 15, 0);
    EXPECT_GT(lit, unlit + 30.0f);
}

TEST_F(RenderWorldTest, ManyBoxesAreOneInstancedDrawAndThoseOutOfViewAreLeftOut) {
    topDownCamera();
    sun(LightShadows::None);
    // Gives 11 * 7 = 77 boxes, out to x = 10 and z = 6, well inside the 20.5 by 11.5 m the camera
    // sees to each side.
    for (int x = -5; x <= 5; ++x)
        for (int z = -3; z <= 3; ++z) shape("cube", {x * 2.0f, 0.5f, z * 2.0f}).color = {0.8f, 0.3f, 0.2f, 1};
    shape("cube", {400, 0, 0});    // far off to the side
    // A different mesh from the boxes, so failing to cull it would also show up as a second draw
    // call.
    shape("sphere", {0, 0, -60});  // behind the picture's lower edge
    const Frame f = draw();
    const Renderer::Stats& s = renderer->stats();
    EXPECT_EQ(s.visible, 77);
    EXPECT_EQ(s.culled, 2);
    EXPECT_EQ(s.drawCalls, 1) << "one instanced call for every box (the sky is not drawn under a solid colour)";
    // The boxes are there, tinted.
    const auto p = pixelOf(0.0f, 0.0f);
    // Reads the channels directly, because Frame::at() averages them and the tint would be lost.
    const unsigned char* px = &f.rgba[static_cast<std::size_t>(((Height - 1 - p[1]) * Width + p[0]) * 4)];
    EXPECT_GT(px[0], px[2] + 30);
}

// A street-level view at a wall: what stands wholly behind it is left out of the picture, what
// shows past its end is drawn.
TEST_F(RenderWorldTest, WhatAWallHidesIsLeftOutAndWhatShowsPastItIsDrawn) {
    GameObject& eye = engine.createObject("Camera");
    eye.tag = "MainCamera";
    eye.transform().setPosition({0, 2, 0});
    eye.addComponent<Camera>().clearFlags = CameraClearFlags::SolidColor;
    sun(LightShadows::None);
    shape("cube", {0, 2, 10}, {10, 4, 0.5f}).color = {0.5f, 0.5f, 0.5f, 1};
    shape("sphere", {0, 2, 20}).color = {1, 0, 0, 1};   // behind the wall's middle
    shape("sphere", {14, 2, 20}).color = {0, 1, 0, 1};  // seen past the wall's right end
    const Frame f = draw();
    const Renderer::Stats& s = renderer->stats();
    EXPECT_EQ(s.occluded, 1);
    EXPECT_EQ(s.visible, 2) << "the wall and the sphere past its end";
    // The green sphere, 0.7 of the way from the middle to the picture's right edge at 60 degrees
    // of view height, and the wall where the red one stands behind it.
    const float halfWidth = std::tan(glm::radians(30.0f)) * Width / Height;
    const int x = static_cast<int>(Width / 2.0f * (1.0f + 0.7f / halfWidth));
    const unsigned char* green = &f.rgba[static_cast<std::size_t>(((Height - 1 - Height / 2) * Width + x) * 4)];
    EXPECT_GT(green[1], green[0] + 30);
    const unsigned char* wall = &f.rgba[static_cast<std::size_t>(((Height - 1 - Height / 2) * Width + Width / 2) * 4)];
    EXPECT_LT(std::abs(wall[0] - wall[1]), 10) << "grey wall, not red";
}

// Under the sun's shadows the view's depth is drawn first and each pixel then shaded once: the
// picture must meet those depths exactly, or the background would show through the nearest wall.
TEST_F(RenderWorldTest, TheDepthDrawnFirstLeavesNoHolesInThePicture) {
    GameObject& eye = engine.createObject("Camera");
    eye.tag = "MainCamera";
    eye.transform().setPosition({0, 2, 0});
    Camera& camera = eye.addComponent<Camera>();
    camera.clearFlags = CameraClearFlags::SolidColor;
    camera.backgroundColor = {1, 0, 1, 1};
    Light& light = sun(LightShadows::Soft);
    shape("cube", {0, 2, 6}, {6, 3, 1}).color = {0.2f, 0.8f, 0.3f, 1};   // its face 5.5 m ahead
    shape("cube", {1, 2, 4}, {1, 1, 1}).color = {0.8f, 0.8f, 0.8f, 1};   // a smaller box before it
    struct Case {
        LightShadows shadows;
        bool depthFirst;
    };
    for (const Case c : {Case{LightShadows::Soft, true}, Case{LightShadows::None, false}}) {
        light.shadows = c.shadows;
        const Frame f = draw();
        EXPECT_EQ(renderer->stats().prepassTriangles > 0, c.depthFirst);
        // The wall covers the middle of the picture, from about 48 to 132 down and 75 to 245 across.
        int holes = 0;
        for (int y = 60; y < 120; ++y)
            for (int x = 90; x < 230; ++x) {
                const unsigned char* p = &f.rgba[static_cast<std::size_t>(((Height - 1 - y) * Width + x) * 4)];
                if (p[0] > 200 && p[1] < 60 && p[2] > 200) ++holes;
            }
        EXPECT_EQ(holes, 0) << (c.depthFirst ? "with" : "without") << " the depth drawn first";
    }
}

// What the renderer draws and lights by comes from the drawn engine's live lists: not another
// engine's objects, not a disabled renderer or light, not anything on an inactive object.
TEST_F(RenderWorldTest, OnlyTheDrawnEnginesEnabledRenderersAndLightsTakePart) {
    topDownCamera();
    MeshRenderer& box = shape("cube", {0, 0.5f, 0}, {4, 1, 4});
    const float unlitBox = groundAt(draw(), 0.0f, 0.0f);  // no sun: the ambient light alone
    {
        Engine other;
        GameObject& cam = other.createObject("Camera");
        cam.tag = "MainCamera";
        cam.addComponent<Camera>();
        for (int i = 0; i < 5; ++i) {
            GameObject& o = other.createObject("Box");
            o.addComponent<MeshRenderer>().mesh = "cube";
        }
        GameObject& theirSun = other.createObject("Sun");
        theirSun.transform().setEulerAngles({90, 0, 0});
        Light& l = theirSun.addComponent<Light>();
        l.type = LightType::Directional;
        l.intensity = 3.0f;
        const Frame f = draw();
        EXPECT_EQ(renderer->stats().visible, 1) << "another engine's boxes were drawn";
        EXPECT_NEAR(groundAt(f, 0.0f, 0.0f), unlitBox, 1.0f) << "another engine's sun lit this one";
    }
    Light& ours = sun(LightShadows::None);
    const float litBox = groundAt(draw(), 0.0f, 0.0f);
    EXPECT_GT(litBox, unlitBox + 20.0f);
    ours.setEnabled(false);
    EXPECT_NEAR(groundAt(draw(), 0.0f, 0.0f), unlitBox, 1.0f) << "a disabled light still lit the box";
    ours.setEnabled(true);
    EXPECT_NEAR(groundAt(draw(), 0.0f, 0.0f), litBox, 1.0f);

    box.setEnabled(false);
    draw();
    EXPECT_EQ(renderer->stats().visible, 0);
    box.setEnabled(true);
    draw();
    EXPECT_EQ(renderer->stats().visible, 1);
    box.gameObject().setActive(false);
    draw();
    EXPECT_EQ(renderer->stats().visible, 0);
}

TEST_F(RenderWorldTest, AnAnimatedModelsPoseChangesWithABoolParameter) {
    const std::string content = Models::contentDir();
    Models::setContentDir(TOWNGUARD_TEST_FIXTURES);
    // The models and controllers already loaded are dropped along with the change of directory, so
    // that both are read anew from the fixtures.
    Models::clear();
    AnimatorController::clearCache();
    engine.add<AnimationSystem>();
    // Seen from 6 m in front: the 2 m bar stands at the picture's centre line.
    GameObject& cam = engine.createObject("Camera");
    cam.transform().setPosition({0, 1, -6});
    Camera& camera = cam.addComponent<Camera>();
    camera.clearFlags = CameraClearFlags::SolidColor;
    camera.backgroundColor = Color::black();
    sun(LightShadows::None);
    GameObject& arm = engine.createObject("Arm");
    arm.addComponent<MeshRenderer>().mesh = "two_bone";
    Animator& animator = arm.addComponent<Animator>();
    animator.controller = "Arm";
    // Where a point of the plane z = 0 shows.
    auto pixel = [](float x, float y) {
        // The same projection as pixelOf(), for a camera 6 m away and 1 m up: half the height is 6
        // * tan(30), about 3.46 m. The point (0.7, 1) lands at pixel (178, 90), and (0, 1.7) at
        // (160, 71).
        const float half = 6.0f * std::tan(glm::radians(30.0f)), aspect = static_cast<float>(Width) / Height;
        return std::array<int, 2>{static_cast<int>(Width / 2.0f + x / (half * aspect) * Width / 2.0f),
                                  static_cast<int>(Height / 2.0f - (y - 1.0f) / half * Height / 2.0f)};
    };
    auto covered = [&](const Frame& f, float x, float y) {
        const auto p = pixel(x, y);
        // The corner pixel (5, 5) stands for the background, so the check does not depend on how
        // brightly the bar is lit.
        return std::abs(f.at(p[0], p[1]) - f.at(5, 5)) > 10.0f;  // not the background
    };
    Frame rest = draw();
    // With the draw above this makes 31 frames, about half a second of game time for the pose to
    // settle before it is judged.
    for (int i = 0; i < 30; ++i) rest = draw();
    EXPECT_TRUE(covered(rest, 0.0f, 1.7f)) << "the upper half stands up";
    EXPECT_FALSE(covered(rest, 0.7f, 1.0f));
    animator.setBool("Bent", true);
    Frame bent = draw();
    for (int i = 0; i < 30; ++i) bent = draw();
    EXPECT_FALSE(covered(bent, 0.0f, 1.7f)) << "bent away";
    EXPECT_TRUE(covered(bent, 0.7f, 1.0f)) << "the upper half lies to the right";
    EXPECT_GT(renderer->stats().deformedVertices, 0);
    // Content directory and caches are shared by the whole process and TearDown() does not restore
    // them. The checks above are EXPECTs, which do not return early; a failing ASSERT would skip
    // these lines and leave the fixtures in force for later tests.
    Models::clear();
    Models::setContentDir(content);
    AnimatorController::clearCache();
}

TEST_F(RenderWorldTest, FartherModelsAreDrawnWithFewerTrianglesAndTheBiasMovesTheSwitch) {
    GameObject& cam = engine.createObject("Camera");
    cam.addComponent<Camera>().clearFlags = CameraClearFlags::SolidColor;
    sun(LightShadows::None);
    // The detailed lamp of the committed models, which has simpler versions beside it.
    MeshRenderer& lamp = shape("props/lamp_ornate", {0, 0, 4});
    ASSERT_TRUE(lamp.model()) << "the detailed lamp of the committed models";
    auto trianglesAt = [&](float z, int level) {
        QualitySettings::setQualityLevel(level);
        lamp.transform().setPosition({0, -1, z});
        draw();
        // Exactly one visible object means that the triangle count belongs to the lamp alone.
        EXPECT_EQ(renderer->stats().visible, 1) << "at " << z << " m";
        return renderer->stats().triangles;
    };
    // The three are initialised from left to right, and each call moves the lamp and draws before
    // it returns its count.
    const int nearby = trianglesAt(4.0f, 2), middle = trianglesAt(12.0f, 2), far = trianglesAt(90.0f, 2);
    // Each step must save over a quarter: with 1000 triangles nearby, the middle distance must
    // stay below 750.
    EXPECT_LT(middle, nearby * 3 / 4);
    EXPECT_LT(far, middle * 3 / 4);
    EXPECT_GT(far, 0);
    EXPECT_GT(trianglesAt(12.0f, 3), middle) << "Ultra keeps more detail at the same distance";
}

// A person of the committed models, walking: simpler with every step away (by the size he stands,
// not by the room his frames take, which lying dead adds to), and his shadow from his simplest outline.
TEST_F(RenderWorldTest, AFigureIsDrawnSimplerWithDistanceAndCastsItsSimplestOutline) {
    engine.add<AnimationSystem>();
    GameObject& cam = engine.createObject("Camera");
    cam.addComponent<Camera>().clearFlags = CameraClearFlags::SolidColor;
    Light& light = sun(LightShadows::None);
    QualitySettings::setQualityLevel(2);
    GameObject& man = engine.createObject("Soldier");
    MeshRenderer& body = man.addComponent<MeshRenderer>();
    body.mesh = "people/soldier";
    ASSERT_TRUE(body.model()) << "the soldier of the committed models";
    man.addComponent<Animator>().controller = "Soldier";
    auto trianglesAt = [&](float z, LightShadows shadows) {
        light.shadows = shadows;
        man.transform().setPosition({0, -1, z});
        draw();
        EXPECT_GT(renderer->stats().deformedVertices, 0) << "he is posed";
        return renderer->stats().triangles;
    };
    const float distances[] = {3, 8, 16, 30};
    std::vector<int> seen;
    for (float z : distances) seen.push_back(trianglesAt(z, LightShadows::None));
    for (std::size_t i = 1; i < seen.size(); ++i)
        EXPECT_LT(seen[i], seen[i - 1]) << "at " << distances[i] << " m against " << distances[i - 1] << " m";
    const int shadow = trianglesAt(3.0f, LightShadows::Hard) - seen[0];
    EXPECT_GT(shadow, 0);
    EXPECT_LE(shadow, seen.back()) << "the shadow is drawn from the simplest version";
}

TEST_F(RenderWorldTest, ACutOutMaterialShowsWhatIsBehindItsClearPartInPictureAndShadow) {
    const std::string content = Models::contentDir();
    Models::setContentDir(TOWNGUARD_TEST_FIXTURES);
    Models::clear();
    topDownCamera();
    shape("plane", {0, 0, 0}, {4, 1, 4}).color = {0.8f, 0.8f, 0.8f, 1};
    shape("cutout_quad", {0, 3, 0}, {2, 1, 2});  // 4 m square: solid for x < 0, cut away for x > 0
    // The sun straight down (a touch off, so the light has a direction): shadows fall below.
    GameObject& s = engine.createObject("Sun");
    // The up vector is +Z here, unlike in sun(): this direction is almost parallel to Y, which
    // would leave the rotation about it poorly defined.
    s.transform().setRotation(lookRotation(glm::normalize(Vec3(0.01f, -1, 0)), Vec3(0, 0, 1)));
    Light& light = s.addComponent<Light>();
    light.shadows = LightShadows::Hard;
    const Frame f = draw();
    // pixelOf() is meant for the ground, and the quad hangs 3 m above it. The line of sight
    // crosses it at 17/20 of the offset, x = -0.85 and 0.85, which is still inside the intended
    // halves.
    const auto solid = pixelOf(-1.0f, 0.5f), clear = pixelOf(1.0f, 0.5f);
    const unsigned char* g = &f.rgba[static_cast<std::size_t>(((Height - 1 - solid[1]) * Width + solid[0]) * 4)];
    EXPECT_GT(g[1], g[0] + 60) << "the solid half is the texture's green";
    // Through the cut-out half: the ground, as lit as open ground, so the shadow map let the sun
    // through there too.
    EXPECT_NEAR(f.at(clear[0], clear[1]), groundAt(f, 6.0f, 0.5f), 3.0f) << "the cut-out half shows the lit ground";
    Models::clear();
    Models::setContentDir(content);
}

TEST_F(RenderWorldTest, EveryQualityLevelDrawsTheSameSceneWithoutFaults) {
    topDownCamera();
    shape("plane", {0, 0, 0}, {4, 1, 4});
    shape("cube", {0, 1, 0}, {2, 2, 2}).color = {0.9f, 0.2f, 0.2f, 1};
    sun(LightShadows::Soft);
    LogCapture log;
    for (int level = 0; level < QualitySettings::count(); ++level) {
        SCOPED_TRACE(QualitySettings::level(level).name);
        QualitySettings::setQualityLevel(level);  // resolution scale and anti-aliasing go through a target
        const Frame f = draw();
        EXPECT_GT(groundAt(f, -4.0f, 0.0f), 100.0f) << "lit ground";
        // The camera looks straight down on the origin, so this pixel shows the top of the box.
        const auto box = pixelOf(0.0f, 0.0f);
        const unsigned char* px = &f.rgba[static_cast<std::size_t>(((Height - 1 - box[1]) * Width + box[0]) * 4)];
        EXPECT_GT(px[0], px[1] + 60) << "the red box on top";
    }
    // The capture spans the whole loop, so a warning or error at one level fails the test even if
    // its picture passed.
    EXPECT_TRUE(log.messages(LogLevel::Error).empty()) << log.messages(LogLevel::Error).front();
    EXPECT_TRUE(log.messages(LogLevel::Warn).empty()) << log.messages(LogLevel::Warn).front();
}

TEST_F(RenderWorldTest, ASceneWithoutACameraDrawsNoWorld) {
    shape("cube", {0, 0, 5});
    engine.frame(1.0 / 60);
    // Calls the renderer directly, because the draw() helper expects success.
    EXPECT_FALSE(renderer->draw(engine, {static_cast<float>(Width), static_cast<float>(Height)}));
}

}  // namespace
