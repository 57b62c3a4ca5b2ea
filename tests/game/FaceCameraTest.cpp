// A health bar over a head faces the view in every frame that is drawn, however the character
// and the camera turn; where nothing draws the frames (a headless run, a bench) it is left as
// it is, and it turns again as soon as something draws.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/RenderComponents.h"
#include "game/characters/FaceCamera.h"
#include "support/GameRun.h"

using namespace tg;
using namespace tg::game;

namespace {

// Stands in for the window's drawing: all the engine asks of it is that it draws every frame.
struct Picture : EngineSystem {
    PhaseSet phases() const override { return Phase::Draw; }
    bool drawsFrames() const override { return true; }
};

struct Bar {
    Engine engine;
    GameObject& camera = engine.createObject("Camera");
    GameObject& character = engine.createObject("Thug");
    GameObject& bar = engine.createObject("HealthBar", &character);
    Bar() {
        tgtest::registerAll();
        camera.tag = "MainCamera";
        camera.addComponent<Camera>();
        bar.addComponent<FaceCamera>();
        engine.frame(1.0 / 60);
    }
    void turn(float cameraYaw, float cameraPitch, float characterYaw) {
        camera.transform().setRotation(eulerToQuat(Vec3(cameraPitch, cameraYaw, 0.0f)));
        character.transform().setRotation(angleAxis(characterYaw, Vec3(0, 1, 0)));
        engine.frame(1.0 / 60);
    }
};

// The way the view looks, flat on the ground.
Vec3 flatForward(const Transform& t) { return glm::normalize(Vec3(t.forward().x, 0.0f, t.forward().z)); }

TEST(FaceCamera, AHealthBarFacesTheViewInEveryDrawnFrame) {
    const struct {
        float cameraYaw, cameraPitch, characterYaw;
    } cases[] = {{0, 0, 0}, {90, 10, 0}, {0, 30, 135}, {-170, 45, 60}, {250, -20, -90}};
    Bar b;
    b.engine.add<Picture>();
    ASSERT_TRUE(b.engine.drawsFrames());
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "camera " << c.cameraYaw << "/" << c.cameraPitch << ", character "
                                          << c.characterYaw);
        b.turn(c.cameraYaw, c.cameraPitch, c.characterYaw);
        const Vec3 faces = b.bar.transform().forward();
        EXPECT_NEAR(glm::dot(faces, flatForward(b.camera.transform())), 1.0f, 1e-4f);
        EXPECT_NEAR(faces.y, 0.0f, 1e-4f) << "upright";
    }
}

TEST(FaceCamera, WhereNothingDrawsTheBarIsLeftUntilSomethingDraws) {
    Bar b;
    EXPECT_FALSE(b.engine.drawsFrames());
    const Quat before = b.bar.transform().localRotation();
    b.turn(120, 20, 30);
    EXPECT_EQ(b.bar.transform().localRotation(), before);
    b.engine.add<Picture>();
    b.turn(120, 20, 30);
    EXPECT_NEAR(glm::dot(b.bar.transform().forward(), flatForward(b.camera.transform())), 1.0f, 1e-4f);
    // Taken out again: the bar keeps the last way it was turned, while the character turns on.
    b.engine.remove<Picture>();
    EXPECT_FALSE(b.engine.drawsFrames());
    const Quat turned = b.bar.transform().localRotation();
    b.turn(200, 20, 80);
    EXPECT_EQ(b.bar.transform().localRotation(), turned);
}

}  // namespace
