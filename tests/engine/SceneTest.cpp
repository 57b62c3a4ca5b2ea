// Changing scenes: at the start of the next frame the old scene's objects go (with their routines
// and delayed calls) and the new one's come; kept objects stay; a refused build changes nothing.
#include <gtest/gtest.h>

#include "support/EngineFixture.h"

using namespace tg;
using tgtest::Recorder;
using tgtest::takeJournal;
using Journal = std::vector<std::string>;

namespace {

struct SceneTest : tgtest::EngineFixture {
    static bool buildNew(Engine& e, Scene&) {
        e.createObject("new").addComponent<Recorder>();
        return true;
    }
};

TEST_F(SceneTest, ChangeReplacesTheSceneAtTheStartOfTheNextFrame) {
    Recorder& old = recorded("old");
    Recorder& kept = recorded("kept");
    engine.keepAcrossScenes(kept.gameObject());
    old.startRoutine("Looper");
    old.invoke("Ping", 0.5);
    kept.startRoutine("Waiter");
    kept.invoke("Pong", 0.1);
    Ref<GameObject> oldRef = old.gameObject().ref();
    frames(1);
    takeJournal();

    engine.requestSceneChange("Market", 2, "market.scene", buildNew);
    EXPECT_TRUE(engine.sceneChangePending());
    EXPECT_EQ(takeJournal(), Journal{});  // nothing happens until the next frame
    frames(1);
    EXPECT_EQ(takeJournal(), (Journal{"old.disable", "old.destroy", "new.create", "new.enable", "new.start",
                                      "new.update", "kept.update", "new.late", "kept.late"}));
    EXPECT_FALSE(oldRef);
    EXPECT_EQ(engine.scene().name, "Market");
    EXPECT_EQ(engine.scene().buildIndex, 2);
    EXPECT_EQ(engine.delayedCallCount(), 1u);  // the kept object's
    EXPECT_EQ(engine.routineCount(), 1u);
    EXPECT_TRUE(kept.isRoutineRunning("Waiter"));
    EXPECT_TRUE(kept.isInvoking("Pong"));
    EXPECT_EQ(engine.find("kept"), &kept.gameObject());
    ASSERT_NE(engine.find("new"), nullptr);

    frames(10);
    Journal j = takeJournal();
    EXPECT_EQ(std::count(j.begin(), j.end(), "kept.Pong"), 1);
    EXPECT_EQ(std::count(j.begin(), j.end(), "old.Ping"), 0);

    // The kept object survives the next change too.
    engine.requestSceneChange("Town", 1, "", buildNew);
    frames(1);
    EXPECT_EQ(engine.find("kept"), &kept.gameObject());
    EXPECT_EQ(engine.findObjectsOfType<Recorder>().size(), 2u);
}

TEST_F(SceneTest, RefusedBuildLeavesTheRunningSceneAlone) {
    struct Case {
        const char* what;
        SceneBuilder builder;
    };
    const Case cases[] = {
        {"returns false",
         [](Engine& e, Scene&) {
             e.createObject("half").addComponent<Recorder>();
             return false;
         }},
        {"throws",
         [](Engine& e, Scene&) -> bool {
             e.createObject("half").addComponent<Recorder>();
             throw std::runtime_error("broken file");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Engine e;
        e.requestSceneChange("Town", 1, "", buildNew);
        e.frame(1.0 / 60);
        Recorder& running = *e.findObjectOfType<Recorder>();
        running.startRoutine("Looper");
        takeJournal();

        e.requestSceneChange("Broken", 5, "", c.builder);
        e.frame(1.0 / 60);
        EXPECT_EQ(takeJournal(), (Journal{"new.update", "new.tick", "new.late"}));
        EXPECT_EQ(e.scene().name, "Town");
        EXPECT_EQ(e.find("half"), nullptr);
        EXPECT_EQ(e.find("new"), &running.gameObject());
        EXPECT_TRUE(running.isRoutineRunning("Looper"));
        EXPECT_FALSE(e.sceneChangePending());
    }
}

// An object moved under a kept one is kept with it, down to its own children.
TEST_F(SceneTest, ObjectMovedUnderAKeptOneIsKeptWithItsChildren) {
    Recorder& kept = recorded("kept");
    engine.keepAcrossScenes(kept.gameObject());
    Recorder& moved = recorded("moved");
    GameObject& inner = engine.createObject("inner", &moved.gameObject());
    inner.addComponent<Recorder>();
    moved.gameObject().setParent(&kept.gameObject());
    EXPECT_EQ(inner.scene(), kept.gameObject().scene());

    engine.requestSceneChange("Market", 2, "", buildNew);
    frames(1);
    ASSERT_EQ(engine.find("kept/moved/inner"), &inner);
    inner.setParent(nullptr);  // a root among the kept ones now
    EXPECT_EQ(inner.scene(), nullptr);
    engine.requestSceneChange("Town", 1, "", buildNew);
    frames(1);
    EXPECT_EQ(engine.find("inner"), &inner);
}

}  // namespace

namespace {

// Applying a change from inside a frame would free objects the frame is still walking: it waits
// for the start of the next frame instead.
TEST_F(SceneTest, ApplyingAChangeMidFrameWaitsForTheNextFrame) {
    Recorder& r = recorded("old");
    bool applied = true;
    r.on["update"] = [&] {
        engine.requestSceneChange("Market", 2, "market.scene", buildNew);
        applied = engine.applyPendingSceneChange();
    };
    frames(1);
    EXPECT_FALSE(applied);
    EXPECT_TRUE(engine.sceneChangePending());
    r.on.clear();
    frames(1);
    EXPECT_EQ(engine.scene().name, "Market");
}

}  // namespace
