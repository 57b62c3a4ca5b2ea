// Guns as a player feels them: each kind of content/guns.json with its figures, the rate of fire
// held to, the spread growing shot by shot and settling once the trigger rests, the kick
// handed to the camera, and a guns file with faults named entry by entry.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/data/SceneFile.h"
#include "game/characters/CharacterMotor.h"
#include "game/characters/Gun.h"
#include "game/characters/GunKinds.h"
#include "game/characters/CharacterHealth.h"
#include "engine/render/RenderComponents.h"
#include "support/GameRun.h"

using namespace tg;
using namespace tg::game;

namespace {

// Every count of frames below comes from this step: 0.3 s held is 18 frames, 3 s is 180.
constexpr double Dt = 1.0 / 60.0;

// A shooter and his gun built from JSON text, with no scene file. `gunFields` is pasted in behind
// the gun's "type" and its comma, so it must hold at least one "key": value pair and no trailing
// comma.
struct Range {
    Engine engine;
    TemplateLibrary templates{engine, ""};
    Gun* gun = nullptr;
    CharacterMotor* motor = nullptr;
    explicit Range(const std::string& gunFields) {
        tgtest::registerAll();
        Log::setConsole(false);
        // Slot 0 is empty and `StartSlot` is 1, so the gun under test is the one in hand from the
        // start.
        ParseResult parsed = parseJson(R"({"objects": [{"name": "Shooter", "components": [
            {"type": "CharacterMotor", "StartSlot": 1, "Weapons": [null, {"ref": "Shooter/Gun", "component": "Gun"}]}],
          "children": [{"name": "Gun", "components": [{"type": "Gun", )" + gunFields + "}]}]}]}");
        if (!parsed.value) throw std::runtime_error(parsed.error);
        std::vector<std::string> errors;
        // The callback refers to `parsed` and `errors`, both locals here, so the requested change
        // is applied before the constructor returns.
        engine.requestSceneChange("Range", -1, "range.json", [&](Engine& e, Scene&) {
            return SceneFile::build(e, templates, *parsed.value, "range.json", errors);
        });
        if (!engine.applyPendingSceneChange()) throw std::runtime_error(errors.empty() ? "refused" : errors[0]);
        gun = engine.find("Shooter/Gun")->getComponent<Gun>();
        motor = engine.find("Shooter")->getComponent<CharacterMotor>();
        engine.frame(Dt);
    }
    ~Range() { Log::setConsole(true); }
    // Holds the trigger for `seconds`: the shots fired.
    int hold(double seconds, bool aiming = false) {
        const int before = gun->shotsFired();
        // Rounded, not cut off: 0.3 / Dt may land a hair under 18, and a plain cast would then
        // lose a frame.
        for (int i = 0; i < static_cast<int>(std::lround(seconds / Dt)); ++i) {
            // Input is given anew before each frame; letting go of the trigger is simply not
            // calling this, as `rest` does.
            motor->inputFire();
            if (aiming) motor->inputZoom();
            engine.frame(Dt);
        }
        return gun->shotsFired() - before;
    }
    void rest(double seconds) {
        for (int i = 0; i < static_cast<int>(std::lround(seconds / Dt)); ++i) engine.frame(Dt);
    }
};

TEST(Guns, EachKindTakesItsFiguresAndFiresAtItsRate) {
    // Without this an empty list would pass, as the loop would check nothing.
    ASSERT_EQ(gunKinds().size(), 4u);
    for (const GunKind& k : gunKinds()) {
        SCOPED_TRACE(k.name);
        Range r(R"("Kind": ")" + k.name + R"(", "ClipSize": 1000)");
        EXPECT_EQ(r.gun->Damage, k.damage);
        EXPECT_EQ(r.gun->ClipSize, k.clipSize) << "the kind's clip, whatever the scene said";
        EXPECT_EQ(r.gun->Clip, k.clipSize);
        r.gun->ClipSize = r.gun->Clip = 1000;  // no reloads in the way of the count
        const int shots = r.hold(3.0);
        // One shot either way, since the count is whole and depends on where the first and last
        // shots fall: at 10 a second, 29 to 31 pass.
        EXPECT_NEAR(shots, k.fireRate * 3.0, 1.01);
    }
}

TEST(Guns, SpreadGrowsWithFiringAndSettlesOnceTheTriggerRests) {
    Range r(R"("ClipSize": 1000, "FireRate": 10, "MinSpread": 0.5, "MaxSpread": 4, "SpreadPerShot": 0.5, "SpreadRecovery": 2, "Recoil": 1.5)");
    EXPECT_FLOAT_EQ(r.gun->spread(), 0.5f);
    // One shot every six frames gives three in 18, and the spread goes from 0.5 to 0.5 + 3 * 0.5 =
    // 2.
    EXPECT_EQ(r.hold(0.3), 3);
    EXPECT_FLOAT_EQ(r.gun->spread(), 2.0f);
    r.hold(2.0);
    EXPECT_FLOAT_EQ(r.gun->spread(), 4.0f) << "no wider than its most";
    // The kicks of both holds add up until taken: some 23 shots at 1.5 each, where 13 would give
    // only 19.5.
    EXPECT_GT(r.motor->takeRecoil(), 20.0f) << "every shot kicks the view";
    EXPECT_EQ(r.motor->takeRecoil(), 0.0f) << "a kick is taken once";
    r.rest(1.0);  // a short rest first, then two degrees a second
    // From 4, a pause of about 0.15 s and then 0.85 s at 2 a second leaves 2.3.
    EXPECT_NEAR(r.gun->spread(), 2.3f, 0.2f);
    r.rest(2.0);
    // Two more seconds could take off 4, far more than is left, so this checks that it stops at
    // `MinSpread`.
    EXPECT_FLOAT_EQ(r.gun->spread(), 0.5f);
}

TEST(Guns, AnEmptyGunFiresNothingUntilReloaded) {
    Range r(R"("ClipSize": 2, "FireRate": 30, "ReloadTime": 0.5)");
    // Eighteen frames at this rate have room for nine shots; the clip stops it at two. The reload
    // then starts with no reload input given.
    EXPECT_EQ(r.hold(0.3), 2);
    EXPECT_TRUE(r.motor->isReloading());
    r.rest(0.6);
    EXPECT_EQ(r.gun->Clip, 2);
    EXPECT_EQ(r.hold(0.2), 2);
}

TEST(Guns, AGunsFileWithFaultsNamesEachOne) {
    std::vector<std::string> errors;
    const auto kinds = readGunKinds(std::string(TOWNGUARD_TEST_FIXTURES) + "/guns/faulty.json", errors);
    ASSERT_GE(kinds.size(), 1u);
    EXPECT_EQ(kinds[0].name, "Good");
    EXPECT_EQ(kinds[0].clipSize, 4);
    // Matches part of a message, so the wording around it may change; for `guns[3].slot` any
    // complaint about that field will do.
    auto has = [&](const std::string& part) {
        for (auto& e : errors)
            if (e.find(part) != std::string::npos) return true;
        return false;
    };
    EXPECT_TRUE(has("guns[1].name: every gun needs a name"));
    EXPECT_TRUE(has("guns[2].stats: every gun needs its figures"));
    EXPECT_TRUE(has("guns[3].slot"));
    EXPECT_TRUE(has("guns[3].stats.damage: expected a number"));
    EXPECT_TRUE(has("guns[3].stats.fireRate: must be above 0"));
    EXPECT_TRUE(has("guns[3].stats.clipSize: expected a whole number"));
    EXPECT_TRUE(has("guns[3].stats.pellets: must be 1 or more"));
    std::vector<std::string> none;
    readGunKinds(tgtest::contentDir() + "/guns.json", none);
    // `front()` is reached only when the check fails, and then the list has an entry.
    EXPECT_TRUE(none.empty()) << none.front();
}

// On the rocket range (tests/fixtures/scenes/RocketRange.json), a marksman's rifle at the wall
// and at a target with health.
TEST(Guns, ShotsLeaveATracerAndSparksOrBloodThatGoAgainWithNoObjectsMadePerShot) {
    tgtest::MissionScene m(std::string(TOWNGUARD_TEST_FIXTURES) + "/scenes/RocketRange.json");
    m.frames(2);
    Gun& rifle = *m.object("Marksman/Rifle").getComponent<Gun>();
    auto showing = [&](const std::string& name) {
        int n = 0;
        m.engine.forEachObject([&](GameObject& o) {
            if (o.name != name) return;
            const auto* r = o.getComponent<MeshRenderer>();
            n += r && r->enabled();
        }, false);
        return n;
    };
    // Counts by name whether or not the renderer is on, so effects hidden for reuse are included.
    auto made = [&](const std::string& name) {
        int n = 0;
        m.engine.forEachObject([&](GameObject& o) { n += o.name == name; }, true);
        return n;
    };
    ASSERT_TRUE(rifle.fire({-2.7f, 1.4f, 19.8f}, false));  // the wall, straight ahead
    m.frames(1);
    EXPECT_EQ(showing("Tracer"), 1);
    EXPECT_EQ(showing("Sparks"), 1);
    EXPECT_EQ(showing("Blood"), 0);
    Ref<GameObject> tracer;
    m.engine.forEachObject([&](GameObject& o) {
        if (o.name == "Tracer") tracer = o.ref();
    }, true);
    m.seconds(0.3);
    EXPECT_EQ(showing("Tracer") + showing("Sparks"), 0) << "gone after a moment";
    // Twenty shots, at the wall and at a target that bleeds: the same few objects shown again.
    for (int i = 0; i < 20; ++i) {
        // Odd turns aim at the target, even ones at the wall. `fire` returns false until the rifle
        // is ready, so frames are run until the shot goes off.
        const Vec3 at = i % 2 ? Vec3(1.0f, 1.2f, 19.0f) : Vec3(-2.7f, 1.4f, 19.8f);
        while (!rifle.fire(at, false)) m.frames(1);
        m.frames(1);
    }
    EXPECT_TRUE(tracer) << "the first shot's tracer is shown again, not thrown away";
    // Twenty-one shots have been fired by now, so one object per shot would go far past these
    // limits.
    EXPECT_LE(made("Tracer"), 2);
    EXPECT_LE(made("Sparks") + made("Blood"), 4);
    EXPECT_GE(made("Blood"), 1) << "the target bled";
    EXPECT_LT(m.object("Close").getComponent<CharacterHealth>()->Health, 1000.0f);
}

}  // namespace
