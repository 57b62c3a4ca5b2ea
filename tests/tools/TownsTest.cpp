// The mission towns: every level's start, enemies and checkpoints stand in the open (clear of the
// colliders of the town's buildings, cars, lamps, trees and props) and inside the town's wall.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>

#include "engine/data/Value.h"

namespace fs = std::filesystem;
using tg::Value;

namespace {

const fs::path Content = TOWNGUARD_SOURCE_CONTENT;

Value readJson(const fs::path& p) {
    tg::ParseResult r = tg::readJsonFile(p.string());
    if (!r.value) throw std::runtime_error(p.string() + ": " + r.error);
    return *r.value;
}

double at(const Value& arr, std::size_t i) { return arr.asArray().at(i).asNumber(); }

struct Footprint {
    std::string name;
    double x0, z0, x1, z1;
};

// What stands in a person's way in a town: every collider (box or capsule) reaching above the
// kerbs, through its object's position, scale and turn about the vertical.
void footprints(const Value& o, const std::string& path, std::vector<Footprint>& out) {
    const Value* tr = o.find("transform");
    const Value* comps = o.find("components");
    if (tr && comps)
        for (const Value& c : comps->asArray()) {
            const std::string type = c.find("type")->asString();
            if (type != "BoxCollider" && type != "CapsuleCollider") continue;
            const Value* pos = tr->find("position");
            double px = 0, py = 0, pz = 0;
            if (pos) px = at(*pos, 0), py = at(*pos, 1), pz = at(*pos, 2);
            double sx = 1, sy = 1, sz = 1;
            if (const Value* s = tr->find("scale")) sx = at(*s, 0), sy = at(*s, 1), sz = at(*s, 2);
            double cx = 0, cy = 0, cz = 0;
            if (const Value* ce = c.find("center")) cx = at(*ce, 0), cy = at(*ce, 1), cz = at(*ce, 2);
            double hw, hh, hd;
            if (type == "BoxCollider") {
                const Value* size = c.find("size");
                hw = size ? at(*size, 0) * 0.5 : 0.5, hh = size ? at(*size, 1) * 0.5 : 0.5, hd = size ? at(*size, 2) * 0.5 : 0.5;
            } else {
                hw = hd = c.find("radius")->asNumber();
                hh = c.find("height")->asNumber() * 0.5;
            }
            // Flat things (the floor, pavements, lawns) are walked on, not into.
            if (py + (cy + hh) * sy < 0.5) continue;
            double yaw = 0;
            if (const Value* r = tr->find("rotation")) yaw = at(*r, 1) * M_PI / 180.0;
            const double cyaw = std::fabs(std::cos(yaw)), syaw = std::fabs(std::sin(yaw));
            const double ex = cyaw * hw * sx + syaw * hd * sz, ez = syaw * hw * sx + cyaw * hd * sz;
            // The centre turns with the object (a quarter turn or none in the towns).
            const double mx = px + std::cos(yaw) * cx * sx + std::sin(yaw) * cz * sz;
            const double mz = pz - std::sin(yaw) * cx * sx + std::cos(yaw) * cz * sz;
            out.push_back({path, mx - ex, mz - ez, mx + ex, mz + ez});
        }
    if (const Value* ch = o.find("children"))
        for (const Value& k : ch->asArray()) {
            const Value* n = k.find("name");
            footprints(k, path + "/" + (n ? n->asString() : "?"), out);
        }
}

const Value* child(const Value& o, const std::string& name) {
    if (const Value* ch = o.find("children"))
        for (const Value& k : ch->asArray())
            if (const Value* n = k.find("name"); n && n->asString() == name) return &k;
    return nullptr;
}

// Every place a level puts someone: its spawn, and each step's enemies, markers and checkpoints.
struct Spot {
    std::string what;
    double x, z;
};

std::vector<Spot> spots(const Value& scene) {
    std::vector<Spot> out;
    for (const Value& o : scene.find("objects")->asArray()) {
        const std::string name = o.find("name") ? o.find("name")->asString() : "";
        if (name != "SpawnPoints" && name != "Levels") continue;
        std::function<void(const Value&, const std::string&)> walk = [&](const Value& v, const std::string& path) {
            if (const Value* tr = v.find("transform"))
                if (const Value* p = tr->find("position")) out.push_back({path, at(*p, 0), at(*p, 2)});
            if (const Value* ch = v.find("children"))
                for (const Value& k : ch->asArray()) walk(k, path + "/" + k.find("name")->asString());
        };
        walk(o, name);
    }
    return out;
}

}  // namespace

TEST(Towns, EveryLevelIsPlayedInTheOpenInsideItsTown) {
    for (const char* mission : {"Mission1", "Mission2"}) {
        SCOPED_TRACE(mission);
        const Value scene = readJson(Content / "scenes" / (std::string(mission) + ".json"));
        std::string town;
        for (const Value& o : scene.find("objects")->asArray())
            if (const Value* t = o.find("template"); t && o.find("name") && o.find("name")->asString() == "Town") town = t->asString();
        ASSERT_FALSE(town.empty()) << "the mission places no town";
        const Value tmpl = readJson(Content / "templates" / (town + ".json"));
        std::vector<Footprint> solid;
        footprints(tmpl, town, solid);
        double inside = 1e9;  // the wall's inner face
        for (const Footprint& f : solid)
            if (f.name.find("/Edge/Wall") != std::string::npos) inside = std::min({inside, std::fabs(f.x0), std::fabs(f.z0)});
        ASSERT_LT(inside, 1e9) << "the town has no wall";
        const std::vector<Spot> all = spots(scene);
        ASSERT_GT(all.size(), 30u);
        for (const Spot& s : all) {
            EXPECT_LT(std::max(std::fabs(s.x), std::fabs(s.z)), inside - 0.5) << s.what << " is outside the town";
            for (const Footprint& f : solid) {
                // A person's body is about 0.4 m across its middle.
                const bool in = s.x > f.x0 - 0.4 && s.x < f.x1 + 0.4 && s.z > f.z0 - 0.4 && s.z < f.z1 + 0.4;
                EXPECT_FALSE(in) << s.what << " at (" << s.x << ", " << s.z << ") stands in " << f.name;
            }
        }
    }
}

namespace {

// The placements under a top-level object of the scene: name and position, yaw.
struct Placed {
    std::string what;
    double x, z, yaw;
};

std::vector<Placed> placedUnder(const Value& scene, const std::string& top, const std::string& group) {
    std::vector<Placed> out;
    for (const Value& o : scene.find("objects")->asArray()) {
        if (!o.find("name") || o.find("name")->asString() != top) continue;
        const Value* g = child(o, group);
        if (!g || !g->find("children")) continue;
        for (const Value& k : g->find("children")->asArray()) {
            const Value* tr = k.find("transform");
            const Value* p = tr ? tr->find("position") : nullptr;
            if (!p) continue;
            const Value* r = tr->find("rotation");
            out.push_back({group + "/" + k.find("name")->asString(), at(*p, 0), at(*p, 2), r ? at(*r, 1) : 0.0});
            EXPECT_EQ(at(*p, 1), 0.0) << out.back().what << " stands on the ground";
        }
    }
    return out;
}

}  // namespace

// Each level's vehicle start and parking bay: on the road of a street, at its kerb beside the
// traffic lanes, clear of everything solid the town has, with room for the longest vehicle (the
// bus, 2.8 m by 10.4 m), inside the wall and near the level's start.
TEST(Towns, EveryLevelsVehicleAndParkingBayStandAtAKerbClearOfTheTown) {
    const Value towns[] = {readJson(Content / "towns" / "Town1.json"), readJson(Content / "towns" / "Town2.json")};
    for (int m = 0; m < 2; ++m) {
        const std::string mission = m == 0 ? "Mission1" : "Mission2";
        SCOPED_TRACE(mission);
        const Value scene = readJson(Content / "scenes" / (mission + ".json"));
        const Value tmpl = readJson(Content / "templates" / (m == 0 ? "Town1.json" : "Town2.json"));
        std::vector<Footprint> solid;
        footprints(tmpl, m == 0 ? "Town1" : "Town2", solid);
        const Value& streets = *towns[m].find("streets");
        const double half = streets.find("width")->asNumber() * 0.5, extent = streets.find("extent")->asNumber();
        const double lane = towns[m].find("traffic")->find("laneOffset")->asNumber();
        std::vector<Placed> spawns;
        for (const Value& o : scene.find("objects")->asArray())
            if (o.find("name") && o.find("name")->asString() == "SpawnPoints")
                for (const Value& k : o.find("children")->asArray()) {
                    const Value& p = *k.find("transform")->find("position");
                    spawns.push_back({k.find("name")->asString(), at(p, 0), at(p, 2), 0});
                }
        const std::vector<Placed> starts = placedUnder(scene, "Driving", "VehicleStarts");
        const std::vector<Placed> bays = placedUnder(scene, "Driving", "ParkingPoints");
        ASSERT_EQ(starts.size(), spawns.size());
        ASSERT_EQ(bays.size(), spawns.size());
        for (std::size_t L = 0; L < spawns.size(); ++L)
            for (const Placed& p : {starts[L], bays[L]}) {
                SCOPED_TRACE(p.what);
                const bool alongZ = std::fmod(p.yaw + 360.0, 180.0) < 1.0;
                const double hw = alongZ ? 1.4 : 5.2, hd = alongZ ? 5.2 : 1.4;
                EXPECT_LT(std::max(std::fabs(p.x) + hw, std::fabs(p.z) + hd), extent) << "inside the wall";
                EXPECT_LT(std::hypot(p.x - spawns[L].x, p.z - spawns[L].z), 16.0) << "near the level's start";
                // On a street's road, at its kerb: beside the lane's cars (1.7 m wide), not on them.
                double line = 1e9;
                for (const Value& v : streets.find(alongZ ? "x" : "z")->asArray())
                    if (std::fabs((alongZ ? p.x : p.z) - v.asNumber()) < std::fabs((alongZ ? p.x : p.z) - line)) line = v.asNumber();
                const double off = std::fabs((alongZ ? p.x : p.z) - line);
                EXPECT_LE(off + 1.4, half + 0.3) << "on the road";
                EXPECT_GE(off - 1.4, lane + 0.85) << "clear of the traffic lane";
                for (const Footprint& f : solid) {
                    const bool in = p.x + hw > f.x0 && p.x - hw < f.x1 && p.z + hd > f.z0 && p.z - hd < f.z1;
                    EXPECT_FALSE(in) << "at (" << p.x << ", " << p.z << ") it stands in " << f.name;
                }
            }
    }
}

namespace {

const Value* componentOf(const Value& object, const std::string& type) {
    if (const Value* comps = object.find("components"))
        for (const Value& c : comps->asArray())
            if (c.find("type")->asString() == type) return &c;
    return nullptr;
}

// Every node reachable from the first along the links (each entry's list of next nodes).
std::size_t reachable(const std::vector<std::vector<int>>& links) {
    std::vector<bool> seen(links.size(), false);
    std::vector<int> open{0};
    seen[0] = true;
    std::size_t n = 1;
    while (!open.empty()) {
        const int at = open.back();
        open.pop_back();
        for (int l : links[static_cast<std::size_t>(at)])
            if (!seen[static_cast<std::size_t>(l)]) {
                seen[static_cast<std::size_t>(l)] = true;
                ++n;
                open.push_back(l);
            }
    }
    return n;
}

// Whether the segment a-b, swept `r` either side, passes through the footprint.
bool sweepHits(double ax, double az, double bx, double bz, double r, const Footprint& f) {
    const double len = std::hypot(bx - ax, bz - az);
    for (double s = 0; s <= len; s += 0.25) {
        const double t = len > 0 ? s / len : 0;
        const double x = ax + (bx - ax) * t, z = az + (bz - az) * t;
        if (x + r > f.x0 && x - r < f.x1 && z + r > f.z0 && z - r < f.z1) return true;
    }
    return false;
}

}  // namespace

// The towns' traffic lanes and pavement paths: every lane leads on through its junction to lanes
// starting there, a car can get from any lane to any other, and a car's width along each lane
// meets nothing solid; every walker's path links up into one network whose lines, a person's
// width either side, keep clear of the street furniture and the buildings.
TEST(Towns, TheirLanesAndPavementPathsJoinUpAndRunClearOfWhatIsSolid) {
    for (const char* town : {"Town1", "Town2"}) {
        SCOPED_TRACE(town);
        const Value tmpl = readJson(Content / "templates" / (std::string(town) + ".json"));
        std::vector<Footprint> solid;
        footprints(tmpl, town, solid);
        const Value* lanesObj = child(tmpl, "Traffic lanes");
        const Value* walksObj = child(tmpl, "Walkways");
        ASSERT_TRUE(lanesObj && walksObj);
        const Value::Array& lanes = componentOf(*lanesObj, "LaneNetwork")->find("lanes")->asArray();
        const Value::Array& nodes = componentOf(*walksObj, "WalkPaths")->find("nodes")->asArray();
        ASSERT_GT(lanes.size(), 40u);
        ASSERT_GT(nodes.size(), 100u);

        std::vector<std::vector<int>> next;
        for (std::size_t i = 0; i < lanes.size(); ++i) {
            const Value& l = lanes[i];
            const Value &s = *l.find("start"), &e = *l.find("end");
            std::vector<int> n;
            for (const Value& v : l.find("next")->asArray()) {
                n.push_back(static_cast<int>(v.asNumber()));
                const Value& ns = *lanes.at(static_cast<std::size_t>(v.asNumber())).find("start");
                EXPECT_LT(std::hypot(at(ns, 0) - at(e, 0), at(ns, 2) - at(e, 2)), 12.0) << "lane " << i << " leads on across its junction";
            }
            EXPECT_FALSE(n.empty()) << "lane " << i << " leads nowhere";
            next.push_back(n);
            for (const Footprint& f : solid)
                EXPECT_FALSE(sweepHits(at(s, 0), at(s, 2), at(e, 0), at(e, 2), 0.85, f)) << "lane " << i << " runs into " << f.name;
        }
        EXPECT_EQ(reachable(next), lanes.size()) << "every lane can be reached";
        // Every lane reaches back to the first, too: reverse the links.
        std::vector<std::vector<int>> back(lanes.size());
        for (std::size_t i = 0; i < next.size(); ++i)
            for (int n : next[i]) back[static_cast<std::size_t>(n)].push_back(static_cast<int>(i));
        EXPECT_EQ(reachable(back), lanes.size()) << "and every lane leads back";

        std::vector<std::vector<int>> links;
        int blocked = 0;
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            const Value& p = *nodes[i].find("position");
            std::vector<int> ls;
            for (const Value& v : nodes[i].find("links")->asArray()) {
                const int j = static_cast<int>(v.asNumber());
                ls.push_back(j);
                if (static_cast<std::size_t>(j) < i) continue;  // each link once
                const Value& q = *nodes.at(static_cast<std::size_t>(j)).find("position");
                for (const Footprint& f : solid)
                    if (sweepHits(at(p, 0), at(p, 2), at(q, 0), at(q, 2), 0.25, f)) {
                        ++blocked;
                        ADD_FAILURE() << "the path from node " << i << " to " << j << " runs into " << f.name;
                    }
            }
            links.push_back(ls);
        }
        EXPECT_EQ(blocked, 0);
        EXPECT_EQ(reachable(links), nodes.size()) << "one network of paths";
    }
}
