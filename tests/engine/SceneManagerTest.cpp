// Changing scenes by name, alias, build number and file, at once or in the background.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/data/SceneManager.h"
#include "support/Recorder.h"

using namespace tg;
using tgtest::journal;

namespace {

const std::string Fixtures = TOWNGUARD_TEST_FIXTURES;

// Reads the build list afresh for each test. The fatal assertion in SetUp makes googletest skip
// the test body when the list is faulty, so no test runs against half a list.
struct SceneManagerTest : ::testing::Test {
    void SetUp() override {
        Log::setConsole(false);
        journal().clear();
        componentTypeOf<tgtest::Recorder>();
        std::vector<std::string> errors;
        build = BuildList::read(Fixtures + "/build.json", errors);
        ASSERT_TRUE(errors.empty()) << errors.front();
    }
    void TearDown() override { Log::setConsole(true); }
    BuildList build;
};

// The targets alternate between Empty and Yard, so a load that silently did nothing would leave
// the wrong scene active and fail. The last case gives a file path and still gets build number 0:
// the file is recognised as a scene of the build.
TEST_F(SceneManagerTest, NamesAliasesNumbersAndFilesAllReachTheirScene) {
    Engine engine;
    SceneManager& scenes = engine.add<SceneManager>(build);
    struct Case {
        std::function<bool()> load;
        std::string name;
        int index;
    } cases[] = {
        {[&] { return scenes.loadScene("Empty"); }, "Empty", 1},
        {[&] { return scenes.loadScene("The Yard"); }, "Yard", 0},
        {[&] { return scenes.loadScene(1); }, "Empty", 1},
        {[&] { return scenes.loadScene(Fixtures + "/scenes/Yard.json"); }, "Yard", 0},
    };
    for (auto& c : cases) {
        ASSERT_TRUE(c.load());
        // loadScene only asks for the change; the scene is replaced at the start of this frame.
        engine.frame(1.0 / 60);
        EXPECT_EQ(scenes.activeName(), c.name);
        EXPECT_EQ(scenes.activeBuildIndex(), c.index);
    }
}

TEST_F(SceneManagerTest, UnknownTargetsAndFaultyScenesLeaveTheRunningScene) {
    Engine engine;
    SceneManager& scenes = engine.add<SceneManager>(build);
    ASSERT_TRUE(scenes.loadScene("Empty"));
    engine.frame(1.0 / 60);
    // Created after the first load, so that what it holds comes from the refused requests below.
    LogCapture log;
    EXPECT_FALSE(scenes.loadScene("Nowhere"));
    EXPECT_FALSE(scenes.loadScene(7));
    EXPECT_TRUE(log.contains(LogLevel::Error, "scene: no scene of the build is named \"Nowhere\""));
    EXPECT_TRUE(log.contains(LogLevel::Error, "scene: the build has no scene number 7 (it has 3)"));

    ASSERT_TRUE(scenes.loadScene("Faulty"));  // known, but refused when it is built
    engine.frame(1.0 / 60);
    EXPECT_EQ(scenes.activeName(), "Empty");
    // Nothing is an object of the Empty scene, so finding it shows that the old objects survived
    // along with the name.
    EXPECT_TRUE(engine.find("Nothing"));
    EXPECT_TRUE(log.containsSubstring(LogLevel::Error, "scene: refused Faulty (3 faults)"));
}

TEST_F(SceneManagerTest, BackgroundLoadReportsProgressAndWaitsForActivation) {
    Engine engine;
    SceneManager& scenes = engine.add<SceneManager>(build);
    ASSERT_TRUE(scenes.loadScene("Empty"));
    engine.frame(1.0 / 60);

    auto load = scenes.loadSceneAsync("Yard");
    // Set before the first frame runs, so the load cannot activate before the test has seen it
    // wait.
    load->allowActivation = false;
    std::vector<float> progress;
    for (int i = 0; i < 5; ++i) {
        engine.frame(1.0 / 60);
        progress.push_back(load->progress);
    }
    // Progress is read after each frame: 0.5, then 0.9, where it stays for as long as activation
    // is held back.
    EXPECT_EQ(progress, (std::vector<float>{0.5f, 0.9f, 0.9f, 0.9f, 0.9f}));
    EXPECT_FALSE(load->done);
    EXPECT_EQ(scenes.activeName(), "Empty");  // the old scene plays on meanwhile

    load->allowActivation = true;
    engine.frame(1.0 / 60);  // asks for the change
    engine.frame(1.0 / 60);  // which takes effect at the start of this frame
    EXPECT_TRUE(load->done);
    EXPECT_FALSE(load->failed);
    EXPECT_FLOAT_EQ(load->progress, 1.0f);
    EXPECT_EQ(scenes.activeName(), "Yard");
    EXPECT_FALSE(engine.find("Nothing"));
}

}  // namespace
