// The tween system: the live tweens, their clocks and legs, and what each kind writes.
#include "engine/tween/Tween.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace tg {
namespace {


// Shorter legs than this are taken as none: a leg count of t / duration must stay finite.
constexpr float MinDuration = 1e-6f;
// Frame steps are sums of rounded numbers: thirty steps of 1/60 s must end a half-second leg on
// the thirtieth frame, not the thirty-first.
constexpr double TimeEpsilon = 1e-6;

Vec3 blend(const Vec3& a, const Vec3& b, float f) { return a * (1.0f - f) + b * f; }  // exact at 0 and 1
float blend(float a, float b, float f) { return a * (1.0f - f) + b * f; }

// The same angle, within half a turn of `from`: read-back angles lie in [0, 360), so 350 to 20
// must turn thirty degrees, not three hundred and thirty.
float nearestAngle(float from, float to) {
    float d = std::remainder(to - from, 360.0f);
    return from + d;
}

// "Canvas/Button" or "Canvas/Button Image" for a log record; empty for a value tween.
std::string describeTarget(Handle h) {
    Object* o = Object::resolve(h);
    if (auto* g = dynamic_cast<GameObject*>(o)) return g->path();
    if (auto* c = dynamic_cast<Component*>(o)) return c->gameObject().path() + " " + std::string(c->typeName());
    return {};
}

}  // namespace

struct TweenSystem::Entry {
    TweenId id;
    Kind kind = Kind::Value;
    Handle object;  // what an object or property tween writes to; empty for a value tween
    Handle owner;   // set by owner(): ends the tween when it goes
    float duration = 0.0f;
    double delayLeft = 0.0;
    Ease ease = Ease::Linear;
    Loop loop = Loop::Once;
    long long legs = 1;  // -1: forever
    long long legsDone = 0;
    double legTime = 0.0;
    bool realTime = false;
    bool started = false;
    bool ended = false;
    bool relative = false;  // `to` is an amount added to the start (punches)

    Vec3 from{0.0f}, to{0.0f};  // numbers use x
    Quat qFrom{1, 0, 0, 0}, qTo{1, 0, 0, 0};
    float current = 0.0f;  // what onUpdate receives

    std::function<float()> get;
    std::function<void(float)> set;
    std::function<void(float)> onUpdate;
    std::function<void()> onComplete;
};

// ---- builder ----

Tween& Tween::ease(Ease e) {
    if (auto* t = system_->find(id_)) t->ease = e;
    return *this;
}

Tween& Tween::delay(float seconds) {
    if (auto* t = system_->find(id_)) t->delayLeft = seconds > 0.0f ? seconds : 0.0;
    return *this;
}

Tween& Tween::loop(Loop mode, int legs) {
    if (auto* t = system_->find(id_)) {
        t->loop = mode;
        t->legs = mode == Loop::Once ? 1 : legs < 0 ? -1 : std::max(legs, 1);
    }
    return *this;
}

Tween& Tween::realTime(bool on) {
    if (auto* t = system_->find(id_)) t->realTime = on;
    return *this;
}

Tween& Tween::owner(Object& o) {
    if (auto* t = system_->find(id_)) t->owner = o.handle();
    return *this;
}

Tween& Tween::onUpdate(std::function<void(float)> fn) {
    if (auto* t = system_->find(id_)) t->onUpdate = std::move(fn);
    return *this;
}

Tween& Tween::onComplete(std::function<void()> fn) {
    if (auto* t = system_->find(id_)) t->onComplete = std::move(fn);
    return *this;
}

// ---- system ----

TweenSystem::TweenSystem(Engine& engine) : engine_(engine) {}

TweenSystem::~TweenSystem() = default;

TweenSystem* TweenSystem::current() {
    Engine* e = Engine::current();
    return e ? e->get<TweenSystem>() : nullptr;
}

Tween TweenSystem::make(Kind kind, Object* target, float duration) {
    auto e = std::make_unique<Entry>();
    e->id = TweenId{nextId_++};
    e->kind = kind;
    if (target) e->object = target->handle();
    e->duration = duration >= MinDuration ? duration : 0.0f;  // also catches NaN
    TweenId id = e->id;
    tweens_.push_back(std::move(e));
    return Tween(*this, id);
}

Tween TweenSystem::towards(Kind kind, GameObject& o, const Vec3& to, float duration) {
    Tween t = make(kind, &o, duration);
    find(t.id())->to = to;
    return t;
}

Tween TweenSystem::value(float from, float to, float duration) {
    Tween t = make(Kind::Value, nullptr, duration);
    Entry* e = find(t.id());
    e->from.x = from;
    e->to.x = to;
    return t;
}

Tween TweenSystem::move(GameObject& o, const Vec3& to, float duration) {
    return towards(Kind::Move, o, to, duration);
}

Tween TweenSystem::moveLocal(GameObject& o, const Vec3& to, float duration) {
    return towards(Kind::MoveLocal, o, to, duration);
}

Tween TweenSystem::rotateLocal(GameObject& o, const Vec3& eulerTo, float duration) {
    return towards(Kind::RotateEuler, o, eulerTo, duration);
}

Tween TweenSystem::rotateLocal(GameObject& o, const Quat& to, float duration) {
    Tween t = make(Kind::RotateQuat, &o, duration);
    find(t.id())->qTo = glm::normalize(to);
    return t;
}

Tween TweenSystem::scale(GameObject& o, const Vec3& to, float duration) {
    return towards(Kind::Scale, o, to, duration);
}

Tween TweenSystem::punchScale(GameObject& o, const Vec3& amount, float duration) {
    Tween t = make(Kind::Scale, &o, duration);
    Entry* e = find(t.id());
    e->to = amount;
    e->relative = true;
    e->ease = Ease::Punch;
    return t;
}

Tween TweenSystem::property(Object& owner, std::function<float()> get, std::function<void(float)> set, float to,
                            float duration) {
    Tween t = make(Kind::Property, &owner, duration);
    Entry* e = find(t.id());
    e->get = std::move(get);
    e->set = std::move(set);
    e->to.x = to;
    return t;
}

TweenSystem::Entry* TweenSystem::find(TweenId id) const {
    // Entries are appended in id order and removed in place, so the list stays sorted.
    auto it = std::lower_bound(tweens_.begin(), tweens_.end(), id.value,
                               [](const std::unique_ptr<Entry>& e, std::uint64_t v) { return e->id.value < v; });
    if (it == tweens_.end() || (*it)->id != id || (*it)->ended) return nullptr;
    return it->get();
}

void TweenSystem::cancel(TweenId id) {
    if (Entry* e = find(id)) e->ended = true;
}

void TweenSystem::cancelAll(GameObject& o) {
    auto belongs = [&](Handle h) {
        if (!h) return false;
        if (h == o.handle()) return true;
        for (auto& c : o.components())
            if (c->handle() == h) return true;
        return false;
    };
    for (auto& e : tweens_)
        if (belongs(e->object) || belongs(e->owner)) e->ended = true;
}

bool TweenSystem::isRunning(TweenId id) const { return find(id) != nullptr; }

std::size_t TweenSystem::count() const {
    return static_cast<std::size_t>(std::count_if(tweens_.begin(), tweens_.end(), [](auto& e) { return !e->ended; }));
}

void TweenSystem::sceneUnloading() {
    for (auto& e : tweens_) e->ended = true;
    if (!advancing_) tweens_.clear();
}

void TweenSystem::advance() {
    advancing_ = true;
    auto failure = [](const Entry& e) {
        std::string target = describeTarget(e.object);
        return "tween: tween " + std::to_string(e.id.value) + (target.empty() ? "" : " on " + target) +
               " stopped: a callback threw";
    };
    // Tweens started by a callback during this pass take their first step next frame.
    const std::size_t n = tweens_.size();
    for (std::size_t i = 0; i < n; ++i) {
        Entry& e = *tweens_[i];
        if (e.ended) continue;
        try {
            if (!step(e)) e.ended = true;
        } catch (const std::exception& ex) {
            e.ended = true;
            Log::error(failure(e) + ": " + ex.what());
        } catch (...) {
            e.ended = true;
            Log::error(failure(e));
        }
    }
    std::erase_if(tweens_, [](const std::unique_ptr<Entry>& e) { return e->ended; });
    advancing_ = false;
}

void TweenSystem::start(Entry& e, Object* target) {
    auto* o = dynamic_cast<GameObject*>(target);
    Transform* tr = o ? &o->transform() : nullptr;
    switch (e.kind) {
        case Kind::Value: return;
        case Kind::Property: e.from.x = e.get(); return;
        case Kind::Move: e.from = tr->position(); break;
        case Kind::MoveLocal: e.from = tr->localPosition(); break;
        case Kind::RotateEuler:
            e.from = tr->localEulerAngles();
            for (int i = 0; i < 3; ++i) e.to[i] = nearestAngle(e.from[i], e.to[i]);
            break;
        case Kind::RotateQuat: e.qFrom = tr->localRotation(); return;
        case Kind::Scale: e.from = tr->localScale(); break;
    }
    if (e.relative) e.to += e.from;
}

void TweenSystem::apply(Entry& e, float f) {
    Object* target = Object::resolve(e.object);
    auto* o = dynamic_cast<GameObject*>(target);
    Transform* tr = o ? &o->transform() : nullptr;
    e.current = f;
    switch (e.kind) {
        case Kind::Value: e.current = blend(e.from.x, e.to.x, f); break;
        case Kind::Property:
            e.current = blend(e.from.x, e.to.x, f);
            if (target) e.set(e.current);
            break;
        case Kind::Move: tr->setPosition(blend(e.from, e.to, f)); break;
        case Kind::MoveLocal: tr->setLocalPosition(blend(e.from, e.to, f)); break;
        case Kind::RotateEuler: tr->setLocalEulerAngles(blend(e.from, e.to, f)); break;
        case Kind::RotateQuat: tr->setLocalRotation(glm::slerp(e.qFrom, e.qTo, f)); break;
        case Kind::Scale: tr->setLocalScale(blend(e.from, e.to, f)); break;
    }
}

bool TweenSystem::step(Entry& e) {
    auto gone = [](Handle h) {
        if (!h) return false;
        Object* o = Object::resolve(h);
        return !o || !o->alive();
    };
    Object* target = Object::resolve(e.object);
    if ((e.kind != Kind::Value && (!target || !target->alive())) || gone(e.owner)) return false;

    const Clock& clock = engine_.clock();
    double dt = e.realTime ? clock.realDelta : static_cast<double>(clock.delta);
    if (e.delayLeft > 0.0) {
        if (dt + TimeEpsilon < e.delayLeft) {
            e.delayLeft -= dt;
            return true;
        }
        dt = std::max(0.0, dt - e.delayLeft);
        e.delayLeft = 0.0;
    }
    if (!e.started) {
        e.started = true;
        start(e, target);
    }

    // Where in which leg the tween is now; a long frame may pass several legs at once.
    bool done = false;
    if (e.duration <= 0.0f) {
        done = true;
        e.legsDone = 0;  // the one leg there is, played forwards
    } else {
        double t = e.legTime + dt;
        double passed = std::floor((t + TimeEpsilon) / e.duration);
        if (passed >= 1.0) {
            if (e.legs >= 0 && static_cast<double>(e.legsDone) + passed >= static_cast<double>(e.legs)) {
                done = true;
                e.legsDone = e.legs - 1;  // finish at the end of the last leg
            } else {
                e.legsDone += static_cast<long long>(passed);
                t = std::max(0.0, t - passed * e.duration);
            }
        }
        e.legTime = done ? e.duration : t;
    }
    float progress = done ? 1.0f : static_cast<float>(e.legTime / e.duration);
    bool backwards = e.loop == Loop::PingPong && e.legsDone % 2 == 1;
    apply(e, evaluate(e.ease, backwards ? 1.0f - progress : progress));

    if (e.onUpdate) e.onUpdate(e.current);
    if (done) {
        e.ended = true;  // before the callback, which may start the next tween or ask about this one
        if (e.onComplete) {
            auto complete = std::move(e.onComplete);
            complete();
        }
        return false;
    }
    return !e.ended;  // onUpdate may have cancelled it
}

}  // namespace tg
