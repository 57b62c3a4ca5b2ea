// MiniMap: the heads-up map in a corner of the screen, centred on the soldier and turned with the
// view: what lies ahead of the camera is drawn above the soldier's dot, what lies to its right to
// the right, so a player can walk towards a dot without working out which way is north. It shows a dot for the soldier, one for each living enemy within its reach, and one for each shown
// map marker (pick-ups, objectives) and active checkpoint; markers beyond its reach sit on its edge
// so the next objective always shows its way. The dots are child images it keeps and reuses.
#pragma once

#include <vector>

#include "engine/core/Engine.h"
#include "engine/ui/Image.h"

namespace tg::game {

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
    void place(std::size_t i, const Dot& d);

    std::vector<Ref<Image>> pool_;
    std::vector<Dot> shown_;
};

}  // namespace tg::game
