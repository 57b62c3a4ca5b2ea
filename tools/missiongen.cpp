// townguard-missiongen: writes the mission scenes from the level table.
//
//   townguard-missiongen [CONTENT_DIR]          writes content/scenes/<Mission>.json
//   townguard-missiongen --check [CONTENT_DIR]  exits 1 if a written scene differs from what the table makes
//
// Each mission scene is content/missions/MissionSkeleton.json (the managers, the player and the
// interface, laid out by hand) with the level data of content/missions/levels.json filled in, each
// thing where the level's layout (LevelLayout.h) puts it:
//   SpawnPoints/Spawn L            where the soldier starts level L
//   Levels/Level L                 the level's root (off until its objectives start), with a
//     Step S                       child a step: "Kill N" steps hold N enemies (copies of the
//                                  mission's enemy with the level's "health" and "damage"),
//                                  "Secure" and "Rescue" steps a checkpoint (a "Rescue" step's with its
//                                  hostage standing on it), a "Destroy" step its
//                                  "Mission Object" (a WeaponsCache, tagged MissionObj)
//     Guards                       the level's "extras", tagged activeEnemy: their deaths do not count
//     Zone Z                       a spawn zone ("zones"): copies of the mission's enemy in waves,
//                                  from the level's start ("mode": "time") or once the soldier
//                                  walks into its area ("mode": "area")
//     Pickup P                     a pick-up ("pickups"): "POWERUPS" heals, "Antidote" and
//                                  "skullcomplete" are taken; each shows on the mini-map
//     Explosive E, Barricade E     an "explosives" entry: a gas tank, tagged explosive, and what it
//                                  blows away
//   GameManager's ObjectiveHandler.AllObjectives and SpawnPointPlayer, TimeController's
//   timeToCompleteLevels, and the ImpactHandler's Mission_OBJ (each level's mission object, or
//   none), Explosives and Assosiated_Obj.
//   Town                           the mission's town template (its "town"), placed here
// Step 0's enemies are copies, made when the objectives start, of held enemies under Step 0/Held
// (off; each enemy in a place of its own, "Held/Thug 1/Thug"); later steps' enemies are placed in
// the scene and switched on when their step comes.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "GeneratedFile.h"
#include "Kerbside.h"
#include "LevelLayout.h"
#include "engine/data/BuildList.h"
#include "engine/data/Value.h"

using tg::Value;

namespace {

// Thrown for bad input anywhere below and caught once, in main, which prints the message and exits
// with 1. Each thrower puts the file, level or step into the message, because nothing is added on
// the way up.
struct Failure {
    std::string message;
};

// Turns the parse result into a value or a Failure, so callers never have to test for an empty
// result. The message joins the path to the parser's own error.
Value read(const std::string& path) {
    tg::ParseResult r = tg::readJsonFile(path);
    if (!r.value) throw Failure{path + ": " + r.error};
    return *r.value;
}

// Cars and people on the streets of a level that does not say how many.
constexpr int DefaultTraffic = 6;
constexpr int DefaultCivilians = 8;

// A reference is an object with the single key "ref", holding names joined by "/" from a top-level
// object down. The names written below must match these paths letter for letter.
Value refTo(const std::string& path) { return Value::object({{"ref", path}}); }
Value vec3(double x, double y, double z) { return Value(Value::Array{x, y, z}); }

// Rounds to centimetres so that the written files stay short and stable.
double cm(double v) { return std::round(v * 100.0) / 100.0; }

// Looks only at the direct elements of the array, and the first one with the name wins. The
// pointer leads into the array itself, so it holds only while no element is added or removed.
// Entries without a string "name" are passed over.
Value* findObject(Value& objects, const std::string& name) {
    for (Value& o : objects.asArray())
        if (const Value* n = o.find("name"); n && n->isString() && n->asString() == name) return &o;
    return nullptr;
}

// Returns a reference into the object, so that setting a key on it changes the scene. It throws
// instead of returning null, which lets callers chain a set onto the call. The object must have a
// "name", as anything found by findObject does, since the message reads it.
Value& component(Value& object, const std::string& type) {
    Value* comps = const_cast<Value*>(object.find("components"));
    if (comps && comps->isArray())
        for (Value& c : comps->asArray())
            if (const Value* t = c.find("type"); t && t->isString() && t->asString() == type) return c;
    throw Failure{"the skeleton's " + object.find("name")->asString() + " has no " + type};
}

// Where things of a level stand: its layout (LevelLayout.h) turned onto the town at the soldier's start.
struct Frame {
    double x, z, yaw;
    Value at(double right, double ahead, double y = 0.0) const {
        double r = yaw * M_PI / 180.0;
        // +Z is forward; a turn of `yaw` degrees about Y turns forward towards +X.
        double wx = x + right * std::cos(r) + ahead * std::sin(r);
        double wz = z - right * std::sin(r) + ahead * std::cos(r);
        return vec3(cm(wx), y, cm(wz));
    }
    Value at(const tools::LevelSpot& s, double y = 0.0) const { return at(s.right, s.ahead, y); }
    // Facing back down the level, towards the soldier's start.
    Value facingStart() const { return vec3(0, std::fmod(yaw + 180.0, 360.0), 0); }
};

using tools::numberOr;

// The figures a level gives its enemies, as overrides of the mission's enemy template.
struct EnemyFigures {
    double health = 0;  // 0: the template's own
    double damage = 0;
    std::string gun;  // the enemy's gun in the template, for `damage`
    Value overrides() const {
        Value o = Value::object();
        if (health > 0) {
            o.set("CharacterHealth.Health", health);
            o.set("CharacterHealth.MaxHealth", health);
        }
        if (damage > 0) o.set(gun + "/Gun.Damage", damage);
        return o;
    }
};

Value enemyCopy(const std::string& enemy, const std::string& name, bool active, const Value& transform,
                const EnemyFigures& figures, const std::string& tag = "") {
    Value v = Value::object({{"template", enemy}, {"name", name}, {"active", active}});
    if (!transform.isNull()) v.set("transform", transform);
    if (!tag.empty()) v.set("tag", tag);
    Value o = figures.overrides();
    if (!o.members().empty()) v.set("overrides", o);
    return v;
}

// A level's spawn zones, pick-ups and explosives, beside its steps under the level's root.
void placeExtras(const Value& lv, const std::vector<tools::LevelSpot>& layout, const Frame& f, const std::string& enemy,
                 const EnemyFigures& figures, const std::string& levelPath, const std::string& at, Value::Array& out,
                 Value::Array& explosives, Value::Array& associated) {
    for (const tools::LevelSpot& spot : layout) {
        if (spot.kind == tools::LevelSpot::Zone) {
            const Value& z = lv.find("zones")->asArray()[static_cast<std::size_t>(spot.index)];
            const std::string where = at + " zone " + std::to_string(spot.index);
            const std::string name = "Zone " + std::to_string(spot.index);
            const Value* modeV = z.find("mode");
            const std::string mode = modeV && modeV->isString() ? modeV->asString() : "time";
            if (mode != "time" && mode != "area") throw Failure{where + ": \"mode\" is \"time\" or \"area\""};
            const double count = numberOr(z, "count", 0);
            if (count < 1) throw Failure{where + ": \"count\" (the enemies it spawns in all) must be 1 or more"};
            const double radius = numberOr(z, "radius", 3);
            Value::Array comps{Value::object({{"type", "ZoomBargManager"},
                                              {"Enemy", refTo(levelPath + "/" + name + "/" + enemy)},
                                              {"SpawnerRadius", radius},
                                              {"spawnInCircle", z.find("circle") && z.find("circle")->isBool() &&
                                                                    z.find("circle")->asBool()},
                                              {"SpawnInTimeZone", mode == "time"},
                                              {"SpawnPerCycle", numberOr(z, "perWave", 1)},
                                              {"waveCount", numberOr(z, "waves", 1)},
                                              {"MaxCount", count},
                                              {"WaveSpawnDelay", numberOr(z, "delay", 5)},
                                              {"SpawnStartDelay", numberOr(z, "start", 0)}})};
            if (mode == "area") {
                const double side = 2.0 * radius + 10.0;
                comps.push_back(Value::object({{"type", "BoxCollider"},
                                               {"isTrigger", true},
                                               {"center", vec3(0, 2, 0)},
                                               {"size", vec3(side, 4, side)}}));
            }
            // The template the zone copies: the mission's enemy with the level's figures, kept off.
            Value::Array children{enemyCopy(enemy, enemy, false, Value(), figures)};
            out.push_back(Value::object({{"name", name},
                                         {"transform", Value::object({{"position", f.at(spot)}})},
                                         {"components", Value(std::move(comps))},
                                         {"children", Value(std::move(children))}}));
        } else if (spot.kind == tools::LevelSpot::Pickup) {
            const Value& p = lv.find("pickups")->asArray()[static_cast<std::size_t>(spot.index)];
            const std::string where = at + " pickup " + std::to_string(spot.index);
            const Value* kindV = p.find("kind");
            const std::string kind = kindV && kindV->isString() ? kindV->asString() : "";
            if (kind != "POWERUPS" && kind != "Antidote" && kind != "skullcomplete")
                throw Failure{where + ": \"kind\" is \"POWERUPS\", \"Antidote\" or \"skullcomplete\""};
            const Value colour = kind == "POWERUPS" ? Value(Value::Array{0.2, 0.9, 0.3, 1.0})
                                                    : Value(Value::Array{0.9, 0.8, 0.2, 1.0});
            out.push_back(Value::object(
                {{"name", "Pickup " + std::to_string(spot.index)},
                 {"transform", Value::object({{"position", f.at(spot, 0.8)}})},
                 {"components",
                  Value(Value::Array{Value::object({{"type", kind}}),
                                     Value::object({{"type", "BoxCollider"},
                                                    {"isTrigger", true},
                                                    {"center", vec3(0, 0.2, 0)},
                                                    {"size", vec3(1.5, 2, 1.5)}}),
                                     Value::object({{"type", "MapMarker"}, {"kind", "Pickup"}})})},
                 {"children", Value(Value::Array{Value::object(
                                  {{"name", "Look"},
                                   {"transform", Value::object({{"scale", vec3(0.5, 0.5, 0.5)}})},
                                   {"components", Value(Value::Array{
                                                      Value::object({{"type", "MeshRenderer"},
                                                                     {"mesh", "sphere"},
                                                                     {"color", colour},
                                                                     {"castShadows", false}}),
                                                      Value::object({{"type", "Beacon"}, {"DegreesPerSecond", 90}})})}})})}}));
        } else if (spot.kind == tools::LevelSpot::Explosive || spot.kind == tools::LevelSpot::Takes) {
            const bool tank = spot.kind == tools::LevelSpot::Explosive;
            const std::string name = (tank ? "Explosive " : "Barricade ") + std::to_string(spot.index);
            out.push_back(Value::object({{"template", tank ? "ExplosiveTank" : "Barricade"},
                                         {"name", name},
                                         {"transform", Value::object({{"position", f.at(spot)}, {"rotation", vec3(0, f.yaw, 0)}})}}));
            (tank ? explosives : associated).push_back(refTo(levelPath + "/" + name));
        }
    }
}

// A level's count of cars ("traffic") or people ("civilians") on the streets, or `fallback`
// when the level does not say.
int streetCount(const Value& lv, const char* key, int fallback, const std::string& at) {
    const Value* v = lv.find(key);
    if (!v) return fallback;
    if (!v->isNumber() || v->asNumber() < 0 || v->asNumber() > 100 || std::floor(v->asNumber()) != v->asNumber())
        throw Failure{at + ": \"" + key + "\" is a whole number from 0 to 100"};
    return static_cast<int>(v->asNumber());
}

// The town's traffic and people: the cars of the town table's "traffic" (each a model and a
// paint) and the civilian, and each level's number of each ("traffic", "civilians"), put on the
// lanes and pavements round the level's start when it begins.
Value streetLife(const Value& mission, const Value* townTable, const std::string& where) {
    Value::Array models, templates;
    const Value* traffic = townTable ? townTable->find("traffic") : nullptr;
    const Value* cars = traffic ? traffic->find("cars") : nullptr;
    if (cars && cars->isArray()) {
        for (std::size_t i = 0; i < cars->asArray().size(); ++i) {
            const Value& c = cars->asArray()[i];
            const Value* mesh = c.find("mesh");
            if (!mesh || !mesh->isString()) throw Failure{where + ": traffic car " + std::to_string(i) + " needs a \"mesh\""};
            Value overrides = Value::object({{"Body/MeshRenderer.mesh", mesh->asString()}});
            if (const Value* colour = c.find("color"); colour && colour->isString()) overrides.set("Body/MeshRenderer.color", colour->asString());
            for (const char* field : {"length", "width"})
                if (const Value* v = c.find(field); v && v->isNumber()) overrides.set(std::string("TrafficCar.") + field, v->asNumber());
            if (const Value* size = c.find("size"); size && size->isArray()) overrides.set("BoxCollider.size", *size);
            if (const Value* centre = c.find("center"); centre && centre->isArray()) overrides.set("BoxCollider.center", *centre);
            const std::string name = "Car " + std::to_string(i);
            models.push_back(Value::object({{"template", "TrafficCar"}, {"name", name}, {"active", false}, {"overrides", overrides}}));
            templates.push_back(refTo("Streets/Models/" + name));
        }
    }
    if (templates.empty()) {
        models.push_back(Value::object({{"template", "TrafficCar"}, {"name", "Car 0"}, {"active", false}}));
        templates.push_back(refTo("Streets/Models/Car 0"));
    }
    models.push_back(Value::object({{"template", "Civilian"}, {"name", "Civilian"}, {"active", false}}));
    // The attacker is the mission's enemy on foot: "attackerSpeed" (metres a second) is how fast
    // he goes for the passer-by, so that a player who has read the warning sees him coming.
    Value attacker = Value::object({{"template", mission.find("enemy")->asString()}, {"name", "Attacker"}, {"active", false}});
    if (const Value* speed = mission.find("attackerSpeed")) {
        if (!speed->isNumber() || speed->asNumber() < 0.5 || speed->asNumber() > 10)
            throw Failure{where + ": " + mission.find("scene")->asString() + ": \"attackerSpeed\" is metres a second, 0.5 to 10"};
        // He walks or runs at it alike: the motor's run is what he is given.
        attacker.set("overrides", Value::object({{"CharacterMotor.WalkSpeed", speed->asNumber()},
                                                 {"CharacterMotor.RunSpeed", speed->asNumber()}}));
    }
    models.push_back(std::move(attacker));
    Value::Array carsPerLevel, peoplePerLevel, attackersPerLevel, starts, roots, reaches;
    const Value::Array& levels = mission.find("levels")->asArray();
    for (std::size_t L = 0; L < levels.size(); ++L) {
        const std::string at = where + ": " + mission.find("scene")->asString() + " level " + std::to_string(L);
        carsPerLevel.push_back(static_cast<double>(streetCount(levels[L], "traffic", DefaultTraffic, at)));
        // "civilians": a count, or {"count": N, "attackers": K} for a level with enemies that go for them.
        int people = DefaultCivilians, attackers = 0;
        if (const Value* c = levels[L].find("civilians"); c && c->isObject()) {
            people = streetCount(*c, "count", DefaultCivilians, at + " civilians");
            attackers = streetCount(*c, "attackers", 0, at + " civilians");
            for (const auto& [key, v] : c->members())
                if (key != "count" && key != "attackers")
                    throw Failure{at + ": \"civilians\" has \"count\" and \"attackers\", not \"" + key + "\""};
        } else {
            people = streetCount(levels[L], "civilians", DefaultCivilians, at);
        }
        if (attackers > 0 && people == 0) throw Failure{at + ": attackers need civilians to go for"};
        peoplePerLevel.push_back(static_cast<double>(people));
        attackersPerLevel.push_back(static_cast<double>(attackers));
        roots.push_back(refTo("Levels/Level " + std::to_string(L)));
        starts.push_back(refTo("SpawnPoints/Spawn " + std::to_string(L)));
        // The fight reaches past the furthest thing the level's layout places.
        double reach = 20.0;
        for (const tools::LevelSpot& spot : tools::levelLayout(levels[L], at)) reach = std::max(reach, spot.ahead + 8.0);
        reaches.push_back(reach);
    }
    return Value::object(
        {{"name", "Streets"},
         {"components", Value(Value::Array{Value::object({{"type", "StreetLife"},
                                                          {"carTemplates", Value(std::move(templates))},
                                                          {"carsPerLevel", Value(std::move(carsPerLevel))},
                                                          {"levelStarts", Value(std::move(starts))},
                                                          {"fightReach", Value(std::move(reaches))},
                                                          {"civilian", refTo("Streets/Models/Civilian")},
                                                          {"civiliansPerLevel", Value(std::move(peoplePerLevel))},
                                                          {"attacker", refTo("Streets/Models/Attacker")},
                                                          {"attackersPerLevel", Value(std::move(attackersPerLevel))},
                                                          {"levelRoots", Value(std::move(roots))}})})},
         {"children", Value(Value::Array{Value::object({{"name", "Models"}, {"children", Value(std::move(models))}})})}});
}

// The level set-up's places: each level's vehicle start (Driving/VehicleStarts/Level L, and the
// skeleton's VehicleStart at level 0's) and its parking point (Driving/ParkingPoints, one a level
// in level order), at the kerbs of the street the level starts on.
void placeVehicles(Value& objects, const Value& mission, const Value& townTable, const std::string& where) {
    Value* driving = findObject(objects, "Driving");
    if (!driving) throw Failure{"the skeleton needs a top-level Driving object"};
    const Value* streets = townTable.find("streets");
    if (!streets || !streets->isObject()) throw Failure{where + ": the town table has no \"streets\""};
    tools::StreetGrid grid;
    grid.xs.clear();
    for (const Value& v : streets->find("x")->asArray()) grid.xs.push_back(v.asNumber());
    for (const Value& v : streets->find("z")->asArray()) grid.zs.push_back(v.asNumber());
    grid.width = numberOr(*streets, "width", 10);
    grid.extent = numberOr(*streets, "extent", 120);
    auto placement = [](const tools::Kerbside& k) {
        return Value::object({{"position", vec3(cm(k.x), 0, cm(k.z))}, {"rotation", vec3(0, k.yaw, 0)}});
    };
    Value::Array starts, bays, startRefs;
    const Value::Array& levels = mission.find("levels")->asArray();
    for (std::size_t L = 0; L < levels.size(); ++L) {
        const Value::Array& sp = levels[L].find("spawn")->asArray();
        const double x = sp[0].asNumber(), z = sp[1].asNumber(), yaw = sp[2].asNumber();
        starts.push_back(Value::object({{"name", "Level " + std::to_string(L)}, {"transform", placement(tools::vehicleStart(grid, x, z, yaw))}}));
        startRefs.push_back(refTo("Driving/VehicleStarts/Level " + std::to_string(L)));
        bays.push_back(Value::object({{"name", "Parking" + std::to_string(L + 1)}, {"transform", placement(tools::parkingBay(grid, x, z, yaw))}}));
    }
    Value* kids = const_cast<Value*>(driving->find("children"));
    if (!kids || !kids->isArray()) throw Failure{"the skeleton's Driving has no children"};
    Value* holder = findObject(*kids, "VehicleStart");
    Value* parking = findObject(*kids, "ParkingPoints");
    if (!holder || !parking) throw Failure{"the skeleton's Driving needs VehicleStart and ParkingPoints"};
    holder->set("transform", *starts.front().find("transform"));
    parking->set("children", Value(std::move(bays)));
    kids->asArray().push_back(Value::object({{"name", "VehicleStarts"}, {"children", Value(std::move(starts))}}));
    component(*driving, "GamePlayManager").set("vehicleStarts", Value(std::move(startRefs)));
}
struct MissionArrays {
    Value::Array missionObjects, explosives, associated;
};

Value buildMission(const Value& skeleton, const Value& mission, const std::string& where,
                   const Value* townTable = nullptr) {
    Value scene = skeleton;
    const std::string name = mission.find("scene")->asString();
    const std::string enemy = mission.find("enemy")->asString();
    const Value* gunV = mission.find("gun");
    const std::string gun = gunV && gunV->isString() ? gunV->asString() : "";
    scene.set("name", name);
    Value& objects = *const_cast<Value*>(scene.find("objects"));
    // The mission's town, where the skeleton keeps its place.
    if (const Value* town = mission.find("town"); town && town->isString())
        if (Value* place = findObject(objects, "Town")) place->set("template", town->asString());
    Value* manager = findObject(objects, "GameManager");
    Value* levelsRoot = findObject(objects, "Levels");
    Value* spawnRoot = findObject(objects, "SpawnPoints");
    Value* impacts = findObject(objects, "ImpactHandler");
    if (!manager || !levelsRoot || !spawnRoot || !impacts)
        throw Failure{"the skeleton needs top-level GameManager, Levels, SpawnPoints and ImpactHandler objects"};

    Value::Array allObjectives, spawnRefs, limits, levelObjects, spawnObjects;
    MissionArrays arrays;
    const Value::Array& levels = mission.find("levels")->asArray();
    for (std::size_t L = 0; L < levels.size(); ++L) {
        const Value& lv = levels[L];
        std::string at = where + ": " + name + " level " + std::to_string(L);
        const Value* spawn = lv.find("spawn");
        const Value* seconds = lv.find("seconds");
        const Value* statement = lv.find("statement");
        if (!spawn || !spawn->isArray() || spawn->asArray().size() != 3 || !seconds || !seconds->isNumber() ||
            !statement || !statement->isString())
            throw Failure{at + ": needs seconds, spawn [x, z, turn], at least one step and a statement"};
        const std::vector<tools::LevelStep> steps = tools::levelSteps(lv, at);
        const std::vector<tools::LevelSpot> layout = tools::levelLayout(lv, at);
        Frame f{spawn->asArray()[0].asNumber(), spawn->asArray()[1].asNumber(), spawn->asArray()[2].asNumber()};
        const std::string levelPath = "Levels/Level " + std::to_string(L);
        EnemyFigures figures{numberOr(lv, "health", 0), numberOr(lv, "damage", 0), gun};
        if (figures.health < 0 || figures.damage < 0) throw Failure{at + ": \"health\" and \"damage\" are above 0"};
        if (figures.damage > 0 && gun.empty()) throw Failure{at + ": \"damage\" needs the mission's \"gun\""};

        spawnObjects.push_back(Value::object(
            {{"name", "Spawn " + std::to_string(L)},
             {"transform", Value::object({{"position", f.at(0, 0)}, {"rotation", vec3(0, f.yaw, 0)}})}}));
        spawnRefs.push_back(refTo("SpawnPoints/Spawn " + std::to_string(L)));
        limits.push_back(seconds->asNumber());

        Value::Array stepObjects, objectives;
        Value missionObject;  // null unless the level has a "Destroy" step
        for (std::size_t S = 0; S < steps.size(); ++S) {
            const tools::LevelStep& step = steps[S];
            const std::string stepPath = levelPath + "/Step " + std::to_string(S);
            Value::Array children, held, associated;
            for (const tools::LevelSpot& spot : layout) {
                if (spot.step != static_cast<int>(S)) continue;
                if (spot.kind == tools::LevelSpot::Enemy) {
                    Value placement = Value::object({{"position", f.at(spot)}, {"rotation", f.facingStart()}});
                    std::string n = enemy + " " + std::to_string(spot.index + 1);
                    if (S == 0) {
                        // Step 0's enemies are copies made when the objectives start, of these
                        // held ones, which stay out of play under a holder that is off. Each is
                        // named after the enemy, as its copy will be, in a place of its own.
                        held.push_back(Value::object(
                            {{"name", n}, {"children", Value(Value::Array{enemyCopy(enemy, enemy, false, placement, figures)})}}));
                        const std::string path = stepPath + "/Held/" + n + "/" + enemy;
                        associated.push_back(Value::object(
                            {{"DisableOnNext", false}, {"AObject", refTo(path)}, {"SpawnPosition", refTo(path)}}));
                    } else {
                        children.push_back(enemyCopy(enemy, n, false, placement, figures));
                        associated.push_back(Value::object({{"DisableOnNext", false},
                                                            {"AObject", refTo(stepPath + "/" + n)},
                                                            {"SpawnPosition", nullptr}}));
                    }
                } else if (spot.kind == tools::LevelSpot::Checkpoint || spot.kind == tools::LevelSpot::MissionObject) {
                    const bool cache = spot.kind == tools::LevelSpot::MissionObject;
                    const std::string n = cache ? "Mission Object" : "Checkpoint";
                    children.push_back(Value::object(
                        {{"template", cache ? "WeaponsCache" : "Checkpoint"},
                         {"name", n},
                         {"active", false},
                         {"transform", Value::object({{"position", f.at(spot)}, {"rotation", vec3(0, f.yaw, 0)}})}}));
                    associated.push_back(Value::object(
                        {{"DisableOnNext", false}, {"AObject", refTo(stepPath + "/" + n)}, {"SpawnPosition", nullptr}}));
                    // The one a "Rescue" step frees stands on its checkpoint from the level's start,
                    // facing the way the soldier comes, so the player sees whom to reach.
                    if (step.type == "Rescue")
                        children.push_back(Value::object(
                            {{"name", "Hostage"},
                             {"transform", Value::object({{"position", f.at(spot)}, {"rotation", f.facingStart()}})},
                             {"components", Value(Value::Array{
                                                Value::object({{"type", "MeshRenderer"}, {"mesh", "people/civilian"}}),
                                                Value::object({{"type", "Animator"}, {"controller", "Civilian"}})})}}));
                    if (cache) {
                        if (!missionObject.isNull()) throw Failure{at + ": a level has one \"Destroy\" step at most"};
                        missionObject = refTo(stepPath + "/" + n);
                    }
                }
            }
            // A "Survive" step counts the kills of the level's spawn zones: an entry a kill, with no
            // object of its own, as the zones bring their enemies.
            if (step.survive)
                for (int k = 0; k < step.kills; ++k)
                    associated.push_back(Value::object({{"DisableOnNext", false}, {"AObject", nullptr}, {"SpawnPosition", nullptr}}));
            if (!held.empty())
                children.insert(children.begin(), Value::object({{"name", "Held"},
                                                                 {"active", false},
                                                                 {"children", Value(std::move(held))}}));
            stepObjects.push_back(
                Value::object({{"name", "Step " + std::to_string(S)}, {"children", Value(std::move(children))}}));
            // A "Destroy" step is advanced by the impact handler alone, as a "Secure" step by its checkpoint.
            objectives.push_back(Value::object({{"type", step.type == "Destroy" ? "Secure" : step.type},
                                                {"AsociatedObjects", Value(std::move(associated))}}));
        }
        // The guards whose deaths do not count, off until the level starts, as its root is.
        Value::Array guards;
        for (const tools::LevelSpot& spot : layout)
            if (spot.kind == tools::LevelSpot::Extra)
                guards.push_back(enemyCopy(enemy, "Guard " + std::to_string(spot.index + 1), true,
                                           Value::object({{"position", f.at(spot)}, {"rotation", f.facingStart()}}),
                                           figures, "activeEnemy"));
        if (!guards.empty())
            stepObjects.push_back(Value::object({{"name", "Guards"}, {"children", Value(std::move(guards))}}));
        placeExtras(lv, layout, f, enemy, figures, levelPath, at, stepObjects, arrays.explosives, arrays.associated);
        arrays.missionObjects.push_back(missionObject);
        levelObjects.push_back(Value::object({{"name", "Level " + std::to_string(L)},
                                              {"active", false},
                                              {"children", Value(std::move(stepObjects))}}));
        allObjectives.push_back(Value::object({{"All", Value(std::move(objectives))},
                                               {"MissionStatement", statement->asString()},
                                               {"Levelobject", refTo(levelPath)}}));
    }

    levelsRoot->set("children", Value(std::move(levelObjects)));
    spawnRoot->set("children", Value(std::move(spawnObjects)));
    Value& objectivesComp = component(*manager, "ObjectiveHandler");
    objectivesComp.set("AllObjectives", Value(std::move(allObjectives)));
    objectivesComp.set("SpawnPointPlayer", Value(std::move(spawnRefs)));
    component(*manager, "TimeController").set("timeToCompleteLevels", Value(std::move(limits)));
    Value& handler = component(*impacts, "RocketColisionChecker");
    handler.set("Mission_OBJ", Value(std::move(arrays.missionObjects)));
    handler.set("Explosives", Value(std::move(arrays.explosives)));
    handler.set("Assosiated_Obj", Value(std::move(arrays.associated)));
    objects.asArray().push_back(streetLife(mission, townTable, where));
    if (townTable) placeVehicles(objects, mission, *townTable, where);
    return scene;
}

}  // namespace

int main(int argc, char** argv) {
    const auto opt = tools::readGeneratorOptions(argc, argv, "townguard-missiongen");
    if (!opt) return 2;
    const std::string& content = opt->content;
    try {
        const std::string tablePath = content + "/missions/levels.json";
        Value table = read(tablePath);
        Value skeleton = read(content + "/missions/MissionSkeleton.json");
        const Value* missions = table.find("missions");
        if (!missions || !missions->isArray()) throw Failure{tablePath + ": needs a \"missions\" array"};
        int differing = 0;
        for (const Value& m : missions->asArray()) {
            if (!m.find("scene") || !m.find("enemy") || !m.find("levels"))
                throw Failure{tablePath + ": each mission needs scene, enemy and levels"};
            std::string out = content + "/scenes/" + m.find("scene")->asString() + ".json";
            // The town's table says which cars drive its streets.
            std::optional<Value> townTable;
            if (const Value* town = m.find("town"); town && town->isString())
                townTable = read(content + "/towns/" + town->asString() + ".json");
            std::string text = buildMission(skeleton, m, tablePath, townTable ? &*townTable : nullptr).toJsonPretty(1);
            if (!tools::writeOrCheck(out, text, opt->check, tablePath, "townguard-missiongen")) ++differing;
        }
        return differing ? 1 : 0;
    } catch (const Failure& f) {
        std::cerr << "townguard-missiongen: " << f.message << "\n";
        return 1;
    } catch (const tools::LayoutFailure& f) {
        std::cerr << "townguard-missiongen: " << f.message << "\n";
        return 1;
    }
}
