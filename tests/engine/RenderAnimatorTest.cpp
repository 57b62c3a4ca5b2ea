// Animators as game code drives them: a bool parameter bends the arm (through a cross-fade),
// a trigger plays a one-shot state that returns on its exit time and is used up, a float blends
// two clips; a gun held by a BoneAttachment follows the bone; faulty controllers are refused with
// their place named, and unknown parameters are logged once.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/render/Models.h"
#include "engine/render/RenderComponents.h"
#include "support/GameRun.h"
#include "support/TempDir.h"

using namespace tg;

namespace {

const std::string Fixtures = TOWNGUARD_TEST_FIXTURES;

// Sets up one arm with an animator and a gun that follows its tip bone. The models folder, the two
// caches and the log's console setting are shared by the whole process, so the destructor puts the
// folder back, empties the caches and turns the console on.
struct AnimatorTest : ::testing::Test {
    AnimatorTest() {
        tgtest::registerAll();
        Log::setConsole(false);
        before = Models::contentDir();
        Models::setContentDir(Fixtures);
        Models::clear();
        AnimatorController::clearCache();
        GameObject& o = engine.createObject("Arm");
        MeshRenderer& r = o.addComponent<MeshRenderer>();
        r.mesh = "two_bone";
        GameObject& gun = engine.createObject("Gun", &o);
        BoneAttachment& b = gun.addComponent<BoneAttachment>();
        b.bone = "tip";
        b.offset = {0, 1, 0};  // the far end of the tip's bone
        animator = &o.addComponent<Animator>();
        animator->controller = "Arm";
        renderer = &r;
        // The local reference gun hides the member of the same name, hence this->.
        this->gun = &gun;
    }
    ~AnimatorTest() override {
        // The fixture's models are dropped so that a later test with another folder is not served
        // them from the cache. The engine member is still alive here, as members are destroyed
        // after this body.
        Models::clear();
        Models::setContentDir(before);
        AnimatorController::clearCache();
        Log::setConsole(true);
    }
    // Runs whole frames of 1/60 s, rounded to the nearest: 0.1 s is 6 frames and 1/60 s is 1.
    // Without the added half, a product that falls just short of a whole number would lose a
    // frame.
    void seconds(float s) {
        for (int i = 0; i < static_cast<int>(s * 60.0f + 0.5f); ++i) engine.frame(1.0 / 60);
    }
    Vec3 gunAt() { return gun->transform().position(); }

    std::string before;
    Engine engine;
    // Must stay below engine: members are initialised in the order they are declared, and this one
    // is made by the engine.
    AnimationSystem& animation = engine.add<AnimationSystem>();
    Animator* animator = nullptr;
    MeshRenderer* renderer = nullptr;
    GameObject* gun = nullptr;
};

TEST_F(AnimatorTest, ABoolParameterBendsTheArmThroughACrossFade) {
    seconds(0.5f);
    EXPECT_EQ(animator->currentState(), "Rest");
    EXPECT_TRUE(renderer->posed());
    EXPECT_NEAR(glm::distance(gunAt(), Vec3(0, 2, 0)), 0.0f, 1e-3f) << "upright at rest";

    animator->setBool("Bent", true);
    EXPECT_TRUE(animator->getBool("Bent"));
    // Six frames cover about 0.1 s of the 0.25 s fade. The animator already names the state it is
    // heading for, while the pose is still a mixture of both.
    seconds(0.1f);
    EXPECT_EQ(animator->currentState(), "Bend");
    EXPECT_TRUE(animator->inTransition());
    const Vec3 midway = gunAt();
    EXPECT_GT(midway.x, 0.05f);
    EXPECT_LT(midway.x, 0.95f) << "part-way through the quarter-second fade";
    seconds(0.3f);
    EXPECT_FALSE(animator->inTransition());
    // The tip turns about its joint at (0, 1, 0). A quarter turn to the right makes the offset (0,
    // 1, 0) into (1, 0, 0), which puts the gun at (1, 1, 0).
    EXPECT_NEAR(glm::distance(gunAt(), Vec3(1, 1, 0)), 0.0f, 1e-3f) << "bent to the right";

    animator->setBool("Bent", false);
    seconds(0.5f);
    EXPECT_EQ(animator->currentState(), "Rest");
    EXPECT_NEAR(glm::distance(gunAt(), Vec3(0, 2, 0)), 0.0f, 1e-3f);
}

// The bone a held gun follows can be changed while it is held: each change is followed from the
// next frame, an unknown bone leaves the gun where it was, and a known one takes it up again.
TEST_F(AnimatorTest, AHeldGunFollowsTheBoneItIsGivenEvenWhenChanged) {
    animator->setBool("Bent", true);
    seconds(0.5f);
    auto& held = *gun->getComponent<BoneAttachment>();
    struct Case {
        const char* bone;
        Vec3 at;
    };
    const Case cases[] = {
        {"tip", {1, 1, 0}},      // the bent tip's far end
        {"root", {0, 1, 0}},     // the root's far end: where the tip starts
        {"no such", {0, 1, 0}},  // stays where it was
        {"tip", {1, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bone);
        held.bone = c.bone;
        seconds(0.05f);
        EXPECT_NEAR(glm::distance(gunAt(), c.at), 0.0f, 1e-3f);
    }
    // Its turn in the bone's space, changed while held, is taken up too.
    const Quat before = gun->transform().rotation();
    held.rotation = {0, 90, 0};
    seconds(0.05f);
    const Quat after = gun->transform().rotation();
    EXPECT_NEAR(glm::degrees(glm::angle(glm::inverse(before) * after)), 90.0f, 0.5f);
}

TEST_F(AnimatorTest, ATriggerPlaysItsStateOnceAndIsUsedUp) {
    seconds(0.1f);
    animator->setTrigger("Flick");
    // One frame is enough for the trigger to be seen, to start the state and to be cleared.
    seconds(1.0f / 60.0f);
    EXPECT_EQ(animator->currentState(), "Flick");
    EXPECT_FALSE(animator->getBool("Flick")) << "the trigger is consumed by the transition it fired";
    // The clip lasts 1 s at speed 2: half a second, then back to rest on the exit time.
    seconds(0.3f);
    // About 0.32 s of the half second has gone by here; the next 0.3 s goes past its end.
    EXPECT_EQ(animator->currentState(), "Flick");
    seconds(0.3f);
    EXPECT_EQ(animator->currentState(), "Rest");
}

TEST_F(AnimatorTest, AFloatBlendsBetweenClips) {
    seconds(0.1f);
    struct Case {
        float speed;
        float x;  // where the gun's end sits across: 0 upright, 1 bent
    };
    // Speed 5 expects the same as speed 2: above the top of the blend the pose holds and does not
    // bend further. The cases run one after another on the same animator, without a return to
    // rest.
    for (const Case& c : {Case{1.0f, 0.5f}, Case{2.0f, 1.0f}, Case{5.0f, 1.0f}}) {
        animator->setFloat("Speed", c.speed);
        seconds(0.1f);
        EXPECT_EQ(animator->currentState(), "Moving");
        // Half of each rotation, summed and normalised, is the 45 degree bend.
        const Vec3 end = gunAt();
        // The angle from upright, measured at the joint at height 1, as a share of 90 degrees. An
        // end at (0.707, 1.707) gives atan2(0.707, 0.707), or 45 degrees, so 0.5.
        const float across = std::atan2(end.x, end.y - 1.0f) / glm::radians(90.0f);
        EXPECT_NEAR(across, c.x, 0.02f) << "speed " << c.speed;
    }
}

TEST_F(AnimatorTest, UnknownParametersAndMissingControllersAreLoggedOnce) {
    LogCapture log;
    for (int i = 0; i < 3; ++i) animator->setBool("Crouch", true);
    // Asked before the warnings are counted, so the count also shows that reading an unknown
    // parameter adds no second warning.
    EXPECT_FALSE(animator->getBool("Crouch"));
    EXPECT_EQ(log.count(LogLevel::Warn, "anim: Arm: the animator \"Arm\" has no parameter \"Crouch\""), 1u);

    animator->controller = "NoSuchController";
    // Setting a parameter and running a frame both need the controller, yet six such chances may
    // log only one error. The 2 is not kept either, and reads back as 0.
    for (int i = 0; i < 3; ++i) {
        animator->setFloat("Speed", 2.0f);
        engine.frame(1.0 / 60);
    }
    EXPECT_EQ(animator->getFloat("Speed"), 0.0f);
    EXPECT_EQ(log.messages(LogLevel::Error).size(), 1u);
    EXPECT_TRUE(log.containsSubstring(LogLevel::Error, "anim: " + Fixtures + "/animators/NoSuchController.json: there is no such controller"));
}

TEST(AnimatorController, AFaultyControllerIsRefusedWithItsPlaceNamed) {
    struct Case {
        const char* json;
        const char* fault;
    };
    const Case cases[] = {
        {R"({"states": []})", "\"states\": must be a non-empty array"},
        {R"({"states": [{"name": "A"}]})", "states[0] \"A\": needs a \"clip\" or a \"blend\""},
        {R"({"states": [{"name": "A", "clip": "Idle"}], "transitions": [{"from": "A", "to": "B", "exitTime": 1}]})",
         "transitions[0]: \"to\": no state \"B\""},
        {R"({"parameters": [{"name": "Dead", "type": "bool"}], "states": [{"name": "A", "clip": "Idle"}],
            "transitions": [{"from": "Any", "to": "A", "when": [{"parameter": "Dead", "greater": 1}]}]})",
         "\"greater\" is for float parameters"},
        {R"({"states": [{"name": "A", "clip": "Idle"}], "transitions": [{"from": "Any", "to": "A", "when": [{"parameter": "Speed", "less": 1}]}]})",
         "no parameter \"Speed\""},
        {R"({"parameters": [{"name": "S", "type": "float"}], "states": [{"name": "A", "blend": {"parameter": "S",
            "clips": [{"clip": "Run", "at": 2}, {"clip": "Walk", "at": 1}]}}]})",
         "\"at\" must be above the clip before's"},
        {R"({"states": [{"name": "A", "clip": "Idle"}], "transitions": [{"from": "A", "to": "A"}]})",
         "needs a \"when\" or an \"exitTime\""},
        {R"({"parameters": [{"name": "X", "type": "int"}], "states": [{"name": "A", "clip": "Idle"}]})",
         "parameters[0]: \"type\" must be \"float\", \"bool\" or \"trigger\""},
    };
    tg::test::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        // The stream is a temporary that closes at the end of this statement, so the text is fully
        // written before read() opens the file. A named stream would still be open at that point.
        std::ofstream(dir.file("c.json")) << c.json;
        std::vector<std::string> errors;
        EXPECT_FALSE(AnimatorController::read(dir.file("c.json"), "c", errors));
        bool found = false;
        // One error has to carry both the fault and, at its very start, the file's path. Any error
        // in the list will do, as a faulty file may give more than one.
        for (auto& e : errors) found = found || (e.find(c.fault) != std::string::npos && e.rfind(dir.file("c.json") + ": ", 0) == 0);
        EXPECT_TRUE(found) << (errors.empty() ? "no error" : errors.front());
    }
    // The controller the characters use is sound.
    std::vector<std::string> errors;
    EXPECT_TRUE(AnimatorController::read(std::string(TOWNGUARD_SOURCE_CONTENT) + "/animators/Soldier.json", "Soldier", errors));
    EXPECT_TRUE(errors.empty()) << errors.front();
}

}  // namespace
