#include "game/traffic/StreetLife.h"

#include <glm/geometric.hpp>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "game/state/PrefKeys.h"
#include "game/traffic/LaneNetwork.h"
#include "game/traffic/TrafficCar.h"

namespace tg::game {

void StreetLife::describe(Schema<StreetLife>& s) {
    s.field("carTemplates", &StreetLife::carTemplates);
    s.field("carsPerLevel", &StreetLife::carsPerLevel);
    s.field("levelStarts", &StreetLife::levelStarts);
    s.field("reach", &StreetLife::reach).within(0.0, 1000.0);
    s.field("keepAway", &StreetLife::keepAway).within(0.0, 1000.0);
}

void StreetLife::onStart() {
    const int level = get(keys::Level);
    const bool known = level >= 0 && static_cast<std::size_t>(level) < levelStarts.size() && levelStarts[static_cast<std::size_t>(level)];
    if (!known) {
        Log::warn("StreetLife: level " + std::to_string(level) + " has no start in this scene (it has " +
                  std::to_string(levelStarts.size()) + "); the streets stay empty");
        return;
    }
    populate(level, levelStarts[static_cast<std::size_t>(level)]->transform().position());
}

static int countFor(const std::vector<int>& perLevel, int level) {
    return level >= 0 && static_cast<std::size_t>(level) < perLevel.size() ? std::max(0, perLevel[static_cast<std::size_t>(level)]) : 0;
}

void StreetLife::populate(int level, const Vec3& start) {
    const int carCount = countFor(carsPerLevel, level);
    if (carCount > 0) {
        LaneNetwork* lanes = engine().findObjectOfType<LaneNetwork>();
        if (!lanes || lanes->lanes.empty()) Log::warn("StreetLife: the town has no lanes for its traffic");
        else if (carTemplates.empty()) Log::warn("StreetLife: no car to copy for the traffic");
        else placeCars(carCount, start, *lanes);
    }
}

void StreetLife::placeCars(int count, const Vec3& start, LaneNetwork& net) {
    // The lanes that come within reach of the start.
    std::vector<int> near;
    for (std::size_t i = 0; i < net.lanes.size(); ++i) {
        const Lane& l = net.lanes[i];
        const float len = l.length();
        const float s = std::clamp(glm::dot(start - l.start, l.direction()), 0.0f, len);
        if (glm::distance(l.start + l.direction() * s, start) <= reach) near.push_back(static_cast<int>(i));
    }
    if (near.empty()) {
        Log::warn("StreetLife: no lane within " + std::to_string(static_cast<int>(reach)) + " m of the level's start");
        return;
    }
    // The first car comes down the street the level starts on, towards the soldier.
    float startAlong = 0.0f;
    const int startLane = net.nearest(start, &startAlong);
    const float approach = startAlong - (keepAway + 12.0f);
    std::vector<Vec3> taken;
    for (int c = 0; c < count; ++c) {
        for (int attempt = 0; attempt < 60; ++attempt) {
            const bool oncoming = c == 0 && attempt == 0 && approach >= 0.0f;
            const int lane = oncoming ? startLane : near[static_cast<std::size_t>(Random::range(0, static_cast<int>(near.size())))];
            const Lane& l = net.lanes[static_cast<std::size_t>(lane)];
            const float along = oncoming ? approach : Random::range(0.0f, l.length());
            const Vec3 at = l.start + l.direction() * along;
            if (glm::distance(at, start) < keepAway || glm::distance(at, start) > reach) continue;
            bool clear = true;
            for (const Vec3& t : taken) clear = clear && glm::distance(t, at) > 12.0f;
            if (!clear) continue;
            GameObject* original = carTemplates[static_cast<std::size_t>(c) % carTemplates.size()].get();
            if (!original) break;
            GameObject& car = engine().spawn(*original, at, lookRotation(l.direction()), &gameObject());
            car.name = "Car " + std::to_string(c + 1);
            car.setActive(true);
            if (TrafficCar* tc = car.getComponent<TrafficCar>()) tc->placeOnLane(net, lane, along);
            taken.push_back(at);
            cars_.emplace_back(&car);
            break;
        }
    }
    if (static_cast<int>(cars_.size()) < count)
        Log::warn("StreetLife: room for " + std::to_string(cars_.size()) + " of " + std::to_string(count) + " cars");
}

}  // namespace tg::game
