// Drawing allocates nothing once warm: the renderer's CPU half (culling, detail levels, lights,
// deforming animated meshes, ordering) and the animators' step, frame after frame, with memory
// requests counted by a replacement of the global allocation functions (counting only while a
// test asks for it).
#include <gtest/gtest.h>

#include <SDL.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/app/QualitySettings.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/render/Models.h"
#include "engine/render/RenderComponents.h"
#include "engine/render/Renderer.h"
#include "support/GameRun.h"

namespace {
std::atomic<bool> counting{false};
std::atomic<long> allocations{0};
}  // namespace

// Kept out of line: inlined, GCC pairs the free() below with the new-expression it sees and warns.
[[gnu::noinline]] void* operator new(std::size_t size) {
    if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
[[gnu::noinline]] void* operator new[](std::size_t size) { return operator new(size); }
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

using namespace tg;

namespace {

TEST(RenderAllocation, AWarmFrameOfPreparingAndAnimatingAllocatesNothing) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_Window* window = SDL_CreateWindow("RenderAllocation", 0, 0, 320, 180, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    ASSERT_TRUE(window) << SDL_GetError();
    SDL_GLContext context = SDL_GL_CreateContext(window);
    ASSERT_TRUE(context) << SDL_GetError();
    tgtest::registerAll();
    Log::setConsole(false);
    QualitySettings::reset();
    const std::string content = Models::contentDir();
    Models::setContentDir(TOWNGUARD_TEST_FIXTURES);
    Models::clear();
    AnimatorController::clearCache();
    {
        Engine engine;
        GameObject& cam = engine.createObject("Camera");
        cam.transform().setPosition({0, 3, -12});
        cam.addComponent<Camera>();
        GameObject& sun = engine.createObject("Sun");
        sun.transform().setEulerAngles({50, -30, 0});
        sun.addComponent<Light>().shadows = LightShadows::Soft;
        GameObject& lamp = engine.createObject("Lamp");
        lamp.transform().setPosition({2, 2, 0});
        lamp.addComponent<Light>().type = LightType::Point;
        for (int i = 0; i < 30; ++i) {
            GameObject& o = engine.createObject("Box");
            o.transform().setPosition({(i % 6) * 2.0f - 5.0f, 0.5f, (i / 6) * 3.0f});
            o.addComponent<MeshRenderer>().mesh = i % 3 ? "cube" : "textured_box";
        }
        std::vector<Animator*> animators;
        for (int i = 0; i < 5; ++i) {
            GameObject& o = engine.createObject("Arm");
            o.transform().setPosition({i * 1.5f - 3.0f, 0, -3});
            o.addComponent<MeshRenderer>().mesh = i % 2 ? "two_bone" : "morph_quad";
            Animator& a = o.addComponent<Animator>();
            a.controller = "Arm";
            animators.push_back(&a);
        }
        Renderer renderer;
        ASSERT_TRUE(renderer.ok()) << renderer.error();
        engine.frame(1.0 / 60);
        for (int i = 0; i < 10; ++i) {  // warm: buffers grown, shaders and textures made
            for (Animator* a : animators) a->step(1.0f / 60.0f);
            ASSERT_TRUE(renderer.draw(engine, {320, 180}));
        }
        animators[1]->setBool("Bent", true);  // a cross-fade under way while counting
        // The counter counts: one string too long to keep inside itself is one allocation.
        allocations = 0;
        counting = true;
        std::string probe(200, 'x');
        counting = false;
        ASSERT_EQ(allocations.load(), 1) << probe.size();
        allocations = 0;
        counting = true;
        for (int i = 0; i < 20; ++i) {
            for (Animator* a : animators) a->step(1.0f / 60.0f);
            renderer.prepare(engine, {320, 180});
        }
        counting = false;
        EXPECT_EQ(allocations.load(), 0);
        EXPECT_GT(renderer.stats().deformedVertices, 0);
        EXPECT_TRUE(animators[1]->inTransition() || animators[1]->currentState() == "Bend");
    }
    Models::clear();
    Models::setContentDir(content);
    AnimatorController::clearCache();
    Log::setConsole(true);
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace
