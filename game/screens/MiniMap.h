// MiniMap: the heads-up map in a corner of the screen, centred on the soldier and turned with the
// view: what lies ahead of the camera is drawn above the soldier's dot, what lies to its right to
// the right, so a player can walk towards a dot without working out which way is north. It shows a dot for the soldier, one for each living enemy within its reach, and one for each shown
// map marker (pick-ups, objectives) and active checkpoint; markers beyond its reach sit on its edge
// so the next objective always shows its way. The dots are child images it keeps and reuses.
#pragma once

#include <vector>

#include "engine/core/Engine.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiRect.h"

namespace tg::game {

class CharacterMotor;
class MapMarker;

class MiniMap : public Component {
    TG_COMPONENT(MiniMap)
public:
    Ref<GameObject> Player;
    float range = 60.0f;   // metres from the soldier to the map's edge
    float dotSize = 8.0f;  // pixels

    void onLateUpdate() override;

    struct Dot {
        Vec2 at;  // pixels from the map's centre
        Color color;
    };
    // What the last frame showed, the soldier's dot first.
    const std::vector<Dot>& dots() const { return shown_; }

private:
    // Shows dot `i` as `d`, making it first where it has none.
    void place(std::size_t i, const Dot& d);
    void show(Image& img, UiRect* rect, const Dot& d);
    // What the enemy at place `i` of the list of enemies carries: his motor and his map marker,
    // each as getComponent finds it (nullptr for none).
    struct EnemyParts {
        const CharacterMotor* motor;
        const MapMarker* marker;
    };
    EnemyParts partsOf(std::size_t i, const GameObject& enemy);

    // A dot: the handles of its image and its rect, both made by the map on the dot's own object
    // (each reads as nothing once it has gone).
    struct PooledDot {
        Handle image;
        Handle rect;
        Image* liveImage() const { return static_cast<Image*>(Object::resolve(image)); }
        UiRect* liveRect() const { return static_cast<UiRect*>(Object::resolve(rect)); }
    };
    // What the enemy at a place in the list of enemies was last found to carry: kept while it is
    // the same object and no component has been added to it or destroyed on it since.
    struct EnemyFound {
        Handle enemy;
        std::uint32_t version = 0;
        Handle motor, marker;  // empty: he carries none
    };

    std::vector<PooledDot> pool_;
    std::vector<EnemyFound> enemies_;
    std::vector<Dot> shown_;
};

}  // namespace tg::game
