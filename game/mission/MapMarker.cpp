/*
 * Gives each kind of map marker its colour, and lets other game code hide an object's marker
 * without first checking that it carries one.
 */
#include "game/mission/MapMarker.h"

namespace tg::game {

void MapMarker::describe(Schema<MapMarker>& s) {
    s.field("kind", &MapMarker::kind);
    s.field("shown", &MapMarker::shown);
    s.operation("hide", &MapMarker::hide);
    s.operation("show", &MapMarker::show);
}

Color MapMarker::colorOf(MarkerKind kind) {
    switch (kind) {
        case MarkerKind::Soldier: return Color{0.3f, 0.6f, 1.0f, 1.0f};
        case MarkerKind::Enemy: return Color{1.0f, 0.2f, 0.2f, 1.0f};
        case MarkerKind::Pickup: return Color{0.3f, 0.95f, 0.45f, 1.0f};
        // Objective shares the yellow below with any value outside the enum, so every marker gets
        // a colour.
        case MarkerKind::Objective: break;
    }
    return Color{1.0f, 0.85f, 0.1f, 1.0f};
}

void hideMapMarker(GameObject& object) {
    if (MapMarker* m = object.getComponent<MapMarker>()) m->hide();
}

}  // namespace tg::game
