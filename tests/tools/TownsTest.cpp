// The mission towns: every level's start, enemies and checkpoints stand in the open (not inside a
// building, a car, a lamp or a prop of the mission's town) and inside the town's wall.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>

#include "engine/data/Value.h"
#include "engine/render/Models.h"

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

// What stands on the ground in a town: the boxes by their scale, the models by their bounds,
// turned by their yaw (the towns turn things only about the vertical, by quarter turns or a little).
void footprints(const Value& o, const std::string& path, std::vector<Footprint>& out) {
    const Value* tr = o.find("transform");
    const Value* comps = o.find("components");
    if (tr && comps)
        for (const Value& c : comps->asArray()) {
            if (c.find("type")->asString() != "MeshRenderer") continue;
            const Value* pos = tr->find("position");
            if (!pos) continue;
            const std::string mesh = c.find("mesh")->asString();
            double hw = 0.5, hd = 0.5;
            if (mesh != "cube" && mesh != "cylinder" && mesh != "sphere") {
                const tg::ModelSet& set = tg::Models::get(mesh);
                if (!set.model) throw std::runtime_error(path + ": " + set.error);
                const tg::Bounds& b = set.model->bounds;
                hw = std::max(std::fabs(b.min.x), std::fabs(b.max.x));
                hd = std::max(std::fabs(b.min.z), std::fabs(b.max.z));
            }
            if (mesh == "plane") continue;
            double sx = 1, sy = 1, sz = 1;
            if (const Value* s = tr->find("scale")) sx = at(*s, 0), sy = at(*s, 1), sz = at(*s, 2);
            // Flat things (roads, pavements, markings, lawns) are walked on, not into.
            const double top = at(*pos, 1) + (mesh == "cube" ? sy * 0.5 : 2.0);
            if (top < 0.5) continue;
            double yaw = 0;
            if (const Value* r = tr->find("rotation")) yaw = at(*r, 1) * M_PI / 180.0;
            const double cy = std::fabs(std::cos(yaw)), sy2 = std::fabs(std::sin(yaw));
            const double ex = cy * hw * sx + sy2 * hd * sz, ez = sy2 * hw * sx + cy * hd * sz;
            out.push_back({path, at(*pos, 0) - ex, at(*pos, 2) - ez, at(*pos, 0) + ex, at(*pos, 2) + ez});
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
    tg::Models::setContentDir(Content.string());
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
