// Switching objects and components on and off: own and effective state, the callbacks it brings,
// onCreate held back until an object is first active, and what happens to routines.
#include <gtest/gtest.h>

#include "support/EngineFixture.h"

using namespace tg;
using tgtest::Recorder;
using tgtest::takeJournal;
using Journal = std::vector<std::string>;

namespace {

// Adds nothing to the shared fixture. The tests act and then compare what takeJournal hands back;
// each take also empties the journal, so a bare takeJournal() throws away set-up entries and the
// next comparison covers only what came after it.
struct ActivationTest : tgtest::EngineFixture {};

TEST_F(ActivationTest, ParentDecidesTheEffectiveState) {
    Recorder& p = recorded("p");
    Recorder& c = recorded("c", &p.gameObject());
    GameObject& parent = p.gameObject();
    GameObject& child = c.gameObject();
    frames(1);
    takeJournal();

    // Only the parent's own flag changes. The child keeps activeSelf but loses activeInHierarchy,
    // because that needs its own flag and its parent's state together. The callbacks come within
    // the call, parent before child.
    parent.setActive(false);
    EXPECT_TRUE(child.activeSelf());
    EXPECT_FALSE(child.activeInHierarchy());
    EXPECT_FALSE(c.isActiveAndEnabled());
    EXPECT_EQ(takeJournal(), (Journal{"p.disable", "c.disable"}));

    child.setActive(false);  // while the parent is off: nothing to tell
    EXPECT_EQ(takeJournal(), Journal{});
    parent.setActive(true);
    EXPECT_EQ(takeJournal(), (Journal{"p.enable"}));
    EXPECT_FALSE(child.activeInHierarchy());

    // Now both flags are on, so the child's effective state changes for the first time since the
    // parent went off, and only now is its enable due.
    child.setActive(true);
    EXPECT_TRUE(child.activeInHierarchy());
    EXPECT_EQ(takeJournal(), (Journal{"c.enable"}));
    // A frame runs the updates of all components before the first late update. Both starts came in
    // the first frame, before the journal was emptied.
    frames(1);
    EXPECT_EQ(takeJournal(), (Journal{"p.update", "c.update", "p.late", "c.late"}));  // no second start
}

TEST_F(ActivationTest, DisabledComponentIsToldButNotUpdated) {
    Recorder& a = recorded("a");
    frames(1);
    takeJournal();
    a.setEnabled(false);
    // The second call changes nothing, so the journal holds a single disable.
    a.setEnabled(false);
    frames(1);
    EXPECT_EQ(takeJournal(), (Journal{"a.disable"}));
    a.setEnabled(true);
    frames(1);
    EXPECT_EQ(takeJournal(), (Journal{"a.enable", "a.update", "a.late"}));
}

TEST_F(ActivationTest, DisabledComponentStillGetsCreateButStartsOnlyOnceEnabled) {
    GameObject& o = engine.createObject("o");
    // With the object off first, the component can be disabled before its onCreate has run.
    o.setActive(false);
    Recorder& r = o.addComponent<Recorder>();
    r.setEnabled(false);
    o.setActive(true);
    // Create depends on the object alone. Enable and start need the component to be enabled as
    // well, so they wait for setEnabled(true) below.
    EXPECT_EQ(takeJournal(), (Journal{"o.create"}));
    frames(1);
    EXPECT_EQ(takeJournal(), Journal{});
    r.setEnabled(true);
    frames(1);
    EXPECT_EQ(takeJournal(), (Journal{"o.enable", "o.start", "o.update", "o.late"}));
}

// Whichever way an object comes to be inactive, its components are not created until it is active.
TEST_F(ActivationTest, InactiveObjectGetsNoCreateUntilActivated) {
    enum class Way { UnderInactiveParent, BuiltInactive, SpawnedInactive };
    for (Way way : {Way::UnderInactiveParent, Way::BuiltInactive, Way::SpawnedInactive}) {
        SCOPED_TRACE(static_cast<int>(way));
        Engine e;
        GameObject* shown = nullptr;  // the object to switch on
        if (way == Way::UnderInactiveParent) {
            GameObject& parent = e.createObject("parent");
            parent.setActive(false);
            e.createObject("o", &parent).addComponent<Recorder>();
            // The object's own flag is still on, so it is the parent that has to be switched on.
            shown = &parent;
        } else if (way == Way::BuiltInactive) {
            // The request only queues the change. The builder runs during a later frame and fills
            // shown through the reference it captured.
            e.requestSceneChange("s", 0, "", [&](Engine& en, Scene&) {
                GameObject& o = en.createObject("o");
                o.addComponent<Recorder>();
                // Here the component is added while the object is still active. Its create is held
                // back all the same, since the object is off again before the builder returns.
                o.setActive(false);
                shown = &o;
                return true;
            });
        } else {
            GameObject& proto = e.createPrototype("o");
            proto.addComponent<Recorder>();
            proto.setActive(false);
            shown = &e.spawn(proto);
        }
        e.frame(1.0 / 60);
        e.frame(1.0 / 60);
        EXPECT_EQ(takeJournal(), Journal{});
        ASSERT_NE(shown, nullptr);
        shown->setActive(true);
        // Create and enable come within setActive itself, while start waits for the next frame.
        EXPECT_EQ(takeJournal(), (Journal{"o.create", "o.enable"}));
        e.frame(1.0 / 60);
        EXPECT_EQ(takeJournal(), (Journal{"o.start", "o.update", "o.late"}));
        shown->setActive(false);
        shown->setActive(true);
        EXPECT_EQ(takeJournal(), (Journal{"o.disable", "o.enable"}));  // created once only
    }
}

TEST_F(ActivationTest, DeactivatingEndsRoutinesDisablingDoesNot) {
    Recorder& a = recorded("a");
    a.startRoutine("Looper");
    frames(1);
    takeJournal();

    a.setEnabled(false);
    frames(1);
    // The routine ticks on in a frame where the disabled component gets no update.
    EXPECT_EQ(takeJournal(), (Journal{"a.disable", "a.tick"}));
    EXPECT_TRUE(a.isRoutineRunning("Looper"));

    a.setEnabled(true);
    a.gameObject().setActive(false);
    EXPECT_FALSE(a.isRoutineRunning("Looper"));
    a.gameObject().setActive(true);
    takeJournal();
    // Two frames without a tick show that activating the object again does not bring back a
    // routine that deactivation ended.
    frames(2);
    EXPECT_EQ(takeJournal(), (Journal{"a.update", "a.late", "a.update", "a.late"}));
    EXPECT_EQ(engine.routineCount(), 0u);
}

TEST_F(ActivationTest, DeactivatingAParentEndsTheChildrensRoutines) {
    Recorder& p = recorded("p");
    Recorder& c = recorded("c", &p.gameObject());
    c.startRoutine("Waiter");
    p.gameObject().setActive(false);
    EXPECT_FALSE(c.isRoutineRunning("Waiter"));
    p.gameObject().setActive(true);
    takeJournal();
    // A routine that had only been paused would have these frames to finish its wait and write
    // c.waited; none does, so it was ended for good.
    frames(200);
    Journal j = takeJournal();
    EXPECT_EQ(std::count(j.begin(), j.end(), "c.waited"), 0);
}

}  // namespace
