// What a mission scene's small contact components do in a real level: the pick-ups, the
// checkpoint, a civilian under an attacker's hand, and the impact handler's mission objects,
// explosives and traffic cars.
#include <gtest/gtest.h>

#include <functional>

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Image.h"
#include "game/characters/CharacterHealth.h"
#include "game/mission/CivilainHealthManager.h"
#include "game/mission/MapMarker.h"
#include "game/mission/ObjectiveHandler.h"
#include "game/mission/Pickups.h"
#include "game/mission/RocketColisionChecker.h"
#include "game/mission/ZoomBargManager.h"
#include "game/characters/CharacterMotor.h"
#include "game/screens/MiniMap.h"
#include "engine/ui/UiRect.h"
#include "game/characters/AIController.h"
#include "engine/input/Input.h"
#include "game/mission/Explosion.h"
#include "engine/physics/Collider.h"
#include "engine/render/RenderComponents.h"
#include "game/screens/UIManager.h"
#include "support/GameRun.h"

using namespace tg;
using namespace tg::game;
using tgtest::MissionScene;

namespace {

// A level of Mission1 under way: the briefing skipped and the first step showing.
struct Level {
    // Declared before the references below, which are initialised from it. Members are built in
    // declaration order, so moving the scene after them would have them read a scene that isn't
    // built yet.
    MissionScene m;
    ObjectiveHandler& oh = m.the<ObjectiveHandler>();
    UIManager& ui = m.the<UIManager>();
    // Loads the level as both the current and the highest unlocked one, then closes the briefing
    // and runs frames until the first fade ends. A step's count is shown at the fade's peak, so a
    // case that reported kills or progress earlier would meet a half-set step.
    explicit Level(int level = 0) : m("Mission1", {{"Level", level}, {"M1UnlockedLevel", level}}) {
        Log::setConsole(false);
        m.frames(1);
        ui.SkipTutorial();
        // The limit of 400 frames keeps a fade that doesn't end from hanging the run; the case
        // then goes on and fails at its own checks.
        for (int i = 0; i < 400 && oh.isFading(); ++i) m.frames(1);
    }
    ~Level() { Log::setConsole(true); }
    GameObject& player() { return *oh.Player; }
    // Makes an object in the running scene. The engine owns it, so the reference is good until the
    // object is destroyed or the level goes out of scope.
    GameObject& thing(const std::string& name, const std::string& tag = "") {
        GameObject& o = m.engine.createObject(name);
        o.tag = tag;
        return o;
    }
    // Counts by exact name and by activity in the hierarchy, so an object under a switched-off
    // parent doesn't count. Templates add nothing either: the cases below expect exactly the
    // number of copies although the template bears the same name.
    int count(const std::string& name) {
        int n = 0;
        m.engine.forEachObject([&](GameObject& o) { n += o.name == name && o.activeInHierarchy(); }, false);
        return n;
    }
};

TEST(Pickups, OnlyTheSoldierTakesAPickUpAndItIsGoneForTheLevel) {
    // The underscore keeps the enumerator from hiding the class Antidote, which is needed as a
    // template argument further down.
    enum Kind { Antidote_, Skull, Powerup };
    for (Kind kind : {Antidote_, Skull, Powerup}) {
        SCOPED_TRACE(kind);
        // A new scene for each kind, so health, step and markers start afresh and one pick-up
        // can't affect the next.
        Level l;
        GameObject& pick = l.thing("Pick");
        auto& marker = pick.addComponent<MapMarker>();
        Component* c = nullptr;
        if (kind == Antidote_) c = &pick.addComponent<Antidote>();
        if (kind == Skull) c = &pick.addComponent<skullcomplete>();
        if (kind == Powerup) c = &pick.addComponent<POWERUPS>();
        CharacterHealth& health = *l.player().getComponent<CharacterHealth>();
        health.Health = 40.0f;
        GameObject& thug = l.thing("Stray", "Enemy");
        // The handler is called directly, with no physical overlap needed. The enemy goes first,
        // because after the soldier's contact the object is off and a wrong taker would no longer
        // show.
        c->onTriggerEnter(thug);
        l.m.frames(1);
        EXPECT_TRUE(pick.activeSelf());
        EXPECT_TRUE(marker.visible());
        c->onTriggerEnter(l.player());
        EXPECT_FALSE(pick.activeSelf());
        // Holds for the power-up too, whose flag stays set: visible() has to follow the object's
        // active state as well as the marker's own flag.
        EXPECT_FALSE(marker.visible());
        // The power-up's 40 + 100 = 140 also shows that the gain isn't cut off at 100.
        EXPECT_FLOAT_EQ(health.Health, kind == Powerup ? 140.0f : 40.0f);
        EXPECT_EQ(marker.shown, kind == Powerup);  // a power-up only goes; the others hide their marker
    }
}

TEST(Pickups, ACheckpointAdvancesTheStepOnceAndTheLastStepWinsTheLevel) {
    Level l;  // level 0: one step
    GameObject& cp = l.thing("Gate");
    auto& checkpoint = cp.addComponent<CheckPoint>();
    GameObject& car = l.thing("Car");
    LogCapture log;
    Collision byCar;
    byCar.gameObject = &car;
    // The contacts are built by hand with just the object filled in. The car comes first, while
    // the gate is still active and the step still open.
    checkpoint.onCollisionEnter(byCar);
    EXPECT_EQ(l.oh.Progress, 0);
    EXPECT_TRUE(cp.activeSelf());
    Collision bySoldier;
    bySoldier.gameObject = &l.player();
    checkpoint.onCollisionEnter(bySoldier);
    // The direct call reaches the component although the gate is already off, so the component
    // itself has to refuse the repeat. In a one-step level Progress would stay at 1 anyway; the
    // single log line is what proves the refusal.
    checkpoint.onCollisionEnter(bySoldier);  // a second contact of the same step
    EXPECT_EQ(l.oh.Progress, 1);
    EXPECT_EQ(log.count(LogLevel::Info, "checkpoint"), 1u);
    EXPECT_FALSE(cp.activeSelf());
    // Long enough for the delayed completion call, which comes about two seconds after the last
    // step.
    l.m.seconds(4.0);
    EXPECT_TRUE(l.ui.gameComplete->activeSelf());
}

struct Civilian {
    // Has to stay the first member: the initialisers of the two objects below call through it.
    Level& l;
    GameObject& o = l.thing("Walker");
    GameObject& bar = l.thing("Bar");
    CivilainHealthManager* c = nullptr;
    Civilian(Level& level, float health) : l(level) {
        bar.addComponent<Image>();
        o.addComponent<AudioSource>().playOnAwake = false;
        c = &o.addComponent<CivilainHealthManager>();
        c->health = health;
        c->HealthBar = bar.getComponent<Image>();
        // Has to follow the two assignments above, since the bar is measured against the starting
        // health.
        c->onCreate();  // the scene would set health before the civilian is made
    }
};

// Each hand takes 5 of the 20 health: 15, 10 and 5 after three hits, then 0 on the fourth, which
// sets dead and opens the failure panel. The tag decides who hurts, so the elbow tagged Enemy
// takes nothing.
TEST(Civilians, TheFourthHandFailsTheLevelAtOnceAndLaterHitsOnlyHurt) {
    Level l;
    Civilian civ(l, 20.0f);
    GameObject& hand = l.thing("Hand", "Hand");
    GameObject& elbow = l.thing("Elbow", "Enemy");
    civ.c->onTriggerEnter(elbow);
    EXPECT_FLOAT_EQ(civ.c->health, 20.0f);
    for (int i = 0; i < 3; ++i) civ.c->onTriggerEnter(hand);
    // 5 left of 20 is 0.25.
    EXPECT_FLOAT_EQ(civ.c->HealthBar->fillFraction, 0.25f);
    EXPECT_FALSE(l.ui.gameFailed->activeSelf());
    EXPECT_FALSE(civ.c->dead);
    civ.c->onTriggerEnter(hand);
    EXPECT_TRUE(civ.c->dead);
    EXPECT_TRUE(l.ui.gameFailed->activeSelf());  // no delay
    // The capture starts after the fatal hit, so it sees just what the fifth one logs: a second
    // failure would be counted here.
    LogCapture log;
    civ.c->onTriggerEnter(hand);
    EXPECT_FLOAT_EQ(civ.c->health, -5.0f);
    // -5 / 20: the stored fraction isn't clamped at zero.
    EXPECT_FLOAT_EQ(civ.c->HealthBar->fillFraction, -0.25f);
    EXPECT_EQ(log.count(LogLevel::Info, "failure"), 0u);
}

TEST(Civilians, ACivilianWithNoHealthFailsOnTheFirstHitWithAnEmptyBar) {
    // Neither start value can serve as a divisor for the bar. From -10 a hit leaves -15, and plain
    // division would give -15 / -10 = 1.5, an overfull bar for a dead civilian.
    for (float start : {0.0f, -10.0f}) {
        Level l;
        Civilian civ(l, start);
        civ.c->struck();
        EXPECT_TRUE(civ.c->dead) << start;
        EXPECT_TRUE(l.ui.gameFailed->activeSelf()) << start;
        // Reads fill() and not the stored fraction. A NaN would fail this check too, as it
        // compares false with everything.
        EXPECT_LE(civ.c->HealthBar->fill(), 0.0f);
    }
}

// The scene's impact handler on an object tagged "control", with an explosion template named Boom
// and a wreck of a body and two wheels.
struct Impacts {
    Level l;
    GameObject& control = l.thing("Control", "control");
    // The mission scene has a handler of its own, whose explosions are named CarExplosion.
    // Counting Boom therefore counts just the blasts of this one.
    RocketColisionChecker& rc = control.addComponent<RocketColisionChecker>();
    Impacts(int level = 0) : l(level) {
        rc.bulletCarExplosion = l.m.engine.createPrototype("Boom");
        GameObject& wreck = l.m.engine.createPrototype("Wreck");
        // The wheels are children of the wreck's template, so one copy of the wreck brings three
        // parts.
        l.m.engine.createPrototype("Wheel", &wreck);
        l.m.engine.createPrototype("Wheel", &wreck);
        rc.dummyCar = wreck;
        l.m.frames(1);
    }
};

TEST(Impacts, ADestroyedMissionObjectExplodesTwiceAndAdvancesTheStepOnce) {
    Impacts t;
    GameObject& crate = t.l.thing("Crate", "MissionObj");
    GameObject& depot = t.l.thing("Depot");
    depot.transform().setPosition({5, 0, 5});
    // The array is indexed by level, and this is level 0, so the single entry is the one that goes
    // with the crate.
    t.rc.Mission_OBJ = {depot.ref()};
    LogCapture log;
    t.rc.show_damgaecar(crate.ref());
    // A one-step level can't pass Progress 1, so the proof that the repeat is ignored lies in the
    // counts below: two explosions, one for the crate and one for the depot, and one log line.
    t.rc.show_damgaecar(crate.ref());  // reported again in the same step
    EXPECT_EQ(t.l.oh.Progress, 1);
    EXPECT_FALSE(crate.activeSelf());
    EXPECT_FALSE(depot.activeSelf());
    EXPECT_EQ(t.l.count("Boom"), 2);
    EXPECT_EQ(log.count(LogLevel::Info, "Mission OBj Destroyed "), 1u);
}

TEST(Impacts, AMissionObjectOnALevelPastTheArrayIsLoggedAndTheStepStillAdvances) {
    Impacts t(3);
    GameObject& crate = t.l.thing("Crate", "MissionObj");
    GameObject& depot = t.l.thing("Depot");
    // Two entries cover levels 0 and 1, so level 3 lies past the end. The crate still explodes,
    // which gives the single Boom, and the depot is left standing.
    t.rc.Mission_OBJ = {depot.ref(), depot.ref()};
    LogCapture log;
    t.rc.show_damgaecar(crate.ref());
    EXPECT_TRUE(log.containsSubstring(LogLevel::Error, "no mission object for level 3"));
    EXPECT_EQ(t.l.oh.Progress, 1);
    EXPECT_TRUE(depot.activeSelf());
    EXPECT_EQ(t.l.count("Boom"), 1);
}

TEST(Impacts, AnExplosiveListedTwiceTakesBothItsAssociatedObjects) {
    Impacts t;
    GameObject& barrel = t.l.thing("Barrel", "explosive");
    GameObject& other = t.l.thing("Other", "explosive");
    GameObject& shed = t.l.thing("Shed");
    GameObject& fence = t.l.thing("Fence");
    GameObject& kiosk = t.l.thing("Kiosk");
    // The two lists are paired by index. The barrel at 0 and 2 takes the shed and the fence; the
    // kiosk at 1 belongs to the other explosive. Three explosions follow: the barrel's own and one
    // for each object taken.
    t.rc.Explosives = {barrel.ref(), other.ref(), barrel.ref()};
    t.rc.Assosiated_Obj = {shed.ref(), kiosk.ref(), fence.ref()};
    LogCapture log;
    t.rc.show_damgaecar(barrel.ref());
    EXPECT_FALSE(shed.activeSelf());
    EXPECT_FALSE(fence.activeSelf());
    EXPECT_TRUE(kiosk.activeSelf());
    EXPECT_EQ(log.count(LogLevel::Info, "Obj Destroyed"), 2u);
    EXPECT_EQ(t.l.count("Boom"), 3);
    EXPECT_EQ(t.l.oh.Progress, 0);
    // Fewer associated objects than explosives: the missing one is named, not read past the end.
    t.rc.Assosiated_Obj.resize(1);
    LogCapture log2;
    t.rc.show_damgaecar(other.ref());
    // The other explosive has index 1, and the shortened list holds index 0 alone.
    EXPECT_TRUE(log2.containsSubstring(LogLevel::Error, "explosive 1"));
}

TEST(Impacts, AStruckTrafficCarLeavesAWreckWhosePartsFlyApartAndGoInThreeSeconds) {
    Impacts t;
    GameObject& car = t.l.thing("Taxi", "TrafficCar");
    car.transform().setPosition({3, 0, 40});
    GameObject& parked = t.l.thing("Parked", "Car");
    Collision parkedHit;
    parkedHit.gameObject = &parked;
    // The tag has to be TrafficCar; a car tagged Car stays as it is.
    t.rc.onCollisionEnter(parkedHit);
    EXPECT_TRUE(parked.activeSelf());
    Collision hit;
    hit.gameObject = &car;
    t.rc.onCollisionEnter(hit);
    // A second contact in the same frame must not add another explosion or wreck.
    t.rc.onCollisionEnter(hit);
    EXPECT_FALSE(car.activeSelf());
    EXPECT_EQ(t.l.count("Boom"), 1);
    ASSERT_EQ(t.l.count("Wreck"), 1);
    ASSERT_EQ(t.l.count("Wheel"), 2);
    std::vector<GameObject*> parts;
    t.l.m.engine.forEachObject([&](GameObject& o) {
        if (o.name == "Wreck" || o.name == "Wheel") parts.push_back(&o);
    }, false);
    for (GameObject* p : parts) {
        // A part still under the wreck would be carried along by its parent instead of flying on
        // its own body.
        EXPECT_EQ(p->parent(), nullptr) << "every part on its own";
        ASSERT_NE(p->getComponent<Rigidbody>(), nullptr);
    }
    t.l.m.seconds(0.5);
    int rising = 0;
    for (GameObject* p : parts) rising += p->transform().position().y > 0.05f;
    EXPECT_GE(rising, 1);
    // Brings the time since the impact to 3.1 s. The parts are destroyed by then, so they are
    // counted by name and the collected pointers must not be used again.
    t.l.m.seconds(2.6);
    EXPECT_EQ(t.l.count("Wreck") + t.l.count("Wheel"), 0);
}

}  // namespace

namespace {

// The level table's zones and pick-ups as the mission scenes hold them.
TEST(LevelContent, TheSurvivalLevelsZoneReleasesWavesOnlyOnceItsLevelIsUnderWay) {
    for (const char* scene : {"Mission1", "Mission2"}) {
        SCOPED_TRACE(scene);
        // Both missions' unlock keys are set, so the same preferences serve whichever scene the
        // loop loads.
        MissionScene m(scene, {{"Level", 7}, {"M1UnlockedLevel", 7}, {"M2UnlockedLevel", 7}});
        Log::setConsole(false);
        auto& zone = *m.object("Levels/Level 7/Zone 0").getComponent<ZoomBargManager>();
        EXPECT_FALSE(m.active("Levels/Level 7/Pickup 0"));  // the level's root is off at first
        m.frames(1);
        m.the<UIManager>().SkipTutorial();
        m.seconds(5);
        // Five seconds in, the zone is active but has released nothing; the further 20 s leave
        // time for at least two spawns.
        EXPECT_EQ(zone.totalSpawned(), 0);
        m.seconds(20);
        EXPECT_GE(zone.totalSpawned(), 2);
        const std::string first = std::string(scene) == "Mission1" ? "Thug_0" : "Terrorist_0";
        // The path also checks that spawned enemies are placed under their zone.
        EXPECT_NE(m.engine.find("Levels/Level 7/Zone 0/" + first), nullptr);
        Log::setConsole(true);
    }
}

}  // namespace

namespace {

TEST(MiniMapHud, ShowsTheSoldierEnemiesInReachAndObjectivesOnItsEdge) {
    Level l;  // level 0: two thugs ahead of the soldier
    auto& map = *l.m.object("Canvas/HUD/Map").getComponent<MiniMap>();
    l.m.frames(1);
    const Vec3 me = l.player().transform().position();
    ASSERT_FALSE(map.dots().empty());
    EXPECT_EQ(map.dots()[0].at, Vec2(0.0f));
    const std::size_t withEnemies = map.dots().size();
    EXPECT_EQ(withEnemies, 3u);  // the soldier and the two thugs
    // An objective marker far to the right of the view sits on the map's right edge; hidden, it goes.
    GameObject& far = l.thing("Far");
    const Vec3 look = Camera::main(l.m.engine)->transform().right();
    far.transform().setPosition(me + glm::normalize(Vec3(look.x, 0.0f, look.z)) * 500.0f);
    auto& marker = far.addComponent<MapMarker>();
    l.m.frames(1);
    ASSERT_EQ(map.dots().size(), withEnemies + 1);
    const MiniMap::Dot& d = map.dots().back();
    EXPECT_NEAR(d.at.x, 170.0f / 2 - map.dotSize / 2, 1e-3f);
    EXPECT_NEAR(d.at.y, 0.0f, 1e-3f);
    marker.hide();
    l.m.frames(1);
    EXPECT_EQ(map.dots().size(), withEnemies);
    // A dead enemy leaves the map.
    for (GameObject* e : l.m.engine.findAllWithTag("Enemy"))
        if (auto* m = e->getComponent<CharacterMotor>()) m->OnDead();
    l.m.frames(1);
    EXPECT_EQ(map.dots().size(), 1u);
    int activeDots = 0;
    for (GameObject* c : l.m.object("Canvas/HUD/Map").children()) activeDots += c->activeSelf();
    EXPECT_EQ(activeDots, 1);
}

// A pick-up on the map is not taken for the objective: before the level's checkpoint is on, the
// map shows its power-up in the pick-ups' colour and nothing in the objectives'. Every pick-up of
// both missions carries a pick-up marker.
TEST(MiniMapHud, APickUpIsDrawnInItsOwnColourNotTheObjectives) {
    Level l(4);  // kill, secure, kill, with a power-up on the way
    auto& map = *l.m.object("Canvas/HUD/Map").getComponent<MiniMap>();
    l.m.frames(1);
    int pickups = 0, objectives = 0;
    for (const MiniMap::Dot& d : map.dots()) {
        pickups += d.color == MapMarker::colorOf(MarkerKind::Pickup);
        objectives += d.color == MapMarker::colorOf(MarkerKind::Objective);
    }
    EXPECT_GE(pickups, 1);
    EXPECT_EQ(objectives, 0);
    EXPECT_NE(MapMarker::colorOf(MarkerKind::Pickup), MapMarker::colorOf(MarkerKind::Objective));
    for (const char* scene : {"Mission1", "Mission2"}) {
        MissionScene m(scene);
        int seen = 0;
        for (MapMarker* mk : m.engine.findObjectsOfType<MapMarker>(true)) {
            GameObject& o = mk->gameObject();
            if (!o.getComponent<POWERUPS>() && !o.getComponent<Antidote>() && !o.getComponent<skullcomplete>()) continue;
            EXPECT_EQ(mk->kind, MarkerKind::Pickup) << scene << ": " << o.path();
            ++seen;
        }
        EXPECT_GT(seen, 0) << scene;
    }
}

// The map turns with the view: a marker ahead of the camera is drawn straight above the soldier's
// dot, one to its right straight to the right, whichever way the player has turned.
TEST(MiniMapHud, TheMapTurnsWithTheView) {
    Level l;
    auto& map = *l.m.object("Canvas/HUD/Map").getComponent<MiniMap>();
    GameObject& far = l.thing("Far");
    far.addComponent<MapMarker>();
    const float edge = 170.0f / 2 - map.dotSize / 2;
    for (float turn : {0.0f, 150.0f, -420.0f, 700.0f}) {
        l.m.input.queue(MouseMotionEvent{Vec2(640.0f, 360.0f), Vec2(turn, 0.0f)});
        l.m.frames(2);
        const Transform& eye = Camera::main(l.m.engine)->transform();
        const Vec3 ahead = glm::normalize(Vec3(eye.forward().x, 0.0f, eye.forward().z));
        const Vec3 right = glm::normalize(Vec3(eye.right().x, 0.0f, eye.right().z));
        const struct {
            const char* where;
            Vec3 way;
            Vec2 dot;
        } cases[] = {{"ahead", ahead, {0, edge}}, {"behind", -ahead, {0, -edge}},
                     {"right", right, {edge, 0}}, {"left", -right, {-edge, 0}}};
        for (const auto& c : cases) {
            far.transform().setPosition(l.player().transform().position() + c.way * 500.0f);
            l.m.frames(1);
            const MiniMap::Dot& d = map.dots().back();
            EXPECT_NEAR(d.at.x, c.dot.x, 0.5f) << "turned " << turn << ", marker " << c.where;
            EXPECT_NEAR(d.at.y, c.dot.y, 0.5f) << "turned " << turn << ", marker " << c.where;
        }
    }
}

// What an enemy carries can change under the map at any time: a marker given to him mid-level and
// hidden takes his dot off, shown again or switched on it brings it back, and so does the marker
// going; the enemy's place in the list taken by another, with a hidden marker, shows that one's.
// He leaves the map once dead. A dot whose rect has gone is placed by the one it has now.
TEST(MiniMapHud, AnEnemysDotFollowsTheMarkerHeCarriesNow) {
    Level l;  // level 0: two thugs
    auto& map = *l.m.object("Canvas/HUD/Map").getComponent<MiniMap>();
    l.m.frames(2);
    ASSERT_EQ(map.dots().size(), 3u);
    std::vector<GameObject*> thugs;
    for (AIController* ai : l.m.engine.liveComponents<AIController>()) thugs.push_back(&ai->gameObject());
    ASSERT_EQ(thugs.size(), 2u);
    GameObject& first = *thugs[0];
    MapMarker* mk = nullptr;
    const struct {
        const char* change;
        std::function<void()> make;
        std::size_t dots, aFrameOn;  // destroying takes effect at the frame's end
    } steps[] = {
        {"a hidden marker given", [&] { mk = &first.addComponent<MapMarker>(); mk->kind = MarkerKind::Enemy; mk->hide(); }, 2, 2},
        {"shown", [&] { mk->show(); }, 3, 3},
        {"switched off", [&] { mk->setEnabled(false); }, 2, 2},
        {"switched on", [&] { mk->setEnabled(true); }, 3, 3},
        {"hidden again", [&] { mk->hide(); }, 2, 2},
        {"destroyed", [&] { l.m.engine.destroy(*mk); }, 2, 3},
        {"another hidden one given", [&] { mk = &first.addComponent<MapMarker>(); mk->hide(); }, 2, 2},
        {"its enemy gone, the next one in his place carries a hidden one",
         [&] {
             l.m.engine.destroy(first);
             MapMarker& his = thugs[1]->addComponent<MapMarker>();
             his.kind = MarkerKind::Enemy;
             his.hide();
         },
         1, 1},
        {"that one's marker shown", [&] { thugs[1]->getComponent<MapMarker>()->show(); }, 2, 2},
        {"that one dead", [&] { thugs[1]->getComponent<CharacterMotor>()->OnDead(); }, 1, 1},
    };
    for (const auto& s : steps) {
        s.make();
        l.m.frames(1);
        EXPECT_EQ(map.dots().size(), s.dots) << s.change;
        l.m.frames(1);
        EXPECT_EQ(map.dots().size(), s.aFrameOn) << s.change << ", a frame on";
    }
    // The soldier's dot, first of all: its rect replaced, the new one places it.
    GameObject& dot = *l.m.object("Canvas/HUD/Map").findChild("Dot");
    UiRect& old = *dot.getComponent<UiRect>();
    old.anchoredPosition = Vec2(33.0f, 44.0f);
    l.m.engine.destroy(old);
    l.m.frames(1);
    UiRect& now = dot.addComponent<UiRect>();
    now.anchoredPosition = Vec2(33.0f, 44.0f);
    l.m.frames(1);
    EXPECT_EQ(now.anchoredPosition, Vec2(0.0f)) << "the soldier's dot sits in the middle";
}

}  // namespace

namespace {

TEST(Explosions, ABlastPushesLooseBodiesInReachOnceFlashesAndGoes) {
    Level l;
    // Gravity is off, so any speed a box gains comes from the blast. The colliders sit on child
    // objects, so the blast has to find the body above them, and two colliders lead to the same
    // body.
    auto box = [&](const char* name, Vec3 at, bool kinematic, int colliders) -> Rigidbody& {
        GameObject& o = l.thing(name);
        o.transform().setPosition(at);
        auto& body = o.addComponent<Rigidbody>();
        body.isKinematic = kinematic;
        body.useGravity = false;
        for (int i = 0; i < colliders; ++i) {
            GameObject& part = l.m.engine.createObject("Part", &o);
            part.addComponent<BoxCollider>();
        }
        return body;
    };
    const Vec3 c = l.player().transform().position() + Vec3(0, 40, 0);  // up in the air, clear of the town
    Rigidbody& near = box("Near", c + Vec3(2, 0, 0), false, 2);
    Rigidbody& far = box("Far", c + Vec3(20, 0, 0), false, 1);
    Rigidbody& fixed = box("Fixed", c + Vec3(0, 0, 2), true, 1);
    l.m.frames(2);
    GameObject& blast = l.thing("Blast");
    blast.transform().setPosition(c);
    auto& light = blast.addComponent<Light>();
    light.type = LightType::Point;
    auto& e = blast.addComponent<Explosion>();
    // A reference that turns false when the object is destroyed. The plain references to the light
    // and the explosion dangle after that, so the last check uses this one.
    Ref<GameObject> alive = blast.ref();
    l.m.frames(1);
    EXPECT_EQ(e.bodiesPushed(), 1) << "the near box once, for all its colliders";
    l.m.frames(5);
    EXPECT_GT(near.velocity.x, 0.5f);
    // The near box is level with the blast's centre, so a purely radial push would give no upward
    // speed: the blast adds lift.
    EXPECT_GT(near.velocity.y, 0.0f);
    EXPECT_NEAR(glm::length(far.velocity), 0.0f, 1e-3f);
    EXPECT_EQ(fixed.transform().position(), c + Vec3(0, 0, 2));
    // After a few frames the flash is under its starting brightness but not yet out.
    EXPECT_LT(light.intensity, e.flash);
    EXPECT_GT(light.intensity, 0.0f);
    l.m.seconds(1.6);
    EXPECT_FALSE(alive);
}

}  // namespace

namespace {

TEST(Impacts, TheMissionScenesOwnHandlerBlowsUpAMissionObjectShotToPieces) {
    Level l;
    GameObject& crate = l.thing("Crate", "MissionObj");
    crate.addComponent<CharacterHealth>().Health = 30.0f;
    // One hit of 40 against 30 health destroys the crate. The case doesn't call the handler
    // itself: the health component's death has to reach the one in the scene, which then advances
    // the step.
    crate.getComponent<CharacterHealth>()->OnHit(HitInfo{crate.transform().position(), Vec3(0, 1, 0), 40.0f, {}});
    EXPECT_FALSE(crate.activeSelf());
    EXPECT_EQ(l.oh.Progress, 1);
    EXPECT_EQ(l.count("CarExplosion"), 1);  // the level's own Mission_OBJ entry is missing: logged, skipped
    l.m.seconds(1.6);
    EXPECT_EQ(l.count("CarExplosion"), 0);
}

}  // namespace
