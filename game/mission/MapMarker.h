// MapMarker: marks its object on the heads-up mini-map (the soldier, an enemy, an objective, a
// pick-up, each in its own colour, so the way to the next objective is never taken for the way to
// a pick-up). A
// game component hides it when what it marks is done with; the mini-map draws only shown markers.
#pragma once

#include "engine/core/Color.h"
#include "engine/core/Engine.h"

namespace tg::game {

enum class MarkerKind : std::int32_t { Soldier = 0, Enemy = 1, Objective = 2, Pickup = 3 };

class MapMarker : public Component {
    TG_COMPONENT(MapMarker)
public:
    MarkerKind kind = MarkerKind::Objective;
    bool shown = true;

    void hide() { shown = false; }
    void show() { shown = true; }
    // The marker to draw: on an active object, enabled and not hidden.
    bool visible() const { return shown && isActiveAndEnabled(); }
    Color color() const { return colorOf(kind); }
    static Color colorOf(MarkerKind kind);
};

// Asks the marker on `object`, if it carries one, to hide.
void hideMapMarker(GameObject& object);

}  // namespace tg::game

TG_ENUM_NAMES(tg::game::MarkerKind, "Soldier", "Enemy", "Objective", "Pickup");
