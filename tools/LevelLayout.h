// Where the things of a level stand, worked out from its line of the level table
// (content/missions/levels.json). The mission generator places them there and the town generator
// keeps that ground open, so both read the same layout from here.
//
// A level is laid out ahead of the soldier's start, step after step further on, in the level's own
// frame: `right` and `ahead` metres of the start, turned with it. A "Kill N" step's enemies stand in
// small groups (the level's "group", 2 by default), each group far enough beyond the last that it
// neither sees the fight with the one before nor hears its friends being hit; a "Secure" or
// "Rescue" step is a checkpoint, a "Destroy" step a mission object to shoot down. The level's
// "extras" (guards whose deaths do not count) stand round its last checkpoint or mission object.
// Spawn zones, pick-ups and explosives stand where the table puts them ("at").
#pragma once

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "engine/data/Value.h"

namespace tools {

struct LayoutFailure {
    std::string message;
};

struct LevelStep {
    std::string type;  // Kill, Secure, Rescue or Destroy (a Survive step is a Kill step)
    int kills = 0;
    bool survive = false;  // "Survive": a kill step as big as the level's spawn zones, won by the clock
};

struct LevelSpot {
    enum Kind { Enemy, Checkpoint, MissionObject, Extra, Zone, Pickup, Explosive, Takes };
    Kind kind;
    int step = -1;  // the step it belongs to (enemies, checkpoints, mission objects), else -1
    int index = 0;  // its number within the step (enemies) or within its list (the rest)
    double right = 0.0, ahead = 0.0;
};

// Enemies of one group stand this far apart, and groups this far apart one behind the other.
constexpr double GroupSpacing = 2.5;
constexpr double GroupGap = 17.0;
// The first step begins this far ahead of the start.
constexpr double FirstStepAhead = 16.0;

inline double numberOr(const tg::Value& o, const char* key, double def) {
    const tg::Value* v = o.find(key);
    return v && v->isNumber() ? v->asNumber() : def;
}

// The total a level's spawn zones release.
inline int zoneTotal(const tg::Value& level) {
    int total = 0;
    if (const tg::Value* zones = level.find("zones"); zones && zones->isArray())
        for (const tg::Value& z : zones->asArray()) total += static_cast<int>(numberOr(z, "count", 0));
    return total;
}

inline LevelStep parseStep(const std::string& s, const tg::Value& level, const std::string& where) {
    std::istringstream in(s);
    LevelStep step;
    in >> step.type;
    if (step.type == "Kill") {
        if (!(in >> step.kills) || step.kills < 1)
            throw LayoutFailure{where + ": \"Kill N\" needs a count of 1 or more"};
    } else if (step.type == "Survive") {
        step.type = "Kill";
        step.survive = true;
        step.kills = zoneTotal(level);
        if (step.kills < 1) throw LayoutFailure{where + ": \"Survive\" needs spawn zones that release enemies"};
    } else if (step.type != "Secure" && step.type != "Rescue" && step.type != "Destroy") {
        throw LayoutFailure{where + ": a step is \"Kill N\", \"Secure\", \"Rescue\", \"Destroy\" or \"Survive\", not \"" +
                            s + "\""};
    }
    return step;
}

inline std::vector<LevelStep> levelSteps(const tg::Value& level, const std::string& where) {
    std::vector<LevelStep> out;
    const tg::Value* steps = level.find("steps");
    if (!steps || !steps->isArray() || steps->asArray().empty())
        throw LayoutFailure{where + ": needs at least one step"};
    for (std::size_t S = 0; S < steps->asArray().size(); ++S) {
        const tg::Value& sv = steps->asArray()[S];
        if (!sv.isString()) throw LayoutFailure{where + ": steps are strings"};
        out.push_back(parseStep(sv.asString(), level, where + " step " + std::to_string(S)));
    }
    return out;
}

inline bool readAt(const tg::Value& o, double& right, double& ahead) {
    const tg::Value* a = o.find("at");
    if (!a || !a->isArray() || a->asArray().size() != 2 || !a->asArray()[0].isNumber() || !a->asArray()[1].isNumber())
        return false;
    right = a->asArray()[0].asNumber();
    ahead = a->asArray()[1].asNumber();
    return true;
}

// Every spot of the level, in the level's frame.
inline std::vector<LevelSpot> levelLayout(const tg::Value& level, const std::string& where) {
    std::vector<LevelSpot> out;
    const std::vector<LevelStep> steps = levelSteps(level, where);
    const int group = static_cast<int>(numberOr(level, "group", 2));
    if (group < 1) throw LayoutFailure{where + ": \"group\" (enemies standing together) must be 1 or more"};
    double d = FirstStepAhead;
    double objective = -1.0;  // how far ahead the last checkpoint or mission object stands
    for (std::size_t S = 0; S < steps.size(); ++S) {
        const LevelStep& st = steps[S];
        const int s = static_cast<int>(S);
        if (st.survive) continue;  // its enemies come from the zones
        if (st.type == "Kill") {
            const int groups = (st.kills + group - 1) / group;
            for (int k = 0; k < st.kills; ++k) {
                const int g = k / group;
                const int inGroup = std::min(group, st.kills - g * group);
                const int m = k % group;
                // Groups stand a little left and right by turns, so one does not hide the next.
                const double centre = groups > 1 ? (g % 2 == 0 ? -2.0 : 2.0) : 0.0;
                out.push_back({LevelSpot::Enemy, s, k, centre + (m - (inGroup - 1) / 2.0) * GroupSpacing,
                               d + g * GroupGap + (m % 2) * 1.5});
            }
            d += (groups - 1) * GroupGap + 15.0;
        } else if (st.type == "Destroy") {
            out.push_back({LevelSpot::MissionObject, s, 0, 0.0, d});
            objective = d;
            d += 14.0;
        } else {
            out.push_back({LevelSpot::Checkpoint, s, 0, 0.0, d - 4.0});
            objective = d - 4.0;
            d += 12.0;
        }
    }
    const int extras = static_cast<int>(numberOr(level, "extras", 0));
    if (extras < 0) throw LayoutFailure{where + ": \"extras\" (guards whose deaths do not count) must be 0 or more"};
    const double guardAt = objective >= 0.0 ? objective + 4.0 : d;
    for (int k = 0; k < extras; ++k)
        out.push_back({LevelSpot::Extra, -1, k, (k - (extras - 1) / 2.0) * 3.0, guardAt + (k % 2) * 1.5});

    auto listed = [&](const char* key, LevelSpot::Kind kind) {
        const tg::Value* list = level.find(key);
        if (!list) return;
        if (!list->isArray()) throw LayoutFailure{where + ": \"" + key + "\" is a list"};
        for (std::size_t i = 0; i < list->asArray().size(); ++i) {
            const tg::Value& o = list->asArray()[i];
            const std::string at = where + " " + std::string(key).substr(0, std::string(key).size() - 1) + " " +
                                   std::to_string(i);
            LevelSpot spot{kind, -1, static_cast<int>(i), 0.0, 0.0};
            if (!readAt(o, spot.right, spot.ahead))
                throw LayoutFailure{at + ": needs \"at\": [right, ahead] of the soldier's start"};
            out.push_back(spot);
            if (kind == LevelSpot::Explosive) {
                const tg::Value* takes = o.find("takes");
                LevelSpot t{LevelSpot::Takes, -1, static_cast<int>(i), 0.0, 0.0};
                if (!takes || !readAt(*takes, t.right, t.ahead))
                    throw LayoutFailure{at + ": needs \"takes\": {\"at\": [right, ahead]}, what it blows away"};
                out.push_back(t);
            }
        }
    };
    listed("zones", LevelSpot::Zone);
    listed("pickups", LevelSpot::Pickup);
    listed("explosives", LevelSpot::Explosive);
    return out;
}

}  // namespace tools
