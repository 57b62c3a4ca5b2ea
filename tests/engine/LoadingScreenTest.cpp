// Changing scenes behind the loading overlay: its bar follows the background load, it survives
// the change and goes once the new scene is up.
#include <gtest/gtest.h>

#include "engine/app/EngineComponents.h"
#include "engine/app/LoadingScreen.h"
#include "engine/core/Log.h"
#include "engine/ui/UiSystem.h"
#include "support/Recorder.h"

using namespace tg;

namespace {

TEST(LoadingScreen, TheBarFollowsTheLoadAndTheOverlayGoesWithTheOldScene) {
    Log::setConsole(false);
    registerEngineComponents();
    componentTypeOf<tgtest::Recorder>();
    std::vector<std::string> errors;
    BuildList build = BuildList::read(std::string(TOWNGUARD_TEST_FIXTURES) + "/build.json", errors);
    ASSERT_TRUE(errors.empty());
    Engine engine;
    engine.add<UiSystem>();
    SceneManager& scenes = engine.add<SceneManager>(build);
    ASSERT_TRUE(scenes.loadScene("Empty"));
    engine.frame(1.0 / 60);

    ASSERT_TRUE(LoadingScreen::show("Yard"));
    auto* screen = engine.findObjectOfType<LoadingScreen>();
    ASSERT_TRUE(screen);
    // The reference turns false once its object is destroyed, so the test can ask after the
    // overlay without touching freed memory.
    Ref<GameObject> overlay = screen->gameObject().ref();
    std::vector<float> fills;
    std::vector<std::string> labels;
    for (int i = 0; i < 4 && overlay; ++i) {
        engine.frame(1.0 / 60);
        // `screen` is a plain pointer and dangles once the overlay is gone, so this check must
        // come between the frame and the reads below.
        if (!overlay) break;
        fills.push_back(screen->Bar->fillFraction);
        labels.push_back(screen->Label->text);
    }
    // One sample per frame: the bar waits at 0.9 for two frames and is full on the fourth, with
    // "Yard" already active. The overlay is still up then and goes in the fifth.
    EXPECT_EQ(fills, (std::vector<float>{0.5f, 0.9f, 0.9f, 1.0f}));
    EXPECT_EQ(labels.back(), "Loading... 100%");
    EXPECT_EQ(scenes.activeName(), "Yard");
    engine.frame(1.0 / 60);
    EXPECT_FALSE(overlay);

    // A refused request must leave no overlay behind.
    LogCapture log;
    EXPECT_FALSE(LoadingScreen::show("Nowhere"));
    EXPECT_FALSE(engine.findObjectOfType<LoadingScreen>());
    Log::setConsole(true);
}

}  // namespace
