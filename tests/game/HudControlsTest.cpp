// The heads-up controls in a mission: the cursor hidden and locked while the level is played and
// back over the briefing and every panel; the on-screen control set clear until a finger works it.
#include <gtest/gtest.h>

#include "engine/input/Cursor.h"
#include "engine/ui/Image.h"
#include "engine/ui/OnScreenControls.h"
#include "game/characters/HudControls.h"
#include "game/mission/ObjectiveHandler.h"
#include "game/screens/UIManager.h"
#include "support/GameRun.h"

using namespace tg;
using namespace tg::game;
using tgtest::MissionScene;

namespace {

TEST(HudControls, TheCursorGoesDuringPlayAndComesBackOverTheBriefingAndThePanels) {
    MissionScene m("Mission1", {{"Level", 0}});
    UIManager& ui = m.the<UIManager>();
    m.frames(2);
    EXPECT_TRUE(Cursor::visible()) << "over the briefing";
    EXPECT_FALSE(Cursor::locked());
    ui.SkipTutorial();
    m.frames(2);
    EXPECT_FALSE(Cursor::visible());
    EXPECT_TRUE(Cursor::locked());
    ui.pauseFunction();
    m.frames(2);
    EXPECT_TRUE(Cursor::visible()) << "over the pause panel";
    EXPECT_FALSE(Cursor::locked());
    ui.ResumeFun();
    m.seconds(1.1);
    EXPECT_FALSE(Cursor::visible());
    ui.FailedFunction();
    m.frames(2);
    EXPECT_TRUE(Cursor::visible()) << "over the failed panel";
}

TEST(HudControls, TheTouchControlsShowOnceAFingerWorksThem) {
    MissionScene m("Mission1", {{"Level", 0}});
    m.frames(1);
    m.the<UIManager>().SkipTutorial();
    m.frames(2);
    HudControls& hud = m.the<HudControls>();
    GameObject& fire = m.object("Canvas/HUD/Controls/TouchControls/Button F");
    EXPECT_FALSE(hud.touchShown());
    EXPECT_EQ(fire.getComponent<Image>()->color.a, 0.0f);
    // A finger on the fire button, at its place on the 1280x720 screen.
    m.input.queue(TouchEvent{0, TouchPhase::Down, Vec2(1140, 570)});
    m.frames(2);
    m.input.queue(TouchEvent{0, TouchPhase::Up, Vec2(1140, 570)});
    m.frames(1);
    EXPECT_TRUE(hud.touchShown());
    EXPECT_GT(fire.getComponent<Image>()->color.a, 0.0f);
}

}  // namespace
