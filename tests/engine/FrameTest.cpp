// The frame order a component author relies on: creation, start, update, delayed calls, routines,
// late update, and objects going away at the end of the frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "support/EngineFixture.h"

using namespace tg;
using tgtest::Recorder;
using tgtest::takeJournal;
using Journal = std::vector<std::string>;

namespace {

// A Recorder writes each callback into a journal as name.event, and its "on" hooks let a test act
// from inside a callback. Comparing the whole journal catches extra and misplaced calls as well as
// missing ones. Since takeJournal also empties it, a call whose result is dropped only clears away
// the setup's entries.
struct FrameTest : tgtest::EngineFixture {};

TEST_F(FrameTest, CreateAndEnableAtCreationThenStartBeforeTheFirstUpdate) {
    recorded("a");
    // Both calls arrive while the component is being added, before a frame has run.
    EXPECT_EQ(takeJournal(), (Journal{"a.create", "a.enable"}));
    frames(2);
    EXPECT_EQ(takeJournal(), (Journal{"a.start", "a.update", "a.late", "a.update", "a.late"}));
}

TEST_F(FrameTest, ObjectsBuiltTogetherAllWakeBeforeAnyStarts) {
    // What the builder makes is held back until it returns and then wakes together, each object
    // created and enabled in turn, parent before child. Each later phase passes over all the
    // objects before the next begins, so c.update comes before a.late.
    engine.requestSceneChange("Town", 1, "", [](Engine& e, Scene&) {
        GameObject& a = e.createObject("a");
        a.addComponent<Recorder>();
        e.createObject("b", &a).addComponent<Recorder>();
        e.createObject("c").addComponent<Recorder>();
        return true;
    });
    frames(1);
    EXPECT_EQ(takeJournal(), (Journal{"a.create", "a.enable", "b.create", "b.enable", "c.create", "c.enable", "a.start",
                                      "b.start", "c.start", "a.update", "b.update", "c.update", "a.late", "b.late",
                                      "c.late"}));
}

TEST_F(FrameTest, UpdateThenDelayedCallsThenRoutinesThenLateUpdate) {
    Recorder& a = recorded("a");
    // The routine is asked for before the delayed call, yet the journal has the call first: the
    // order comes from the frame's phases and not from the requests. A delay of 0.0 still waits
    // for its turn in the frame.
    a.startRoutine("Looper");
    a.invoke("Ping", 0.0);
    takeJournal();
    frames(1);
    EXPECT_EQ(takeJournal(), (Journal{"a.start", "a.update", "a.Ping", "a.tick", "a.late"}));
}

// Whether an object comes into being or is switched on during a frame, it starts on the next one.
TEST_F(FrameTest, ObjectWokenMidFrameStartsOnTheNextFrame) {
    for (bool createIt : {true, false}) {
        SCOPED_TRACE(createIt ? "created mid-frame" : "activated mid-frame");
        Engine e;
        GameObject& a = e.createObject("a");
        Recorder& ra = a.addComponent<Recorder>();
        GameObject* b = nullptr;
        if (!createIt) {
            b = &e.createObject("b");
            // Switched off before it gets its component, b has not been created or enabled yet.
            // Both events then fall in the frame that switches it on, and one expected journal
            // serves both cases.
            b->setActive(false);
            b->addComponent<Recorder>();
        }
        e.frame(1.0 / 60);
        takeJournal();
        ra.on["update"] = [&] {
            ra.on.erase("update");
            if (createIt)
                e.createObject("b").addComponent<Recorder>();
            else
                b->setActive(true);
        };
        e.frame(1.0 / 60);
        // In the frame it wakes, b is given no start, update or late update, though it comes after
        // a in the scene.
        EXPECT_EQ(takeJournal(), (Journal{"a.update", "b.create", "b.enable", "a.late"}));
        e.frame(1.0 / 60);
        EXPECT_EQ(takeJournal(), (Journal{"b.start", "a.update", "b.update", "a.late", "b.late"}));
    }
}

// Switched on from another object's onStart, an object starts on the next frame whether it comes
// before or after that object in the scene.
TEST_F(FrameTest, ObjectWokenDuringTheStartPhaseStartsOnTheNextFrame) {
    for (bool wokenFirst : {true, false}) {
        SCOPED_TRACE(wokenFirst ? "woken object first in the scene" : "woken object last in the scene");
        Engine e;
        GameObject* b = nullptr;
        auto makeB = [&] {
            b = &e.createObject("b");
            b->setActive(false);
            b->addComponent<Recorder>();
        };
        // The order of creation is the order in the scene. With b after a, a start phase that
        // walked on to newly woken objects would reach it in this same frame; with b before a, it
        // would not. Both must behave alike.
        if (wokenFirst) makeB();
        Recorder& a = e.createObject("a").addComponent<Recorder>();
        if (!wokenFirst) makeB();
        a.on["start"] = [&] { b->setActive(true); };
        takeJournal();
        e.frame(1.0 / 60);
        Journal j = takeJournal();
        // An update without a start would be as wrong as an early start, so both are ruled out.
        EXPECT_EQ(std::count(j.begin(), j.end(), "b.start"), 0);
        EXPECT_EQ(std::count(j.begin(), j.end(), "b.update"), 0);
        e.frame(1.0 / 60);
        j = takeJournal();
        EXPECT_EQ(std::count(j.begin(), j.end(), "b.start"), 1);
    }
}

// Switching things on mid-frame starts, on the next frame, exactly the components that never
// started: one that started already and is switched off and on again does not start twice, and
// does not hide a new one switched on beside it.
TEST_F(FrameTest, OnlyComponentsThatNeverStartedStartWhenSwitchedOn) {
    // Each case gets a fresh world, in which one frame has already run. By then x has started,
    // while y and q have not, each for a different reason.
    struct World {
        Engine e;
        Recorder* driver;
        Recorder* started;  // ran a frame already
        Recorder* disabled;  // disabled before its first frame
        GameObject* parent;  // inactive, over a component that never ran
        World() {
            driver = &e.createObject("a").addComponent<Recorder>();
            started = &e.createObject("x").addComponent<Recorder>();
            disabled = &e.createObject("y").addComponent<Recorder>();
            // The component woke when it was added, so it has been created and enabled, but it is
            // off before the first frame and never starts.
            disabled->setEnabled(false);
            parent = &e.createObject("p");
            // The parent is off before q is made beneath it, so q does not even wake.
            parent->setActive(false);
            e.createObject("q", parent).addComponent<Recorder>();
            e.frame(1.0 / 60);
        }
    };
    struct Case {
        const char* what;
        std::function<void(World&)> act;  // in the driver's update
        Journal starts;                    // on the next frame
    };
    auto offAndOn = [](World& w) {
        w.started->gameObject().setActive(false);
        w.started->gameObject().setActive(true);
    };
    // The pair of changes, x off and on and y enabled, appears in both orders, because the outcome
    // must not depend on which one the engine hears of first. Each list names the starts expected
    // one frame after the change.
    const Case cases[] = {
        {"a started one switched off and on", offAndOn, {}},
        {"a started one disabled and enabled",
         [](World& w) {
             w.started->setEnabled(false);
             w.started->setEnabled(true);
         },
         {}},
        {"a never-enabled one enabled", [](World& w) { w.disabled->setEnabled(true); }, {"y.start"}},
        {"a started one off and on, then a never-enabled one enabled",
         [&](World& w) {
             offAndOn(w);
             w.disabled->setEnabled(true);
         },
         {"y.start"}},
        {"a never-enabled one enabled, then a started one off and on",
         [&](World& w) {
             w.disabled->setEnabled(true);
             offAndOn(w);
         },
         {"y.start"}},
        {"an inactive parent switched on", [](World& w) { w.parent->setActive(true); }, {"q.start"}},
        {"a new object beside a started one switched off and on",
         [&](World& w) {
             offAndOn(w);
             w.e.createObject("z").addComponent<Recorder>();
         },
         {"z.start"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        World w;
        takeJournal();
        // The driver makes the change from its own update, in the middle of a frame, after that
        // frame's start phase has passed.
        w.driver->on["update"] = [&] {
            w.driver->on.erase("update");
            c.act(w);
        };
        w.e.frame(1.0 / 60);
        Journal j = takeJournal();
        // Nothing starts in the frame of the change itself.
        EXPECT_EQ(std::count_if(j.begin(), j.end(), [](const std::string& s) { return s.ends_with(".start"); }), 0);
        w.e.frame(1.0 / 60);
        j = takeJournal();
        Journal starts;
        for (const std::string& s : j)
            if (s.ends_with(".start")) starts.push_back(s);
        EXPECT_EQ(starts, c.starts);
        // One more frame shows that a component started late is not started again.
        w.e.frame(1.0 / 60);
        j = takeJournal();
        EXPECT_EQ(std::count_if(j.begin(), j.end(), [](const std::string& s) { return s.ends_with(".start"); }), 0);
    }
}

TEST_F(FrameTest, DestroyedObjectLivesOutTheFrameThenGoes) {
    Recorder& a = recorded("a");
    Recorder& b = recorded("b");
    Ref<GameObject> bRef = b.gameObject().ref();
    frames(1);
    takeJournal();
    bool seenInLateUpdate = false;
    // The destroy is only noted here. b comes after a in the scene and still gets its update and
    // late update, and is disabled and destroyed once the frame's phases are over.
    a.on["update"] = [&] { engine.destroy(b.gameObject()); };
    // The reference must still be good this late in the frame, though the destroy was asked for in
    // update.
    a.on["late"] = [&] { seenInLateUpdate = static_cast<bool>(bRef); };
    frames(1);
    EXPECT_EQ(takeJournal(), (Journal{"a.update", "b.update", "a.late", "b.late", "b.disable", "b.destroy"}));
    EXPECT_TRUE(seenInLateUpdate);
    EXPECT_FALSE(bRef);
    EXPECT_EQ(engine.find("b"), nullptr);
}

TEST_F(FrameTest, ObjectSentAwayWhenCreatedNeverStarts) {
    // The object is off while it is put together, so the hook is in place before the create event
    // that it waits for.
    GameObject& a = engine.createObject("a");
    a.setActive(false);
    Recorder& ra = a.addComponent<Recorder>();
    engine.createObject("b", &a).addComponent<Recorder>();
    ra.on["create"] = [&] { engine.destroy(a); };
    a.setActive(true);
    frames(1);
    // Being sent away in its create call does not stop a from being enabled or b from waking, as
    // the destroy waits for the end of the frame. The start is skipped for both, and then the
    // whole branch is disabled before its first member is destroyed.
    EXPECT_EQ(takeJournal(),
              (Journal{"a.create", "a.enable", "b.create", "b.enable", "a.disable", "b.disable", "a.destroy", "b.destroy"}));
}

TEST_F(FrameTest, DestroyNowEmptiesReferencesAtOnce) {
    Recorder& a = recorded("a");
    Recorder& b = recorded("b");
    // c hangs under b, to show that the whole branch goes.
    recorded("c", &b.gameObject());
    Ref<GameObject> bRef = b.gameObject().ref();
    Ref<Recorder> bRec = &b;
    frames(1);
    takeJournal();
    bool emptyAtOnce = false;
    a.on["update"] = [&] {
        a.on.erase("update");
        engine.destroyNow(b.gameObject());
        // Read while a's callback is still running: references to the object and to its component
        // are both empty as soon as the call returns.
        emptyAtOnce = !bRef && !bRec;
    };
    frames(1);
    EXPECT_TRUE(emptyAtOnce);
    // The disable and destroy entries stand between a.update and a.late, so nothing was put off to
    // the end of the frame, and b never got this frame's update.
    EXPECT_EQ(takeJournal(), (Journal{"a.update", "b.disable", "c.disable", "b.destroy", "c.destroy", "a.late"}));
    frames(1);
    EXPECT_EQ(takeJournal(), (Journal{"a.update", "a.late"}));
}

// A component going away may take another with it; both are told, neither lingers.
TEST_F(FrameTest, ComponentDestroyedWhileAnotherGoesAway) {
    GameObject& o = engine.createObject("o");
    Recorder& first = o.addComponent<Recorder>();
    first.Label = "first";
    Recorder& second = o.addComponent<Recorder>();
    second.Label = "second";
    Ref<Recorder> secondRef = &second;
    frames(1);
    takeJournal();
    // The second removal is asked for while the first is being carried out, and must still be done
    // within the same frame.
    first.on["destroy"] = [&] { engine.destroy(second); };
    engine.destroy(first);
    frames(1);
    EXPECT_FALSE(secondRef);
    // The events are counted and not compared in order, since what matters is that each component
    // is told exactly once.
    Journal j = takeJournal();
    EXPECT_EQ(std::count(j.begin(), j.end(), "first.destroy"), 1);
    EXPECT_EQ(std::count(j.begin(), j.end(), "second.destroy"), 1);
    EXPECT_EQ(o.getComponent<Recorder>(), nullptr);
    // The lookup finds nothing straight away; the object's own list is checked after one more
    // frame.
    frames(1);
    EXPECT_TRUE(o.components().empty());
}

// A delayed destroy counts game time: at half speed it takes twice the frames.
TEST_F(FrameTest, DelayedDestroyWaitsInGameTime) {
    struct Case {
        // The delay of 0.5 s is divided by the game time of a frame. At full speed that is 0.5 /
        // 0.125 = 4 frames, so the object lives through 3; at half speed it is 0.5 / 0.0625 = 8,
        // so it lives through 7.
        float scale;
        int framesAlive;  // frames of 1/8 s after which the object still lives
    };
    for (Case c : {Case{1.0f, 3}, Case{0.5f, 7}}) {
        SCOPED_TRACE(c.scale);
        Engine e;
        Time::setTimeScale(c.scale);
        GameObject& o = e.createObject("o");
        o.addComponent<Recorder>();
        Ref<GameObject> ref = o.ref();
        e.destroy(o, 0.5);
        for (int i = 0; i < c.framesAlive; ++i) e.frame(0.125);
        EXPECT_TRUE(ref);
        takeJournal();
        e.frame(0.125);
        EXPECT_FALSE(ref);
        Journal j = takeJournal();
        // The two entries taken from the end below must exist, or the iterators would point before
        // the beginning.
        ASSERT_GE(j.size(), 2u);
        EXPECT_EQ((Journal(j.end() - 2, j.end())), (Journal{"o.disable", "o.destroy"}));
    }
}

TEST_F(FrameTest, ExceptionInACallbackIsLoggedAndTheFrameGoesOn) {
    LogCapture log;
    Recorder& a = recorded("a");
    recorded("b");
    // The hook stays in place and throws in both frames. Two logged errors show that a component
    // that throws is not switched off.
    a.on["update"] = [] { throw std::runtime_error("boom"); };
    frames(2);
    EXPECT_EQ(log.count(LogLevel::Error, "Recorder on a: onUpdate: boom"), 2u);
    Journal j = takeJournal();
    // b comes after a in the same phase and still has its turn, and a itself goes on to its late
    // update.
    EXPECT_EQ(std::count(j.begin(), j.end(), "b.update"), 2);
    EXPECT_EQ(std::count(j.begin(), j.end(), "a.late"), 2);
}

}  // namespace
