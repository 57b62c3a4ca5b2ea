// The objective controller in a real mission scene: steps, kill counts, fades, the opening
// routine, and the reports that come too late or for levels the scene lacks.
#include <gtest/gtest.h>

#include "engine/physics/Rigidbody.h"
#include "game/mission/ObjectiveHandler.h"
#include "game/screens/UIManager.h"
#include "game/state/GlobalScripts.h"
#include "game/state/MissionPanels.h"
#include "support/GameRun.h"

using namespace tg;
using namespace tg::game;
using tgtest::MissionScene;

namespace {

// Levels of Mission1 (content/missions/levels.json) the cases use.
constexpr int OneKillStep = 0;        // "Kill 2"
constexpr int KillThenSecure = 1;     // "Kill 3", "Secure"
constexpr int KillThenKill = 11;      // "Kill 6", "Kill 3"
constexpr int FirstStepKills = 6;

struct Level {
    MissionScene m;
    ObjectiveHandler& oh;
    UIManager& ui;
    explicit Level(int level)
        : m("Mission1", {{"Level", level}, {"M1UnlockedLevel", level}}),
          oh(m.the<ObjectiveHandler>()),
          ui(m.the<UIManager>()) {
        m.frames(1);
    }
    // Skips the briefing and waits out the first fade.
    void play() {
        ui.SkipTutorial();
        untilFadeEnds();
    }
    void untilFadeEnds() {
        for (int i = 0; i < 400 && oh.isFading(); ++i) m.frames(1);
    }
    std::string kills() { return ui.kill->text; }
    std::string total() { return ui.TotalKill->text; }
    int enemiesOfTheStep() {
        int n = 0;
        for (GameObject* e : m.engine.findAllWithTag("Enemy")) n += e->activeInHierarchy() ? 1 : 0;
        return n;
    }
};

TEST(Objectives, MissionCodeReachesThePanelManagerOfTheRunningSceneOnly) {
    {
        Level l(OneKillStep);
        EXPECT_EQ(MissionPanels::find(), static_cast<MissionPanels*>(&l.ui));
        EXPECT_EQ(&MissionPanels::get().killsLeftLabel(), l.ui.kill.get());
    }
    // The scene is gone: nothing dangles, and a use says what is missing.
    EXPECT_EQ(MissionPanels::find(), nullptr);
    EXPECT_THROW(MissionPanels::get(), MissingReference);
}

TEST(Objectives, AKillStepShowsItsCountAtTheFadesPeakAndNeedsExactlyThatManyKills) {
    Level l(KillThenSecure);
    l.ui.SkipTutorial();
    EXPECT_EQ(l.total(), "0");  // as the scene made it, until the peak
    l.untilFadeEnds();
    EXPECT_EQ(l.total(), "3");
    EXPECT_EQ(l.kills(), "3");
    EXPECT_EQ(l.enemiesOfTheStep(), 3);  // the copies of step 0's template, at their markers
    l.oh.EnemyKilled();
    l.oh.EnemyKilled();
    EXPECT_EQ(l.oh.Progress, 0);
    EXPECT_EQ(l.kills(), "1");
    l.oh.EnemyKilled();
    EXPECT_EQ(l.oh.Progress, 1);
    EXPECT_EQ(GlobalScript::Killed, 3);
    EXPECT_TRUE(l.oh.isFading());
    EXPECT_TRUE(l.oh.toFade->gameObject().activeSelf());
}

TEST(Objectives, AKillDuringAStepThatIsNotAKillStepOnlyWritesKill) {
    Level l(KillThenSecure);
    l.play();
    for (int i = 0; i < 3; ++i) l.oh.EnemyKilled();
    l.untilFadeEnds();
    ASSERT_EQ(l.oh.Progress, 1);
    EXPECT_TRUE(l.m.active("Levels/Level 1/Step 1/Checkpoint"));
    LogCapture log;
    l.oh.EnemyKilled();
    EXPECT_TRUE(log.contains(LogLevel::Info, "kill"));
    EXPECT_EQ(GlobalScript::Killed, 3);
    EXPECT_EQ(l.oh.Enemies, 1);  // the step's object count, shown at its peak
    l.oh.Progressed();           // the checkpoint is reached: that was the last step
    EXPECT_TRUE(l.ui.isInvoking("LevelComplete"));
}

TEST(Objectives, TheLastKillOfAOneStepLevelAsksForCompletionWithNoFade) {
    Level l(OneKillStep);
    l.play();
    l.oh.EnemyKilled();
    l.oh.EnemyKilled();
    EXPECT_FALSE(l.oh.isFading());
    EXPECT_FALSE(l.oh.toFade->gameObject().activeSelf());
    EXPECT_TRUE(l.ui.isInvoking("LevelComplete"));
    l.m.seconds(2.05);
    EXPECT_TRUE(l.ui.gameComplete->activeSelf());
}

TEST(Objectives, AKillBeforeTheFadesPeakCountsAndAdvancesOnceMore) {
    Level l(KillThenKill);
    l.play();
    for (int i = 0; i < FirstStepKills; ++i) l.oh.EnemyKilled();
    ASSERT_EQ(l.oh.Progress, 1);
    ASSERT_EQ(l.oh.Enemies, 0);  // the next step's count comes at the peak
    l.oh.EnemyKilled();          // in that window
    EXPECT_EQ(l.oh.Enemies, -1);
    EXPECT_EQ(GlobalScript::Killed, FirstStepKills + 1);
    EXPECT_EQ(l.oh.Progress, 2);
    EXPECT_TRUE(l.ui.isInvoking("LevelComplete"));
    // The fade still peaks, with no step left to show: nothing is read past the level's steps.
    LogCapture log;
    l.untilFadeEnds();
    EXPECT_TRUE(log.containsSubstring(LogLevel::Warn, "after the last step"));
    EXPECT_EQ(l.oh.Progress, 2);
}

TEST(Objectives, ReportsAfterTheLevelIsWonChangeNothing) {
    Level l(OneKillStep);
    l.play();
    l.oh.EnemyKilled();
    l.oh.EnemyKilled();
    ASSERT_EQ(l.oh.Progress, 1);
    l.oh.EnemyKilled();
    l.oh.Progressed();
    EXPECT_EQ(l.oh.Progress, 1);
    EXPECT_EQ(GlobalScript::Killed, 2);
    l.m.seconds(2.05);
    EXPECT_TRUE(l.ui.gameComplete->activeSelf());
    EXPECT_EQ(l.ui.result(), UIManager::Result::Complete);
}

TEST(Objectives, TheOpeningRoutineHoldsThePlayerTypesTheStatementAndPlaysAfterEightSeconds) {
    Level l(KillThenSecure);
    auto& body = *l.oh.Player->getComponent<Rigidbody>();
    EXPECT_TRUE(body.isKinematic);
    EXPECT_TRUE(l.m.active("Canvas/Tutorial"));
    EXPECT_FALSE(l.m.active("Canvas/HUD/TimeBar"));
    EXPECT_EQ(GlobalScripts::CurrLevelIndex, KillThenSecure);
    // The player stands at the level's spawn point.
    Vec3 spawn = l.oh.SpawnPointPlayer[KillThenSecure]->transform().position();
    EXPECT_NEAR(glm::distance(l.oh.Player->transform().position(), spawn), 0.0f, 1e-4f);

    l.m.seconds(3.0);
    const std::string statement = l.oh.AllObjectives[KillThenSecure].MissionStatement;
    EXPECT_EQ(l.m.text("Canvas/Tutorial/TutorialText"), statement);  // 1 s delay, a character a frame
    EXPECT_FALSE(l.oh.started());
    l.m.seconds(5.0);
    EXPECT_TRUE(l.oh.started());
    EXPECT_FALSE(body.isKinematic);
    EXPECT_FALSE(l.m.active("Canvas/Tutorial"));
    EXPECT_FALSE(l.ui.skipbutton->activeSelf());
    EXPECT_TRUE(l.m.active("Canvas/HUD/TimeBar"));
}

TEST(Objectives, WithThePlayerGoneTheBriefingClosesButPlayDoesNotStart) {
    Level l(KillThenSecure);
    l.m.engine.destroyNow(*l.oh.Player);
    LogCapture log;
    l.m.seconds(8.1);
    EXPECT_FALSE(l.m.active("Canvas/Tutorial"));
    EXPECT_FALSE(l.oh.started());
}

TEST(Objectives, ALevelPastTheScenesDataIsLoggedAndStartsNothing) {
    LogCapture log;
    Level l(15);
    EXPECT_TRUE(log.containsSubstring(LogLevel::Error, "no spawn point for level 15"));
    // The countdown falls back to the last level's limit rather than ending at once.
    EXPECT_TRUE(log.containsSubstring(LogLevel::Error, "no time limit for level 15; using the last level's 330 s"));
    EXPECT_FALSE(l.oh.isRoutineRunning("TutorialForLevels"));
    EXPECT_TRUE(l.m.active("Canvas/HUD/TimeBar"));  // not cleared
    l.m.seconds(9.0);
    EXPECT_FALSE(l.oh.started());
    l.oh.Play();  // something calls Play: still nothing to start, and no crash
    EXPECT_FALSE(l.oh.started());
    EXPECT_TRUE(log.containsSubstring(LogLevel::Error, "level 15 is not in this scene's data"));
    l.oh.EnemyKilled();
    l.m.frames(5);
}

// The five-line tutorial a scene may start by name: each line after its wait, then play.
TEST(Objectives, TheFiveLineTutorialTypesEachLineInTurnThenStartsPlay) {
    Level l(OneKillStep);
    l.oh.stopRoutine("TutorialForLevels");
    l.oh.startRoutine("Tutorial");
    const std::vector<std::string>& lines = l.ui.Message;
    ASSERT_EQ(lines.size(), 5u);
    // Line 0 after a second's delay; lines 1 to 4 at 6, 10, 13 and 17 s, each after 0.1 s.
    struct Check {
        double at;
        std::size_t line;
    } checks[] = {{5.9, 0}, {9.9, 1}, {12.9, 2}, {16.9, 3}, {20.9, 4}};
    double now = 0;
    for (const Check& c : checks) {
        l.m.seconds(c.at - now);
        now = c.at;
        EXPECT_EQ(l.ui.TutorialText->text, lines[c.line]) << "at " << c.at << " s";
        EXPECT_TRUE(l.m.object("Player").getComponent<Rigidbody>()->isKinematic);
        EXPECT_FALSE(l.oh.started());
    }
    l.m.seconds(0.2);  // 21 s: the panel goes and play starts
    EXPECT_FALSE(l.m.active("Canvas/Tutorial"));
    EXPECT_FALSE(l.oh.isRoutineRunning("Tutorial"));
    EXPECT_FALSE(l.m.object("Player").getComponent<Rigidbody>()->isKinematic);
    l.untilFadeEnds();
    EXPECT_TRUE(l.oh.started());
}

TEST(Objectives, APauseFreezesARunningFade) {
    Level l(OneKillStep);
    l.ui.SkipTutorial();
    l.m.seconds(0.3);
    float before = l.oh.toFade->color.a;
    l.ui.pauseFunction();
    l.m.seconds(2.0);
    EXPECT_NEAR(l.oh.toFade->color.a, before, 0.01f);
    EXPECT_TRUE(l.oh.isFading());
}

}  // namespace
