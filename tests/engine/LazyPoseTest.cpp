// A pose is worked out as it is read, and a held gun put in the hand when it is read where nothing
// is drawn. Both must give, to the bit, what working everything out at once gives: whichever nodes
// are read, in whatever order, before or after the pose is finished or another clip comes; and for
// the gun, whether it is read at once, frames later, or after it was put away and taken out again.
#include <gtest/gtest.h>

#include <functional>

#include "engine/anim/AnimationClip.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/render/Model.h"
#include "engine/render/ModelLoader.h"
#include "engine/render/Models.h"
#include "engine/render/RenderComponents.h"
#include "support/GameRun.h"

using namespace tg;

namespace {

const std::string Fixtures = TOWNGUARD_TEST_FIXTURES;

struct Placement {
    Vec3 t, s;
    Quat r;
    bool operator==(const Placement& o) const { return t == o.t && s == o.s && r == o.r; }
};

std::vector<Placement> readAll(const Pose& p) {
    std::vector<Placement> out;
    for (std::size_t i = 0; i < p.nodeCount(); ++i) out.push_back({p.translation(i), p.scale(i), p.rotation(i)});
    return out;
}

TEST(LazyPose, EveryOrderOfReadingGivesTheSameNodes) {
    std::string error;
    auto m = loadModelFile(Fixtures + "/models/two_bone.glb", "two_bone", error);
    ASSERT_TRUE(m) << error;
    const AnimationClip* bend = m->clip("Bend");
    const AnimationClip* rest = m->clip("Rest");
    ASSERT_TRUE(bend && rest);
    const int tip = m->nodeIndex("tip"), root = m->nodeIndex("root");
    ASSERT_GE(tip, 0);
    ASSERT_GE(root, 0);
    const std::size_t n = m->nodes.size();

    // A cross-fade between two moments of the bend that leaves part of the weight to the rest
    // pose, so finishing matters.
    auto play = [&](Pose& p, bool both) {
        bend->sample(0.35f, true, 0.55f, p);
        if (both) bend->sample(0.8f, true, 0.3f, p);
    };
    Pose whole;
    whole.resize(n, m->restMorph.size());
    whole.clear();
    play(whole, true);
    whole.finish(m->rest, m->restMorph);
    whole.settleAll();
    const std::vector<Placement> expected = readAll(whole);
    // The bend is really there: the tip is turned away from its rest.
    ASSERT_NE(expected[static_cast<std::size_t>(tip)].r, m->rest[static_cast<std::size_t>(tip)].rotation);

    struct Case {
        const char* name;
        std::function<void(Pose&)> frame;  // plays, finishes and reads some nodes early
    };
    const Case cases[] = {
        {"the tip alone, then the rest",
         [&](Pose& p) {
             play(p, true);
             p.finish(m->rest, m->restMorph);
             (void)p.rotation(static_cast<std::size_t>(tip));
         }},
        {"backwards, one at a time",
         [&](Pose& p) {
             play(p, true);
             p.finish(m->rest, m->restMorph);
             for (std::size_t i = n; i-- > 0;) (void)p.translation(i);
         }},
        {"a chain with an unknown node in it",
         [&](Pose& p) {
             play(p, true);
             p.finish(m->rest, m->restMorph);
             p.settle({root, -1, tip, 99});
         }},
        {"read before finishing",
         [&](Pose& p) {
             play(p, true);
             p.settle({tip});
             p.finish(m->rest, m->restMorph);
         }},
        {"read between two clips",
         [&](Pose& p) {
             play(p, false);
             (void)p.scale(static_cast<std::size_t>(tip));
             bend->sample(0.8f, true, 0.3f, p);
             p.finish(m->rest, m->restMorph);
         }},
    };
    Pose p;
    p.resize(n, m->restMorph.size());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same pose reused frame after frame, as an animator does, with another frame between.
        p.clear();
        rest->sample(0.9f, true, 1.0f, p);
        p.finish(m->rest, m->restMorph);
        (void)readAll(p);
        p.clear();
        c.frame(p);
        EXPECT_TRUE(readAll(p) == expected);
    }
}

// The test fixtures' models and animators in place of the game's while it lives, the console quiet.
struct FixtureContent {
    const std::string before = Models::contentDir();
    FixtureContent() {
        tgtest::registerAll();
        Log::setConsole(false);
        Models::setContentDir(Fixtures);
        Models::clear();
        AnimatorController::clearCache();
    }
    ~FixtureContent() {
        Models::clear();
        Models::setContentDir(before);
        AnimatorController::clearCache();
        Log::setConsole(true);
    }
};

// Two copies of the bending arm with a gun at its tip: one put in the hand every step (as where it
// is drawn), one only when read.
struct Arm {
    Engine engine;
    AnimationSystem& animation = engine.add<AnimationSystem>();
    Animator* animator = nullptr;
    GameObject* holder = nullptr;
    GameObject* gun = nullptr;
    explicit Arm(bool whenRead) {
        animation.setFollowWhenRead(whenRead);
        GameObject& o = engine.createObject("Arm");
        o.addComponent<MeshRenderer>().mesh = "two_bone";
        holder = &engine.createObject("Hand", &o);
        BoneAttachment& b = holder->addComponent<BoneAttachment>();
        b.bone = "tip";
        b.rotation = {0, 30, 0};
        gun = &engine.createObject("Gun", holder);
        gun->transform().setLocalPosition({0, 1, 0.25f});
        animator = &o.addComponent<Animator>();
        animator->controller = "Arm";
    }
    Placement gunNow() {
        BoneAttachment::bringUp(*gun);
        return {gun->transform().position(), gun->transform().lossyScale(), gun->transform().rotation()};
    }
};

TEST(LazyPose, AGunPutInTheHandWhenReadIsWhereEveryStepWouldHavePutIt) {
    FixtureContent content;
    {
        Arm every(false), whenRead(true);
        struct Step {
            int frames;
            const char* then;  // "bend", "straighten", "put away", "take out" or ""
            bool read;
        };
        const Step steps[] = {
            {5, "", true},
            {3, "bend", false},          // not read for a while, then read mid-fade
            {6, "", true},
            {2, "put away", false},      // put away while due: stays where this step put it
            {4, "", false},
            {1, "take out", true},       // read before the next step
            {1, "straighten", true},
            {20, "", true},
        };
        int k = 0;
        for (const Step& s : steps) {
            SCOPED_TRACE(k++);
            for (Arm* a : {&every, &whenRead}) {
                for (int f = 0; f < s.frames; ++f) a->engine.frame(1.0 / 60);
                const std::string then = s.then;
                if (then == "bend") a->animator->setBool("Bent", true);
                if (then == "straighten") a->animator->setBool("Bent", false);
                if (then == "put away") a->holder->setActive(false);
                if (then == "take out") a->holder->setActive(true);
            }
            if (s.read) EXPECT_TRUE(every.gunNow() == whenRead.gunNow());
        }
        // And it moved: the test would pass on a gun that never left its first place otherwise.
        const Placement last = whenRead.gunNow();
        whenRead.animator->setBool("Bent", true);
        for (int f = 0; f < 30; ++f) whenRead.engine.frame(1.0 / 60);
        EXPECT_GT(glm::distance(whenRead.gunNow().t, last.t), 0.5f);
    }
}

// An animator's pose is sampled when first read, from where its states stood at the step: what
// changes between the step and the read (a blend's parameter, a trigger, another controller named,
// the animator destroyed) must not show in it.
TEST(LazyPose, APoseSampledWhenReadIsTheStepsWhateverChangesBeforeTheRead) {
    FixtureContent content;
    {
        struct Case {
            const char* what;
            std::function<void(Animator&)> change;
        };
        const Case cases[] = {
            {"the blend's parameter moved", [](Animator& a) { a.setFloat("Speed", 1.9f); }},
            {"a trigger set", [](Animator& a) { a.setTrigger("Flick"); }},
            {"another controller named",
             [](Animator& a) {
                 a.controller = "Missing";
                 a.setFloat("Speed", 0.0f);
             }},
        };
        auto pose = [](Arm& arm) -> const Pose& { return arm.engine.find("Arm")->getComponent<MeshRenderer>()->pose(); };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            Arm read(true), changed(true);
            for (Arm* a : {&read, &changed}) {
                a->animator->setFloat("Speed", 0.7f);  // into the blend, between its two clips
                for (int f = 0; f < 9; ++f) a->engine.frame(1.0 / 60);
            }
            ASSERT_EQ(read.animator->currentState(), "Moving");
            const std::vector<Placement> atStep = readAll(pose(read));
            c.change(*changed.animator);
            EXPECT_TRUE(readAll(pose(changed)) == atStep);
        }
        // Destroyed before anything read its last step's pose: the figure keeps that pose, it does
        // not fall to nothing.
        Arm gone(true);
        gone.animator->setBool("Bent", true);
        for (int f = 0; f < 9; ++f) gone.engine.frame(1.0 / 60);
        gone.engine.destroy(*gone.animator);
        gone.engine.frame(1.0 / 60);
        const Pose& left = pose(gone);
        const int root = gone.engine.find("Arm")->getComponent<MeshRenderer>()->model()->nodeIndex("root");
        EXPECT_GT(glm::length(left.scale(static_cast<std::size_t>(root))), 0.5f);
    }
}

}  // namespace
