// The stand-alone result scene, the pulsing button and the number counter.
#include <gtest/gtest.h>

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/ui/Button.h"
#include "game/screens/BubbleFast.h"
#include "game/screens/Numberrotater.h"
#include "support/GameRun.h"

using namespace tg;
using namespace tg::game;
using tgtest::MissionScene;

namespace {

// Loads the game-over scene on chosen stored values and checks what it shows, mutes and writes
// back; the pulse and the number counter are tested after it. GameOverScene stores the outcome
// after loading but before the first frame, so tests see the scene as that frame left it. The
// button test instead plays a scripted GameRun and searches its trace for what each click led to.
// The time scale and the listener volume are static, so a test that slows time sets the scale back
// to 1 at its end.
struct GameOverScene {
    MissionScene m;
    explicit GameOverScene(const std::map<std::string, int>& ints, const std::string& outcome)
        : m("GameOver", ints) {
        m.store->setString("GameOver", outcome);
        m.frames(1);
    }
    bool on(const std::string& path) { return m.object(path).activeSelf(); }
    bool pulsing(const std::string& path) { return m.object(path).getComponent<BubbleFast>()->enabled(); }
    bool clickable(const std::string& path) { return m.object(path).getComponent<Button>()->interactable; }
};

TEST(GameOverScene, ShowsWhatTheStoredKeysSay) {
    struct Case {
        std::string outcome;
        int level;
        bool complete, crash, nextClickable;
        int unlockedAfter;
    } cases[] = {
        {"LevelComplete", 14, true, false, true, 15},   // UnlockedLevel equals Level: it grows
        {"LevelComplete", 15, true, false, false, 15},  // past the last level: next is still
        {"Crash", 3, false, true, true, 14},
        {"", 3, false, false, true, 14},
    };
    for (const Case& c : cases) {
        GameOverScene g({{"Level", c.level}, {"UnlockedLevel", 14}, {"Earning", 250}, {"TotalEarning", 1000}},
                        c.outcome);
        EXPECT_EQ(g.on("Canvas/LevelComplete"), c.complete) << c.outcome;
        EXPECT_EQ(g.on("Canvas/RateUs"), c.complete) << c.outcome;
        EXPECT_EQ(g.on("Canvas/Crash"), c.crash) << c.outcome;
        EXPECT_EQ(g.pulsing("Canvas/Restart"), c.crash) << c.outcome;
        // The state of Next is checked only on a win, when its panel is shown.
        if (c.complete) {
            EXPECT_EQ(g.pulsing("Canvas/Next"), c.nextClickable) << c.level;
            EXPECT_EQ(g.clickable("Canvas/Next"), c.nextClickable) << c.level;
        }
        EXPECT_EQ(g.m.store->getInt("UnlockedLevel", 0), c.complete && c.level == 14 ? 15 : 14) << c.outcome;
        // Every start adds the stored earning, whatever the outcome.
        EXPECT_EQ(g.m.store->getInt("TotalEarning", 0), 1250) << c.outcome;
    }
}

TEST(GameOverScene, SoundAndMusicSettingsMuteIt) {
    // Both settings count as off when they are not 0, so 1 and 2 serve alike.
    GameOverScene g({{"Sound", 1}, {"Music", 2}}, "");
    EXPECT_TRUE(g.m.object("Controller").getComponent<AudioSource>()->mute);
    EXPECT_FLOAT_EQ(AudioListener::volume(), 0.0f);
    // The listener volume is static and was just left at 0, so reading 1 below shows that the
    // scene sets it itself, even with no setting stored.
    GameOverScene quiet({}, "");
    EXPECT_FALSE(quiet.m.object("Controller").getComponent<AudioSource>()->mute);
    EXPECT_FLOAT_EQ(AudioListener::volume(), 1.0f);
}

TEST(GameOverScene, TheBackKeyAndTheButtonsLeaveForTheMainMenu) {
    GameOverScene g({}, "Crash");
    g.m.input.queueKey(KeyCode::Escape, true);
    g.m.frames(2);
    EXPECT_EQ(g.m.scenes->activeName(), "MainMenu");
}

TEST(GameOverScene, ItsButtonsLeadHomeBackIntoPlayAndToTheStorePage) {
    struct Case {
        const char* button;
        const char* record;  // what the run must show after the click
    } cases[] = {
        {"Home", "trace scene MainMenu"},
        {"Next", "trace scene MainMenu"},
        {"Restart", "trace scene Mission1"},  // "Game Play", loaded behind the loading panel
        {"RateUs", "trace url market://details?id=com.townguard.game"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        tgtest::GameRun run;
        run.set("Level", 3);
        run.set("GameOver", std::string("LevelComplete"));  // the rate-us button shows on a win
        // The click falls at half a second, frame 30, and the run goes on to 2 seconds so that a
        // scene loaded behind the panel has time to appear.
        auto r = run.play("GameOver", std::string("at 0.5 click ") + c.button + "\nat 2.0 quit\n");
        ASSERT_EQ(r.status, 0) << r.all();
        // A record at frame 29 or earlier would have come before the click and could not be its
        // result.
        EXPECT_GT(r.frameOf(c.record), 29) << r.all();
        // The rate-us button opens a page and changes no scene, so no loading panel is expected
        // for it.
        if (std::string(c.button) != "RateUs") {
            EXPECT_EQ(r.frameOf("trace active Canvas/Loading 1"), 30) << r.all();
        }
    }
}

TEST(BubbleFast, PulsesInRealTimeAndStopsWhereItStandsWhenDisabled) {
    GameOverScene g({{"Level", 3}}, "LevelComplete");
    GameObject& next = g.m.object("Canvas/Next");
    Time::setTimeScale(0.001f);  // behind a panel: the pulse runs in real time all the same
    // Taken as the full size that the 2 percent pulse is measured against; the checks below are
    // relative to it.
    Vec3 start = next.transform().localScale();
    g.m.seconds(0.2);
    EXPECT_NEAR(next.transform().localScale().x, start.x * 0.98f, 1e-3f);
    g.m.seconds(0.1);  // halfway back up
    // About 0.3 seconds in, the scale has to lie strictly between its low point of 0.98 and full
    // size.
    float between = next.transform().localScale().x;
    EXPECT_GT(between, start.x * 0.98f + 1e-4f);
    EXPECT_LT(between, start.x - 1e-4f);
    next.getComponent<BubbleFast>()->setEnabled(false);
    // Down and up take 0.2 seconds each, so a pulse still running would be back near full size
    // after this half second; an unchanged scale shows that it stopped.
    g.m.seconds(0.5);
    EXPECT_FLOAT_EQ(next.transform().localScale().x, between);
    Time::setTimeScale(1.0f);
}

TEST(Numberrotater, CountsToThreeHundredInOneRealSecond) {
    MissionScene m("MainMenu");
    GameObject& o = m.engine.createObject("Counter");
    // Kept inactive while the component is added, so that counting starts only once the slow time
    // scale and the log capture are in place.
    o.setActive(false);
    o.addComponent<Numberrotater>();
    m.frames(1);
    Time::setTimeScale(0.001f);
    LogCapture log;
    o.setActive(true);
    // A little over the one second, so that the last value has been written.
    m.seconds(1.1);
    auto lines = log.messages(LogLevel::Info);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "value300");
    // One second is 60 frames; 59 leaves a frame of slack at the ends.
    EXPECT_GE(lines.size(), 59u);  // a line every frame of the second
    Time::setTimeScale(1.0f);
}

}  // namespace
