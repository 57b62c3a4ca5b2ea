// Tweens as the game sees them: values at known times, delays, looping, real and scaled time,
// completion, cancelling, targets that go away, punches, failing callbacks and leaving a scene.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/tween/Tween.h"

using namespace tg;

namespace {

// Writes down what it sees of its object's x in onUpdate and onLateUpdate; Opacity is a number
// for property tweens to write.
class TweenProbe : public Component {
    TG_COMPONENT(TweenProbe)
public:
    float Opacity = 1.0f;
    // Each call adds one entry, so an index counts the frames the component has seen.
    std::vector<float> updateX, lateX;
    void onUpdate() override { updateX.push_back(transform().localPosition().x); }
    void onLateUpdate() override { lateX.push_back(transform().localPosition().x); }
};
void TweenProbe::describe(Schema<TweenProbe>& s) { s.field("Opacity", &TweenProbe::Opacity); }

// The default step for tests that count frames: 12 of them make 0.2 s and 30 make half a second.
constexpr double Frame = 1.0 / 60;

struct TweenTest : ::testing::Test {
    // Some tests provoke errors on purpose, which would clutter the output. The setting belongs to
    // the log and not to this fixture, so TearDown has to put it back.
    void SetUp() override { Log::setConsole(false); }
    void TearDown() override { Log::setConsole(true); }
    void frames(int n, double dt = Frame) {
        for (int i = 0; i < n; ++i) engine.frame(dt);
    }
    Engine engine;
    // Must stay below the engine: members are built in order, and this reference comes from a call
    // on the engine.
    TweenSystem& tweens = engine.add<TweenSystem>();
};

void expectNear(const Vec3& got, const Vec3& want, float tolerance = 1e-4f) {
    EXPECT_NEAR(got.x, want.x, tolerance);
    EXPECT_NEAR(got.y, want.y, tolerance);
    EXPECT_NEAR(got.z, want.z, tolerance);
}

TEST_F(TweenTest, ValueFollowsItsEaseAtKnownTimesThenStops) {
    struct Case {
        Ease ease;
        float at[4];  // after 0.25, 0.5, 0.75 and 1 s
    };
    const Case cases[] = {
        {Ease::Linear, {75, 150, 225, 300}},
        {Ease::EaseInQuad, {18.75f, 75, 168.75f, 300}},
        {Ease::EaseInOutCubic, {18.75f, 150, 281.25f, 300}},
        {Ease::EaseOutBack, {245.2229f, 326.3093f, 319.2410f, 300}},  // overshoots, then settles
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(easeName(c.ease));
        float last = -1;
        int updates = 0;
        // The chained calls set options on the new tween, and their result converts to the id that
        // is used later to ask about it or cancel it.
        TweenId id = tweens.value(0, 300, 1.0f).ease(c.ease).onUpdate([&](float v) {
            last = v;
            ++updates;
        });
        for (float want : c.at) {
            engine.frame(0.25);
            // After 0.25 s EaseInQuad gives 300 * 0.25 * 0.25 = 18.75, and EaseInOutCubic gives
            // 300 * 4 * 0.25 * 0.25 * 0.25, which is the same 18.75.
            EXPECT_NEAR(last, want, 1e-3f);
        }
        EXPECT_EQ(last, 300.0f);  // exactly the end, not a rounding short of it
        EXPECT_FALSE(tweens.isRunning(id));
        frames(3, 0.25);
        // Four frames filled the second. The three after it must not call the callback again.
        EXPECT_EQ(updates, 4);
    }
}

TEST_F(TweenTest, ObjectTweensMoveRotateAndScaleTheirObject) {
    // One row for each kind of object tween: start begins it with a length of one second, and read
    // fetches the value it drives, so a single loop can check them all.
    struct Case {
        const char* what;
        std::function<Tween(TweenSystem&, GameObject&)> start;
        std::function<Vec3(GameObject&)> read;
        // Expected after 0.5 s and after 1 s. The object begins at world X 10 because of its
        // parent, so a move to 14 is at 12 halfway, while the local move starts from 0.
        Vec3 half, end;
    };
    const Case cases[] = {
        {"world position", [](TweenSystem& t, GameObject& o) { return t.move(o, Vec3(14, 0, 0), 1); },
         [](GameObject& o) { return o.transform().position(); }, Vec3(12, 0, 0), Vec3(14, 0, 0)},
        {"local position", [](TweenSystem& t, GameObject& o) { return t.moveLocal(o, Vec3(0, 4, 0), 1); },
         [](GameObject& o) { return o.transform().localPosition(); }, Vec3(0, 2, 0), Vec3(0, 4, 0)},
        {"Euler angles", [](TweenSystem& t, GameObject& o) { return t.rotateLocal(o, Vec3(0, 90, 0), 1); },
         [](GameObject& o) { return o.transform().localEulerAngles(); }, Vec3(0, 45, 0), Vec3(0, 90, 0)},
        {"quaternion",
         [](TweenSystem& t, GameObject& o) { return t.rotateLocal(o, angleAxis(90, Vec3(0, 1, 0)), 1); },
         [](GameObject& o) { return o.transform().localEulerAngles(); }, Vec3(0, 45, 0), Vec3(0, 90, 0)},
        {"scale", [](TweenSystem& t, GameObject& o) { return t.scale(o, Vec3(3, 1, 1), 1); },
         [](GameObject& o) { return o.transform().localScale(); }, Vec3(2, 1, 1), Vec3(3, 1, 1)},
        {"property",
         [](TweenSystem& t, GameObject& o) {
             auto* p = o.getComponent<TweenProbe>();
             Ref<TweenProbe> probe(p);
             // The arguments are the owning component, a getter that supplies the start value, a
             // setter, the end value 0 and the duration of 1 s. Opacity starts at 1, so it passes
             // 0.5 halfway.
             return t.property(*p, [probe] { return probe->Opacity; }, [probe](float v) { probe->Opacity = v; }, 0, 1);
         },
         [](GameObject& o) { return Vec3(o.getComponent<TweenProbe>()->Opacity, 0, 0); }, Vec3(0.5f, 0, 0),
         Vec3(0, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Under a moved parent, so that world and local differ.
        GameObject& parent = engine.createObject("parent");
        parent.transform().setPosition(Vec3(10, 0, 0));
        GameObject& o = engine.createObject("o", &parent);
        o.addComponent<TweenProbe>();
        TweenId id = c.start(tweens, o);
        engine.frame(0.5);
        expectNear(c.read(o), c.half);
        EXPECT_TRUE(tweens.isRunning(id));
        engine.frame(0.5);
        expectNear(c.read(o), c.end);
        EXPECT_FALSE(tweens.isRunning(id));
    }
}

TEST_F(TweenTest, EulerAnglesTurnTheShortWayRound) {
    struct Case {
        Vec3 start, to, half;
    };
    const Case cases[] = {
        {Vec3(0, -10, 0), Vec3(0, 20, 0), Vec3(0, 5, 0)},     // read back as 350: still thirty degrees
        {Vec3(0, 20, 0), Vec3(0, -10, 0), Vec3(0, 5, 0)},
        {Vec3(0, 0, 170), Vec3(0, 0, -170), Vec3(0, 0, 180)},  // through 180, not through 0
    };
    for (const Case& c : cases) {
        GameObject& o = engine.createObject("o");
        o.transform().setLocalEulerAngles(c.start);
        tweens.rotateLocal(o, c.to, 1.0f);
        engine.frame(0.5);
        Quat want = eulerToQuat(c.half);
        // Compared as rotations and not as angles, because 350 and -10 name the same turn. A
        // quaternion and its negative do too, hence the absolute value.
        EXPECT_NEAR(std::abs(glm::dot(o.transform().localRotation(), want)), 1.0f, 1e-5f) << c.half.y << " " << c.half.z;
        engine.frame(0.5);
        EXPECT_NEAR(std::abs(glm::dot(o.transform().localRotation(), eulerToQuat(c.to))), 1.0f, 1e-5f);
    }
}

TEST_F(TweenTest, TweensMoveAfterUpdateAndBeforeLateUpdate) {
    GameObject& o = engine.createObject("o");
    auto& probe = o.addComponent<TweenProbe>();
    tweens.moveLocal(o, Vec3(1, 0, 0), 1.0f);
    engine.frame(0.5);
    engine.frame(0.25);
    // Update still sees what the previous frame's tween step left, 0 and then 0.5, while late
    // update sees this frame's step, 0.5 and then 0.75.
    EXPECT_EQ(probe.updateX, (std::vector<float>{0.0f, 0.5f}));
    EXPECT_EQ(probe.lateX, (std::vector<float>{0.5f, 0.75f}));
}

TEST_F(TweenTest, DelayHoldsTheTweenAndItsStartIsReadWhenItStarts) {
    GameObject& o = engine.createObject("o");
    int updates = 0;
    tweens.moveLocal(o, Vec3(10, 0, 0), 1.0f).delay(0.5f).onUpdate([&](float) { ++updates; });
    engine.frame(0.25);
    EXPECT_EQ(updates, 0);
    o.transform().setLocalPosition(Vec3(2, 0, 0));  // moved while waiting: the tween starts here
    engine.frame(0.5);                              // 0.25 s of delay left, then 0.25 s of movement
    // A quarter of the way from 2 to 10 is 2 + 8 * 0.25 = 4. Had the start been read when the
    // tween was made, this would be 2.5.
    expectNear(o.transform().localPosition(), Vec3(4, 0, 0));
    engine.frame(0.75);
    expectNear(o.transform().localPosition(), Vec3(10, 0, 0));
    // The first frame was spent wholly on the delay and gave no update; the other two gave one
    // each.
    EXPECT_EQ(updates, 2);
}

TEST_F(TweenTest, LoopingPlaysItsLegsAndCompletesAfterTheLast) {
    struct Case {
        const char* what;
        Loop loop;
        // How many times the duration is played. -1 goes on forever, and Loop::Once plays a single
        // leg whatever stands here.
        int legs;
        Ease ease;
        std::vector<float> values;  // after each 0.25 s frame
        int completions;
    };
    const Case cases[] = {
        {"restart twice", Loop::Restart, 2, Ease::Linear, {25, 50, 75, 0, 25, 50, 75, 100, 100}, 1},
        {"ping-pong there and back", Loop::PingPong, 2, Ease::Linear, {25, 50, 75, 100, 75, 50, 25, 0, 0}, 1},
        {"ping-pong back along the curve", Loop::PingPong, 2, Ease::EaseInQuad,
         {6.25f, 25, 56.25f, 100, 56.25f, 25, 6.25f, 0, 0}, 1},
        {"ping-pong three legs", Loop::PingPong, 3, Ease::Linear, {50, 100, 50, 0, 50, 100, 100}, 1},
        {"ping-pong forever", Loop::PingPong, -1, Ease::Linear, {25, 50, 75, 100, 75, 50, 25, 0, 25, 50}, 0},
        {"restart forever", Loop::Restart, -1, Ease::Linear, {25, 50, 75, 0, 25, 50, 75, 0, 25}, 0},
        {"once ignores a count", Loop::Once, 5, Ease::Linear, {25, 50, 75, 100, 100}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        float value = -1;
        int completions = 0;
        // The three-leg case steps by half a second to show a leg boundary landing on a frame.
        double step = c.legs == 3 ? 0.5 : 0.25;
        TweenId id = tweens.value(0, 100, 1.0f)
                         .ease(c.ease)
                         .loop(c.loop, c.legs)
                         .onUpdate([&](float v) { value = v; })
                         .onComplete([&] { ++completions; });
        std::vector<float> seen;
        for (std::size_t i = 0; i < c.values.size(); ++i) {
            engine.frame(step);
            // The lists are compared exactly below, so tiny float errors are rounded away first.
            // Two decimals are enough to keep values such as 56.25.
            seen.push_back(std::round(value * 100) / 100);
        }
        // Between two restart legs the new leg's start shows: "restart twice" reads 0 at 1 s and
        // reaches 100 only when its last leg ends. Every second ping-pong leg runs backwards, so
        // two legs finish at 0 and three at 100.
        EXPECT_EQ(seen, c.values);
        EXPECT_EQ(completions, c.completions);
        // Only the endless rows expect no completion, and those must still be running here.
        EXPECT_EQ(tweens.isRunning(id), c.completions == 0);
        // The callbacks refer to variables of this turn of the loop, so an endless tween left
        // running would write to them after they are gone.
        tweens.cancel(id);
    }
}

TEST_F(TweenTest, LongFramesAndEmptyDurationsLandWhereTheyShould) {
    struct Case {
        const char* what;
        Loop loop;
        int legs;
        // With zero or less the tween ends on its first frame at the end value, even when its loop
        // would go on forever.
        float duration;
        double frame;
        // A negative number here means that only the range 0 to 100 is checked.
        float value;
        bool running;
    };
    const Case cases[] = {
        {"a frame past ten legs of a ping-pong", Loop::PingPong, -1, 1.0f, 10.25, 25, true},
        {"a frame past eleven legs of a ping-pong", Loop::PingPong, -1, 1.0f, 11.25, 75, true},
        {"a frame past every leg", Loop::Restart, 3, 1.0f, 100.0, 100, false},
        {"a frame past every leg of an even ping-pong", Loop::PingPong, 4, 1.0f, 100.0, 0, false},
        {"a tiny leg and a long frame", Loop::Restart, -1, 1e-5f, 1e6, -1, true},
        {"no duration, even looping forever", Loop::PingPong, -1, 0.0f, Frame, 100, false},
        {"a negative duration", Loop::Once, 1, -3.0f, Frame, 100, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        float value = -1;
        int completions = 0;
        TweenId id = tweens.value(0, 100, c.duration)
                         .loop(c.loop, c.legs)
                         .onUpdate([&](float v) { value = v; })
                         .onComplete([&] { ++completions; });
        // One frame may cross many legs. After 10.25 s ten legs are done and the eleventh runs
        // forwards, giving 25. After 11.25 s the twelfth runs backwards, giving 100 - 25 = 75.
        engine.frame(c.frame);
        // The tiny leg is passed about 1e11 times in a single frame, so where in a leg it stops
        // comes down to rounding and no exact value can be expected.
        if (c.value >= 0)
            EXPECT_NEAR(value, c.value, 1e-3f);
        else
            EXPECT_TRUE(value >= 0 && value <= 100) << value;
        EXPECT_EQ(tweens.isRunning(id), c.running);
        EXPECT_EQ(completions, c.running ? 0 : 1);
        // An endless tween would otherwise go on calling back into variables that end with this
        // turn of the loop.
        tweens.cancel(id);
    }
}

TEST_F(TweenTest, RealTimeIgnoresTheTimeScaleAndScaledTimeFollowsIt) {
    Time::setTimeScale(0.001f);
    float real = -1, scaled = -1;
    int realDone = 0;
    tweens.value(0, 1, 0.5f).realTime().onUpdate([&](float v) { real = v; }).onComplete([&] { ++realDone; });
    TweenId slow = tweens.value(0, 1, 0.5f).onUpdate([&](float v) { scaled = v; });
    frames(29);
    // 29 frames make about 0.483 s, just short of the half second.
    EXPECT_EQ(realDone, 0);
    EXPECT_LT(real, 1.0f);
    frames(1);  // the thirtieth frame of 1/60 s ends half a second of real time
    // Thirty steps of 1/60 s need not add up to exactly 0.5 in binary, yet the tween has to finish
    // on this frame and land on 1 exactly.
    EXPECT_EQ(realDone, 1);
    EXPECT_EQ(real, 1.0f);
    EXPECT_GT(scaled, 0.0f);  // it moves, but only by a thousandth of the way
    // Half a second of real time is 0.0005 s of game time at this scale, and 0.0005 / 0.5 = 0.001.
    EXPECT_NEAR(scaled, 0.001f, 1e-5f);
    EXPECT_TRUE(tweens.isRunning(slow));

    Time::setTimeScale(0.0f);  // paused: a scaled tween holds still
    float held = scaled;
    frames(10);
    EXPECT_EQ(scaled, held);
}

TEST_F(TweenTest, CompletionFiresOnceAndMayStartTheNextTween) {
    // A button's pulse: shrink, and when that ends grow back, each over 0.2 s of real time.
    GameObject& button = engine.createObject("button");
    Vec3 atComplete(0);
    int completions = 0;
    // Starts as true, so that the false expected below can only come from the callback.
    bool runningInside = true;
    TweenId second;
    TweenId first = tweens.scale(button, Vec3(0.98f), 0.2f)
                        .ease(Ease::EaseInOutSine)
                        .realTime()
                        .onComplete([&] {
                            ++completions;
                            atComplete = button.transform().localScale();
                            // The callback holds first by reference. It is read only when the
                            // tween completes, long after the id has been assigned.
                            runningInside = tweens.isRunning(first);
                            Vec3 now = button.transform().localScale();
                            // 1.0204082 is about 1 / 0.98, so this grows the button back to 1
                            // within rounding.
                            second = tweens.scale(button, now * 1.0204082f, 0.2f).ease(Ease::EaseInOutSine).realTime();
                        });
    // Eleven frames make about 0.183 s of the 0.2 s, so the twelfth is the one that ends it.
    frames(11);
    EXPECT_EQ(completions, 0);
    frames(1);
    EXPECT_EQ(completions, 1);
    // The exact end value must already be on the object when the completion callback runs, because
    // the next tween is worked out from it.
    EXPECT_EQ(atComplete, Vec3(0.98f));
    // A tween counts as ended before its completion callback is called.
    EXPECT_FALSE(runningInside);
    // The next tween takes its first step in the next frame, so it too lasts twelve frames.
    frames(11);
    EXPECT_TRUE(tweens.isRunning(second));
    frames(1);
    EXPECT_FALSE(tweens.isRunning(second));
    expectNear(button.transform().localScale(), Vec3(1.0f), 1e-5f);
    frames(30);
    EXPECT_EQ(completions, 1);
}

TEST_F(TweenTest, CancellingStopsWithoutCompletingAndSparesTheRest) {
    GameObject& a = engine.createObject("a");
    GameObject& b = engine.createObject("b");
    auto& probe = a.addComponent<TweenProbe>();
    Ref<TweenProbe> ref(probe);
    int completions = 0;
    auto count = [&] { ++completions; };
    TweenId move = tweens.moveLocal(a, Vec3(1, 0, 0), 1).onComplete(count);
    TweenId fade =
        tweens.property(probe, [ref] { return ref->Opacity; }, [ref](float v) { ref->Opacity = v; }, 0, 1).onComplete(count);
    // A value tween has no object of its own. Naming the component as its owner is what lets
    // cancelAll on the object reach it.
    TweenId owned = tweens.value(0, 1, 1).owner(probe).onComplete(count);
    TweenId other = tweens.moveLocal(b, Vec3(1, 0, 0), 1).onComplete(count);
    TweenId loose = tweens.value(0, 1, 1).onComplete(count);
    // Declared before the tween is made because the callback refers to it. The id is in place by
    // the first frame, when the callback runs and cancels its own tween from inside the update.
    TweenId selfCancelling;
    selfCancelling = tweens.value(0, 1, 1).onUpdate([&](float) { tweens.cancel(selfCancelling); }).onComplete(count);
    engine.frame(0.5);

    tweens.cancel(loose);
    tweens.cancel(loose);         // already ended
    tweens.cancel(TweenId{});     // names nothing
    tweens.cancel(TweenId{999});  // never made
    tweens.cancelAll(a);          // the move, and the tweens of its component
    for (TweenId id : {move, fade, owned, loose, selfCancelling}) EXPECT_FALSE(tweens.isRunning(id)) << id.value;
    EXPECT_TRUE(tweens.isRunning(other));
    Vec3 stopped = a.transform().localPosition();
    // Another full second, enough for any tween still alive to move on and complete.
    frames(2, 0.5);
    EXPECT_EQ(a.transform().localPosition(), stopped);
    // Opacity went from 1 towards 0 for half of its second and must stay where the cancel left it.
    EXPECT_EQ(probe.Opacity, 0.5f);
    EXPECT_EQ(b.transform().localPosition(), Vec3(1, 0, 0));
    EXPECT_EQ(completions, 1);  // only b's move
    // Cancelled and completed tweens are both gone from the system, not merely stopped.
    EXPECT_EQ(tweens.count(), 0u);
}

TEST_F(TweenTest, ATweenWhoseTargetIsDestroyedEndsQuietly) {
    LogCapture log;
    GameObject& a = engine.createObject("a");
    GameObject& b = engine.createObject("b");
    auto& probe = b.addComponent<TweenProbe>();
    int completions = 0, ownedUpdates = 0;
    TweenId move = tweens.moveLocal(a, Vec3(1, 0, 0), 1).onComplete([&] { ++completions; });
    // This tween is tied to b only through the component that owns it, while the move is tied to a
    // directly. Both ties must end a tween when the object goes.
    TweenId owned = tweens.value(0, 1, 1)
                        .owner(probe)
                        .onUpdate([&](float) { ++ownedUpdates; })
                        .onComplete([&] { ++completions; });
    engine.frame(0.25);
    // From here on the references to a and b are no longer valid, so the checks below use only the
    // ids and the counters.
    engine.destroyNow(a);
    engine.destroyNow(b);
    // Together with the first frame this is 1.25 s, past the end of both tweens, so a completion
    // still to come would have shown.
    frames(4, 0.25);
    EXPECT_FALSE(tweens.isRunning(move));
    EXPECT_FALSE(tweens.isRunning(owned));
    EXPECT_EQ(ownedUpdates, 1);
    EXPECT_EQ(completions, 0);
    EXPECT_TRUE(log.messages(LogLevel::Error).empty());
}

TEST_F(TweenTest, PunchScaleShakesAboutTheStartAndReturnsToIt) {
    GameObject& o = engine.createObject("o");
    o.transform().setLocalScale(Vec3(2));
    int completions = 0;
    tweens.punchScale(o, Vec3(0.5f), 1.0f).onComplete([&] { ++completions; });
    float high = 2, low = 2;
    int highFrame = -1, lowFrame = -1;
    // Stops one frame short of the full second, so the shake is measured on its own and the
    // sixtieth frame is left to show the return.
    for (int i = 0; i < 59; ++i) {
        engine.frame(Frame);
        float x = o.transform().localScale().x;
        if (x > high) high = x, highFrame = i;
        if (x < low) low = x, lowFrame = i;
    }
    // It swells first, by about the amount, then swings back past the start by less.
    EXPECT_GT(high, 2.4f);
    EXPECT_LT(high, 2.5f);
    EXPECT_GT(low, 1.6f);
    EXPECT_LT(low, 1.7f);
    EXPECT_LT(highFrame, lowFrame);
    engine.frame(Frame);
    EXPECT_EQ(completions, 1);
    expectNear(o.transform().localScale(), Vec3(2), 1e-6f);
}

TEST_F(TweenTest, AThrowingCallbackEndsOnlyItsOwnTween) {
    LogCapture log;
    Ref<GameObject> empty;
    int frame = 0, steadyUpdates = 0, steadyDone = 0;
    // The door sits under a parent so that the error message has a full path to show, House/Door.
    GameObject& door = engine.createObject("Door", &engine.createObject("House"));
    TweenId throwing = tweens.moveLocal(door, Vec3(1), 1).onUpdate([&](float) {
        // Throws on the second update, at 0.5 s. The counter staying at 2 shows that the callback
        // was not called again.
        if (++frame == 2) throw std::runtime_error("boom");
    });
    // Completes in the very first frame, where using the empty reference throws. Its error is
    // therefore logged before the other one, although this tween was made second.
    TweenId emptyRef = tweens.value(0, 1, 0.25f).onComplete([&] { empty->name = "x"; });
    TweenId steady =
        tweens.value(0, 1, 1).onUpdate([&](float) { ++steadyUpdates; }).onComplete([&] { ++steadyDone; });
    frames(4, 0.25);
    EXPECT_FALSE(tweens.isRunning(throwing));
    EXPECT_FALSE(tweens.isRunning(emptyRef));
    EXPECT_EQ(frame, 2);
    // The steady tween is updated in all four frames and completes, untouched by the two failures
    // around it.
    EXPECT_EQ(steadyUpdates, 4);
    EXPECT_EQ(steadyDone, 1);
    EXPECT_FALSE(tweens.isRunning(steady));
    auto errors = log.messages(LogLevel::Error);
    ASSERT_EQ(errors.size(), 2u);
    // A search from position 0 that returns 0 means the message begins with this text; the wording
    // after it is left open. No "on" part comes before "stopped", since this tween has no object.
    EXPECT_EQ(errors[0].rfind("tween: tween " + std::to_string(emptyRef.value) + " stopped", 0), 0u) << errors[0];
    EXPECT_EQ(errors[1], "tween: tween " + std::to_string(throwing.value) + " on House/Door stopped: a callback threw: boom");
}

TEST_F(TweenTest, LeavingASceneEndsEveryTween) {
    GameObject& o = engine.createObject("o");
    int completions = 0;
    TweenId move = tweens.moveLocal(o, Vec3(1, 0, 0), 1).onComplete([&] { ++completions; });
    // This one has no owner and runs on real time, so losing the scene's objects would not end it;
    // leaving the scene has to.
    TweenId count = tweens.value(0, 1, 1).realTime().onComplete([&] { ++completions; });
    engine.frame(0.25);
    engine.requestSceneChange("Next", -1, "", [](Engine&, Scene&) { return true; });
    engine.frame(0.25);
    EXPECT_FALSE(tweens.isRunning(move));
    EXPECT_FALSE(tweens.isRunning(count));
    EXPECT_EQ(tweens.count(), 0u);
    // Two more seconds, longer than either tween, so a late completion would be counted.
    frames(8, 0.25);
    EXPECT_EQ(completions, 0);

    // The new scene's tweens run as usual.
    float value = 0;
    tweens.value(0, 1, 0.5f).onUpdate([&](float v) { value = v; });
    frames(2, 0.25);
    EXPECT_EQ(value, 1.0f);
}

}  // namespace
