// The panels of a level played from the keyboard: over the pause and result panels the arrows
// move a focus frame over their buttons and Return presses the framed one, while in play the
// arrows are the soldier's and no frame shows over the heads-up buttons.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/ui/UiNavigator.h"
#include "game/screens/UIManager.h"
#include "support/GameRun.h"

using namespace tg;
using namespace tg::game;
using tgtest::MissionScene;

namespace {

void press(MissionScene& m, KeyCode key) {
    m.input.queueKey(key, true);
    m.frames(1);
    m.input.queueKey(key, false);
    m.frames(1);
}

TEST(MissionKeys, ArrowsAndReturnPressThePanelsButtons) {
    enum class Panel { Pause, Failed };
    struct Case {
        const char* name;
        Panel panel;
        std::vector<KeyCode> keys;  // Return last
        const char* framed;         // the button framed before Return
        const char* scene;          // the scene in play two seconds after Return
        bool pausedAfter;
    };
    const Case cases[] = {
        {"pause, Resume", Panel::Pause, {KeyCode::Down, KeyCode::Return}, "Canvas/PausePanel/Resume", "Mission1", false},
        {"pause, Menu", Panel::Pause, {KeyCode::Down, KeyCode::Right, KeyCode::Right, KeyCode::Return},
         "Canvas/PausePanel/Menu", "MainMenu", false},
        {"pause, past Menu stays on Menu", Panel::Pause,
         {KeyCode::Down, KeyCode::Right, KeyCode::Right, KeyCode::Right, KeyCode::Return}, "Canvas/PausePanel/Menu",
         "MainMenu", false},
        {"failed, Menu", Panel::Failed, {KeyCode::Up, KeyCode::Right, KeyCode::Return}, "Canvas/FailedPanel/Menu",
         "MainMenu", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MissionScene m("Mission1");
        UIManager& ui = m.the<UIManager>();
        UiNavigator& nav = m.the<UiNavigator>();
        m.frames(2);
        ui.SkipTutorial();
        m.frames(2);
        if (c.panel == Panel::Pause) press(m, KeyCode::Escape);
        else ui.FailedFunction();
        m.frames(2);
        ASSERT_TRUE(m.active(c.panel == Panel::Pause ? "Canvas/PausePanel" : "Canvas/FailedPanel"));
        for (std::size_t i = 0; i + 1 < c.keys.size(); ++i) press(m, c.keys[i]);
        ASSERT_NE(nav.focused(), nullptr);
        EXPECT_EQ(nav.focused()->gameObject().path(), c.framed);
        EXPECT_TRUE(m.active("Canvas/Focus")) << "the frame shows where the focus is";
        press(m, c.keys.back());
        m.seconds(2.0);
        EXPECT_EQ(m.scenes->activeName(), c.scene);
        if (std::string(c.scene) == "Mission1") {
            EXPECT_FALSE(m.active("Canvas/PausePanel"));
            EXPECT_EQ(Time::timeScale() < 0.5f, c.pausedAfter) << "time scale " << Time::timeScale();
        }
    }
}

// In play the arrows walk the soldier: no frame comes over the heads-up buttons, and Return then
// presses none of them; the next pause starts afresh on its first button.
TEST(MissionKeys, InPlayTheArrowsAreTheSoldiersAndNoFrameShows) {
    MissionScene m("Mission1");
    UIManager& ui = m.the<UIManager>();
    UiNavigator& nav = m.the<UiNavigator>();
    m.frames(2);
    ui.SkipTutorial();
    m.frames(2);
    for (KeyCode key : {KeyCode::Up, KeyCode::Right, KeyCode::Down, KeyCode::Left}) press(m, key);
    EXPECT_EQ(nav.focused(), nullptr);
    EXPECT_FALSE(m.active("Canvas/Focus"));
    press(m, KeyCode::Return);
    m.frames(2);
    EXPECT_FALSE(m.active("Canvas/PausePanel")) << "Return in play pressed the pause button";

    // Paused, framed, resumed; paused again, the first arrow finds Resume again.
    press(m, KeyCode::Escape);
    press(m, KeyCode::Down);
    press(m, KeyCode::Right);
    ASSERT_NE(nav.focused(), nullptr);
    EXPECT_EQ(nav.focused()->gameObject().path(), "Canvas/PausePanel/Restart");
    press(m, KeyCode::Escape);
    m.seconds(1.5);
    ASSERT_FALSE(m.active("Canvas/PausePanel"));
    EXPECT_EQ(nav.focused(), nullptr);
    EXPECT_FALSE(m.active("Canvas/Focus"));
    press(m, KeyCode::Escape);
    press(m, KeyCode::Down);
    ASSERT_NE(nav.focused(), nullptr);
    EXPECT_EQ(nav.focused()->gameObject().path(), "Canvas/PausePanel/Resume");
}

}  // namespace

// The briefing's Skip from the keyboard or a pad: Return or the pad's A starts the fight where a
// click on Skip would, and nowhere else (the navigator leaves the briefing to the soldier's keys).
TEST(MissionKeys, ReturnOrThePadSkipsTheBriefing) {
    enum class When { Briefing, Play };
    struct Case {
        const char* name;
        When when;
        InputEvent down, up;
        bool skipped;  // the briefing went and play began on this press
    };
    const Case cases[] = {
        {"Return over the briefing", When::Briefing, KeyEvent{KeyCode::Return, true}, KeyEvent{KeyCode::Return, false},
         true},
        {"the pad's A over the briefing", When::Briefing, PadButtonEvent{0, PadButton::A, true},
         PadButtonEvent{0, PadButton::A, false}, true},
        {"Space over the briefing", When::Briefing, KeyEvent{KeyCode::Space, true}, KeyEvent{KeyCode::Space, false},
         false},
        {"Return in play", When::Play, KeyEvent{KeyCode::Return, true}, KeyEvent{KeyCode::Return, false}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MissionScene m("Mission1");
        UIManager& ui = m.the<UIManager>();
        m.frames(2);
        if (c.when != When::Briefing) {
            ui.SkipTutorial();
            m.frames(2);
        }
        ASSERT_EQ(m.active("Canvas/Tutorial"), c.when == When::Briefing);
        const bool hudBefore = m.active("Canvas/HUD/Controls");
        m.input.queue(c.down);
        m.frames(1);
        m.input.queue(c.up);
        m.frames(2);
        if (c.when == When::Briefing) {
            EXPECT_EQ(!m.active("Canvas/Tutorial"), c.skipped);
            EXPECT_EQ(m.active("Canvas/HUD/Controls"), c.skipped) << "play begins with its display";
        } else {
            EXPECT_EQ(m.active("Canvas/HUD/Controls"), hudBefore);
            EXPECT_FALSE(m.active("Canvas/PausePanel")) << "Return in play presses no heads-up button";
        }
    }
}
