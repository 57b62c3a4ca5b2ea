/*
 * Builds the list of dots afresh each frame and then lays it over a pool of images. Dot i uses
 * image i, so an image belongs to no particular object and gets its colour and place anew each
 * time. Without a soldier, a rectangle or a positive range the list stays empty and the pooled
 * images go off.
 */
#include "game/screens/MiniMap.h"

#include <algorithm>

#include "engine/render/RenderComponents.h"
#include "engine/ui/UiRect.h"
#include "game/characters/AIController.h"
#include "game/characters/CharacterMotor.h"
#include "game/mission/MapMarker.h"
#include "game/mission/Pickups.h"

namespace tg::game {

void MiniMap::describe(Schema<MiniMap>& s) {
    s.field("Player", &MiniMap::Player);
    s.field("range", &MiniMap::range);
    s.field("dotSize", &MiniMap::dotSize);
}

void MiniMap::onLateUpdate() {
    shown_.clear();
    GameObject* soldier = Player.get();
    UiRect* rect = getComponent<UiRect>();
    if (soldier && rect && range > 0.0f) {
        const Vec3 centre = soldier->transform().position();
        // Half a dot is taken off so that a dot at the edge stays wholly inside: a 200 by 160 map
        // with dots of 10 gives 75.
        const float half = std::min(rect->size.x, rect->size.y) * 0.5f - dotSize * 0.5f;
        // Up the map is the way the view looks, flat on the ground (the soldier's way when there
        // is no camera, or it looks straight down).
        const Camera* cam = Camera::main(engine());
        Vec3 look = cam ? cam->transform().forward() : soldier->transform().forward();
        Vec2 ahead(look.x, look.z);
        // A direction of almost no length cannot be normalized, hence the soldier's heading, then
        // plain +z.
        if (glm::length(ahead) < 1e-4f) ahead = Vec2(soldier->transform().forward().x, soldier->transform().forward().z);
        ahead = glm::length(ahead) < 1e-4f ? Vec2(0.0f, 1.0f) : glm::normalize(ahead);
        const Vec2 right(ahead.y, -ahead.x);  // x right and z ahead, seen from above
        auto toMap = [&](const Vec3& p, bool clampToEdge, Vec2& out) {
            const Vec2 flat(p.x - centre.x, p.z - centre.z);
            // With a range of 50 and a half of 75, something 20 units ahead lands 30 above the
            // centre.
            Vec2 d(glm::dot(flat, right) / range * half, glm::dot(flat, ahead) / range * half);
            const float far = std::max(std::abs(d.x), std::abs(d.y));
            if (far > half) {
                if (!clampToEdge) return false;
                // Scaling both axes alike keeps the bearing: (150, 75) with a half of 75 becomes
                // (75, 37.5).
                d *= half / far;
            }
            out = d;
            return true;
        };
        shown_.push_back({Vec2(0.0f), MapMarker::colorOf(MarkerKind::Soldier)});
        Vec2 at;
        const Color enemyColor = MapMarker::colorOf(MarkerKind::Enemy);
        for (AIController* ai : engine().liveComponents<AIController>()) {
            GameObject& e = ai->gameObject();
            const CharacterMotor* m = e.getComponent<CharacterMotor>();
            const MapMarker* mk = e.getComponent<MapMarker>();
            // A missing motor or marker does not hide an enemy; only a dead motor or a hidden
            // marker does.
            if ((m && !m->IsAlive) || (mk && !mk->visible())) continue;
            // Enemies beyond the range are dropped, while objectives, pick-ups and checkpoints are
            // held at the edge to show the way.
            if (toMap(e.transform().position(), false, at)) shown_.push_back({at, enemyColor});
        }
        for (MapMarker* mk : engine().liveComponents<MapMarker>()) {
            if (!mk->visible() || (mk->kind != MarkerKind::Objective && mk->kind != MarkerKind::Pickup)) continue;
            if (toMap(mk->transform().position(), true, at)) shown_.push_back({at, mk->color()});
        }
        // The checkpoints from the live list of their component: walking the whole town for
        // them every frame cost more than the rest of the map.
        for (CheckPoint* cp : engine().liveComponents<CheckPoint>()) {
            GameObject& o = cp->gameObject();
            if (o.name == "Checkpoint" && toMap(o.transform().position(), true, at))
                shown_.push_back({at, MapMarker::colorOf(MarkerKind::Objective)});
        }
    }
    for (std::size_t i = 0; i < shown_.size(); ++i) place(i, shown_[i]);
    // Images left over from a fuller frame are switched off and kept for reuse.
    for (std::size_t i = shown_.size(); i < pool_.size(); ++i)
        if (pool_[i]) pool_[i]->gameObject().setActive(false);
}

void MiniMap::place(std::size_t i, const Dot& d) {
    // Makes an image when the pool is too short or its slot has gone empty; indices arrive in
    // rising order, so it grows by one at a time.
    if (i >= pool_.size() || !pool_[i]) {
        GameObject& o = engine().createObject("Dot", &gameObject());
        auto& r = o.addComponent<UiRect>();
        r.size = Vec2(dotSize, dotSize);
        auto& img = o.addComponent<Image>();
        if (i >= pool_.size()) pool_.resize(i + 1);
        pool_[i] = img;
    }
    Image& img = *pool_[i];
    GameObject& o = img.gameObject();
    if (!o.activeSelf()) o.setActive(true);
    img.color = d.color;
    if (UiRect* r = o.getComponent<UiRect>()) r->anchoredPosition = d.at;
}

}  // namespace tg::game
