// Delayed calls and routines: game time against real time, cancelling, stopping by name, routines
// awaiting routines, and faults inside them.
#include <gtest/gtest.h>

#include <functional>

#include "support/EngineFixture.h"

using namespace tg;
using tgtest::Recorder;
using tgtest::takeJournal;
using Journal = std::vector<std::string>;

namespace {

// Runs routines and delayed calls on Recorder components and judges them by the journal, whose
// entries read "object.event". A test starts something, steps frames and calls takeJournal(),
// which hands over the entries so far and empties the journal, so the next call shows only what
// came since. Some tests use the fixture's engine through recorded() and frames(); those that loop
// over cases build a new Engine for each. Counts of live routines and pending calls are checked as
// well, since one left behind would write no entry.
struct RoutineTest : tgtest::EngineFixture {
    static bool has(const Journal& j, const std::string& entry) {
        return std::find(j.begin(), j.end(), entry) != j.end();
    }
};

// At a time scale of 0.001 a wait in game time stretches a thousandfold; a real-time wait does not.
TEST_F(RoutineTest, WaitsFollowTheTimeScaleUnlessReal) {
    // A frame of 0.25 real seconds is 0.00025 s of game time at this scale, so 2 s of game time
    // take 2 / 0.00025 = 8000 frames, while 1 s of real time takes 4.
    struct Case {
        const char* what;
        std::function<void(Recorder&)> begin;
        const char* done;  // the journal entry that marks the end of the wait
        int frames;        // frames of a quarter of a real second until it is there
    };
    const Case cases[] = {
        {"seconds(2)", [](Recorder& r) { r.startRoutine("Waiter"); }, "o.waited", 8000},
        {"realSeconds(1)", [](Recorder& r) { r.startRoutine("RealWaiter"); }, "o.realwaited", 4},
        {"invoke after 2", [](Recorder& r) { r.invoke("Ping", 2.0); }, "o.Ping", 8000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Engine e;
        Time::setTimeScale(0.001f);
        Recorder& r = e.createObject("o").addComponent<Recorder>();
        // Eight frames put real time at 2 s and game time at 0.002 s. A wait that measured one
        // clock against the other's start would end at the wrong frame.
        for (int i = 0; i < 8; ++i) e.frame(0.25);  // game time and real time now differ
        c.begin(r);
        // Stops one frame short, so the wait is pinned to its exact frame: not done after 7999 (or
        // 3) frames, done after the next.
        for (int i = 0; i < c.frames - 1; ++i) e.frame(0.25);
        EXPECT_FALSE(has(takeJournal(), c.done));
        e.frame(0.25);
        EXPECT_TRUE(has(takeJournal(), c.done));
    }
}

TEST_F(RoutineTest, CancelInvokeDropsOnlyTheNamedCall) {
    Recorder& a = recorded("a");
    a.invoke("Ping", 0.5);
    a.invoke("Pong", 0.5);
    a.cancelInvoke("Ping");
    EXPECT_FALSE(a.isInvoking("Ping"));
    EXPECT_TRUE(a.isInvoking("Pong"));
    frames(60);
    Journal j = takeJournal();
    EXPECT_FALSE(has(j, "a.Ping"));
    EXPECT_TRUE(has(j, "a.Pong"));

    a.invoke("Ping", 0.5);
    a.invoke("Pong", 0.5);
    // Without a name, every pending call of the component is dropped.
    a.cancelInvoke();
    frames(60);
    j = takeJournal();
    EXPECT_FALSE(has(j, "a.Ping") || has(j, "a.Pong"));
}

// Two calls fall due in the same frame; the first cancels the second, which must then not run.
TEST_F(RoutineTest, CallCancelledByAnEarlierCallOfTheSameFrameDoesNotRun) {
    Recorder& a = recorded("a");
    Recorder& b = recorded("b");
    // The hook runs inside a's own Ping. That call was scheduled first with the same delay, so b's
    // call is already due when it is cancelled.
    a.on["Ping"] = [&] { b.cancelInvoke("Ping"); };
    a.invoke("Ping", 0.1);
    b.invoke("Ping", 0.1);
    frames(30);
    EXPECT_EQ(a.Calls, 1);
    EXPECT_EQ(b.Calls, 0);
}

TEST_F(RoutineTest, DelayedCallOfADestroyedTargetIsDropped) {
    enum class Gone { ObjectNow, ObjectAtFrameEnd, ComponentOnly };
    for (Gone gone : {Gone::ObjectNow, Gone::ObjectAtFrameEnd, Gone::ComponentOnly}) {
        SCOPED_TRACE(static_cast<int>(gone));
        LogCapture log;
        Engine e;
        GameObject& o = e.createObject("o");
        Recorder& r = o.addComponent<Recorder>();
        r.invoke("Ping", 0.1);
        // The target goes in one of three ways: at once, by a destroy request on the whole object,
        // or by one on the component alone, where the object lives on. The call is due after 0.1
        // s, about six frames, and so after the target is gone in all three.
        if (gone == Gone::ObjectNow) e.destroyNow(o);
        if (gone == Gone::ObjectAtFrameEnd) e.destroy(o);
        if (gone == Gone::ComponentOnly) e.destroy(r);
        for (int i = 0; i < 30; ++i) e.frame(1.0 / 60);
        EXPECT_FALSE(has(takeJournal(), "o.Ping"));
        // The pending entry itself must be gone, beyond merely not being run.
        EXPECT_EQ(e.delayedCallCount(), 0u);
        EXPECT_TRUE(log.messages(LogLevel::Error).empty());
    }
}

TEST_F(RoutineTest, StoppingByNameStopsEveryRoutineOfThatNameOnThatComponentAtOnce) {
    Recorder& a = recorded("a");
    Recorder& b = recorded("b");
    // Two routines share a name, so stopping only the first match would leave one to write
    // "a.waited".
    a.startRoutine("Waiter");
    a.startRoutine("Waiter");
    a.startRoutine("RealWaiter");
    b.startRoutine("Waiter");
    frames(10);  // every one of them is mid-wait
    a.stopRoutine("Waiter");
    // Checked before another frame runs: stopping takes effect inside the call.
    EXPECT_FALSE(a.isRoutineRunning("Waiter"));
    EXPECT_TRUE(a.isRoutineRunning("RealWaiter"));
    EXPECT_TRUE(b.isRoutineRunning("Waiter"));
    frames(150);
    Journal j = takeJournal();
    EXPECT_FALSE(has(j, "a.waited"));
    EXPECT_TRUE(has(j, "a.realwaited"));
    EXPECT_TRUE(has(j, "b.waited"));
    // The two routines left alone have run to their end by now, and the stopped ones must not
    // linger in the count.
    EXPECT_EQ(engine.routineCount(), 0u);
}

// A routine that stops itself by name, directly or from a routine it awaits, runs on to its next
// wait and ends there.
TEST_F(RoutineTest, RoutineStoppingItselfEndsAtItsNextWait) {
    for (const char* name : {"SelfStopper", "NestedSelfStopper"}) {
        SCOPED_TRACE(name);
        LogCapture log;
        Engine e;
        Recorder& r = e.createObject("o").addComponent<Recorder>();
        takeJournal();
        r.startRoutine(name);
        // startRoutine() runs the body up to its first wait before it returns, so the routine has
        // already stopped itself by this line.
        EXPECT_FALSE(r.isRoutineRunning(name));
        for (int i = 0; i < 5; ++i) e.frame(1.0 / 60);
        Journal j = takeJournal();
        // "halted" comes from the stretch between the stop and the next wait, which still runs,
        // and only once. The "resumed" entries would come from after that wait.
        EXPECT_EQ(std::count(j.begin(), j.end(), "o.halted"), 1);
        EXPECT_FALSE(has(j, "o.resumed"));
        EXPECT_FALSE(has(j, "o.nested resumed"));
        EXPECT_EQ(e.routineCount(), 0u);
        EXPECT_TRUE(log.messages(LogLevel::Error).empty());
    }
}

TEST_F(RoutineTest, RoutineAwaitingAnotherResumesWhenItEnds) {
    Recorder& a = recorded("a");
    takeJournal();
    a.startRoutine("Outer");
    // Both entries are there before any frame: starting the outer routine runs it straight into
    // the one it awaits, up to that one's first wait.
    EXPECT_EQ(takeJournal(), (Journal{"a.outer", "a.inner"}));
    frames(59, 1.0 / 60);
    EXPECT_TRUE(a.isRoutineRunning("Outer"));
    // Taking the journal here also clears it, so the one taken below holds the sixtieth frame
    // alone.
    EXPECT_FALSE(has(takeJournal(), "a.inner done"));
    frames(1, 1.0 / 60);
    Journal j = takeJournal();
    auto innerDone = std::find(j.begin(), j.end(), "a.inner done");
    auto outerDone = std::find(j.begin(), j.end(), "a.outer done");
    ASSERT_NE(innerDone, j.end());
    ASSERT_NE(outerDone, j.end());
    // The outer routine carries on in the same frame, directly after the inner one ends, with no
    // entry in between.
    EXPECT_EQ(outerDone, innerDone + 1);
    EXPECT_FALSE(a.isRoutineRunning("Outer"));
}

TEST_F(RoutineTest, StoppingARoutineEndsTheOneItAwaits) {
    Recorder& a = recorded("a");
    a.startRoutine("Outer");
    frames(10);
    a.stopRoutine("Outer");
    frames(120);
    Journal j = takeJournal();
    EXPECT_FALSE(has(j, "a.inner done"));
    EXPECT_FALSE(has(j, "a.outer done"));
    // Neither the stopped routine nor the one it was awaiting may remain registered.
    EXPECT_EQ(engine.routineCount(), 0u);
}

TEST_F(RoutineTest, ExceptionsBecomeErrorRecordsAndTheGameGoesOn) {
    struct Case {
        const char* what;
        std::function<void(Engine&, Recorder&)> begin;
        const char* record;
    };
    const Case cases[] = {
        {"routine", [](Engine&, Recorder& r) { r.startRoutine("Thrower"); }, "Recorder on o: routine Thrower: boom"},
        {"delayed call", [](Engine&, Recorder& r) { r.invoke("Fail", 0.05); }, "Recorder on o: Fail: boom"},
        {"call by name", [](Engine&, Recorder& r) { r.call("Fail"); }, "Recorder on o: Fail: boom"},
        {"message", [](Engine& e, Recorder& r) { e.sendMessage(r.gameObject(), "OnFail"); },
         "Recorder on o: OnFail: boom"},
        {"empty reference in a routine",
         [](Engine&, Recorder& r) {
             // The recorder is passed as a parameter and not captured: a coroutine keeps its
             // parameters in its own frame, but captures live in the lambda object, a temporary
             // that is gone when the routine resumes.
             r.startRoutine([](Recorder& self) -> Routine {
                 // Puts the fault into a later frame, so it is raised while the engine resumes the
                 // routine and not inside startRoutine().
                 co_await nextFrame();
                 // Other was never set, and following it must give the "missing reference" record
                 // instead of a crash.
                 self.note(self.Other->name);
             }(r), "Reader");
         },
         "Recorder on o: routine Reader: missing reference"},
        {"inside an awaited routine",
         [](Engine&, Recorder& r) {
             r.startRoutine([](Recorder& self) -> Routine {
                 // The exception leaves the inner routine and surfaces at this co_await, so the
                 // line after it is skipped. The record carries the name of the outer routine,
                 // "Deep", as the inner one has none.
                 co_await [](Recorder& me) -> Routine {
                     co_await seconds(0.05);
                     me.note("deep");
                     throw std::runtime_error("deep");
                 }(self);
                 self.note("not reached");
             }(r), "Deep");
         },
         "Recorder on o: routine Deep: deep"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LogCapture log;
        Engine e;
        Recorder& r = e.createObject("o").addComponent<Recorder>();
        e.createObject("other").addComponent<Recorder>();
        c.begin(e, r);
        // Ten frames are about 0.17 s, enough for the longest delay among the cases, 0.05 s or
        // about three frames.
        for (int i = 0; i < 10; ++i) e.frame(1.0 / 60);
        std::vector<std::string> errors = log.messages(LogLevel::Error);
        ASSERT_EQ(errors.size(), 1u);
        // Finding the text at position 0 is a prefix test, so the record may go on after it.
        EXPECT_EQ(errors[0].rfind(c.record, 0), 0u) << errors[0];
        Journal j = takeJournal();
        EXPECT_EQ(std::count(j.begin(), j.end(), "other.update"), 10);
        // The component that failed must go on updating too, beside the uninvolved one.
        EXPECT_EQ(std::count(j.begin(), j.end(), "o.update"), 10);
        EXPECT_FALSE(has(j, "o.not reached"));
        EXPECT_EQ(e.routineCount(), 0u);
    }
}

}  // namespace

namespace {

// Deactivating ends an object's routines, so one cannot be started on an inactive object either.
TEST_F(RoutineTest, RoutineCannotStartOnAnInactiveObject) {
    Recorder& r = recorded("sleeper");
    r.gameObject().setActive(false);
    // Clears the entries made by creating and deactivating the object, so that the comparison
    // below sees only what startRoutine() causes.
    takeJournal();
    LogCapture log;
    r.startRoutine("Waiter");
    EXPECT_FALSE(r.isRoutineRunning("Waiter"));
    // Nothing at all may have run, not even the stretch before the routine's first wait.
    EXPECT_EQ(takeJournal(), Journal{});
    EXPECT_TRUE(log.contains(LogLevel::Error, "routine: cannot start Waiter on sleeper: the object is inactive"));
}

}  // namespace
