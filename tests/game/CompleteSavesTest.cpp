// The mission-complete panel's writes (the next level unlocked, the coins, the reward rate) reach
// the disk together or not at all, so a level is never left unlocked without its coins.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/core/Log.h"
#include "engine/prefs/Prefs.h"
#include "game/screens/UIManager.h"
#include "support/GameRun.h"
#include "support/TempDir.h"

using namespace tg;
using namespace tg::game;

namespace {

// Runs `body` in a child process and returns its exit status, or -1 if it did not exit.
int inChild(const std::function<int()>& body) {
    pid_t pid = fork();
    if (pid == 0) _exit(body());
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(CompleteSaves, ALevelsRewardsAreSavedTogetherOrNotAtAll) {
    tg::test::TempDir dir;
    const std::string path = dir.file("prefs.sqlite3");
    {
        auto opened = PrefStore::open(path);
        ASSERT_TRUE(opened) << opened.error;
        opened.store->setInt("UnlockedMission", 0);
        opened.store->setInt("M1UnlockedLevel", 3);
        opened.store->setInt("Level", 3);
        opened.store->setInt("TotalEarning", 900);
    }
    // The disk refuses every write once the panel opens: one record says none of the three was saved.
    const int refused = inChild([&] {
        tgtest::MissionScene m("Mission1");
        auto opened = PrefStore::open(path);
        if (!opened) return 10;
        PrefStore* store = opened.store.get();
        m.engine.add<PrefsSystem>(std::move(opened.store));
        m.frames(1);
        m.the<UIManager>().SkipTutorial();
        m.frames(1);
        signal(SIGXFSZ, SIG_IGN);
        rlimit limit{0, 0};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 11;
        LogCapture log;
        m.the<UIManager>().LevelComplete();
        int saves = 0;
        for (auto& msg : log.messages(LogLevel::Error))
            if (msg.rfind("prefs: cannot save", 0) == 0) {
                ++saves;
                if (msg.find("M1UnlockedLevel, TotalEarning, Rewards") == std::string::npos) return 12;
                if (msg.find("none of them was saved") == std::string::npos) return 13;
            }
        if (saves != 1) return 14;
        // The run plays on with the new values.
        if (store->getInt("M1UnlockedLevel", 0) != 4) return 15;
        return 0;
    });
    EXPECT_EQ(refused, 0);
    auto after = PrefStore::open(path);
    ASSERT_TRUE(after) << after.error;
    EXPECT_EQ(after.store->getInt("M1UnlockedLevel", 0), 3);
    EXPECT_EQ(after.store->getInt("TotalEarning", 0), 900);
    EXPECT_FALSE(after.store->find("Rewards"));
    after.store.reset();

    // With the disk willing, all three arrive.
    const int saved = inChild([&] {
        tgtest::MissionScene m("Mission1");
        auto opened = PrefStore::open(path);
        if (!opened) return 10;
        m.engine.add<PrefsSystem>(std::move(opened.store));
        m.frames(1);
        m.the<UIManager>().SkipTutorial();
        m.frames(1);
        m.the<UIManager>().LevelComplete();
        return 0;
    });
    EXPECT_EQ(saved, 0);
    auto done = PrefStore::open(path);
    ASSERT_TRUE(done) << done.error;
    EXPECT_EQ(done.store->getInt("M1UnlockedLevel", 0), 4);
    EXPECT_GE(done.store->getInt("TotalEarning", 0), 900 + 400);
    EXPECT_FLOAT_EQ(done.store->getFloat("Rewards", 0), 0.02f);
}

}  // namespace
