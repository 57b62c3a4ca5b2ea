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

inline MiniMap::EnemyParts MiniMap::partsOf(std::size_t i, const GameObject& enemy) {
    // A hundred enemies are asked every frame, and hardly one ever gains or loses a component;
    // each question walks the enemy's components whenever other questions have pushed its answer
    // out of the object's own memory. Empty handles read as none.
    if (i >= enemies_.size()) enemies_.resize(i + 1);
    EnemyFound& k = enemies_[i];
    if (k.enemy == enemy.handle() && k.version == enemy.componentsVersion())
        return {static_cast<const CharacterMotor*>(Object::resolve(k.motor)),
                static_cast<const MapMarker*>(Object::resolve(k.marker))};
    const CharacterMotor* m = enemy.getComponent<CharacterMotor>();
    const MapMarker* mk = enemy.getComponent<MapMarker>();
    k = EnemyFound{enemy.handle(), enemy.componentsVersion(), m ? m->handle() : Handle{}, mk ? mk->handle() : Handle{}};
    return {m, mk};
}

void MiniMap::onLateUpdate() {
    shown_.clear();
    GameObject* soldier = Player.get();
    UiRect* rect = getComponent<UiRect>();
    if (soldier && rect && range > 0.0f) {
        const Vec3 centre = soldier->transform().position();
        const float half = std::min(rect->size.x, rect->size.y) * 0.5f - dotSize * 0.5f;
        // Up the map is the way the view looks, flat on the ground (the soldier's way when there
        // is no camera, or it looks straight down).
        const Camera* cam = Camera::main(engine());
        Vec3 look = cam ? cam->transform().forward() : soldier->transform().forward();
        Vec2 ahead(look.x, look.z);
        if (glm::length(ahead) < 1e-4f) ahead = Vec2(soldier->transform().forward().x, soldier->transform().forward().z);
        ahead = glm::length(ahead) < 1e-4f ? Vec2(0.0f, 1.0f) : glm::normalize(ahead);
        const Vec2 right(ahead.y, -ahead.x);  // x right and z ahead, seen from above
        auto toMap = [&](const Vec3& p, bool clampToEdge, Vec2& out) {
            const Vec2 flat(p.x - centre.x, p.z - centre.z);
            Vec2 d(glm::dot(flat, right) / range * half, glm::dot(flat, ahead) / range * half);
            const float far = std::max(std::abs(d.x), std::abs(d.y));
            if (far > half) {
                if (!clampToEdge) return false;
                d *= half / far;
            }
            out = d;
            return true;
        };
        shown_.push_back({Vec2(0.0f), MapMarker::colorOf(MarkerKind::Soldier)});
        Vec2 at;
        const Color enemyColor = MapMarker::colorOf(MarkerKind::Enemy);
        std::size_t nth = 0;
        for (AIController* ai : engine().liveComponents<AIController>()) {
            GameObject& e = ai->gameObject();
            const auto [m, mk] = partsOf(nth++, e);
            if ((m && !m->IsAlive) || (mk && !mk->visible())) continue;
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
    for (std::size_t i = 0; i < shown_.size(); ++i) {
        // The dots made in earlier frames, a hundred of them in a big fight, without a call each.
        Image* img = i < pool_.size() ? pool_[i].liveImage() : nullptr;
        if (img)
            show(*img, pool_[i].liveRect(), shown_[i]);
        else
            place(i, shown_[i]);
    }
    for (std::size_t i = shown_.size(); i < pool_.size(); ++i)
        if (Image* img = pool_[i].liveImage()) img->gameObject().setActive(false);
}

void MiniMap::place(std::size_t i, const Dot& d) {
    if (Image* img = i < pool_.size() ? pool_[i].liveImage() : nullptr) {
        show(*img, pool_[i].liveRect(), d);
        return;
    }
    GameObject& o = engine().createObject("Dot", &gameObject());
    auto& r = o.addComponent<UiRect>();
    r.size = Vec2(dotSize, dotSize);
    Image& img = o.addComponent<Image>();
    if (i >= pool_.size()) pool_.resize(i + 1);
    pool_[i] = PooledDot{img.handle(), r.handle()};
    show(img, &r, d);
}

inline void MiniMap::show(Image& img, UiRect* rect, const Dot& d) {
    GameObject& o = img.gameObject();
    if (!o.activeSelf()) o.setActive(true);
    img.color = d.color;
    // The rect the dot was made with, unless that one has gone since.
    if (!rect) rect = o.getComponent<UiRect>();
    if (rect) rect->anchoredPosition = d.at;
}

}  // namespace tg::game
