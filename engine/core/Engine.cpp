// Engine: object ownership, the frame order, delayed calls, routines, messages and scene changes.
#include "engine/core/Engine.h"

#include <algorithm>
#include <cstdio>

#include "engine/core/Log.h"

namespace tg {
namespace {

Engine* g_current = nullptr;
// Every engine alive, oldest first: when the running one goes, the newest of the rest takes over,
// so current() never names a destroyed engine whatever order engines are destroyed in.
std::vector<Engine*>& liveEngines() {
    static std::vector<Engine*> engines;
    return engines;
}
RoutineEntry* g_resuming = nullptr;  // the routine the scheduler is running right now
// So that 120 steps of 1/60 s reach 2 s on the 120th frame, and a wait of 0.3f (a float a scene
// gave) ends on the third step of 0.1 s: a microsecond is far below any frame.
constexpr double TimeEpsilon = 1e-6;

std::string formatScale(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
    return buf;
}

}  // namespace

// ---- Routine plumbing ----

std::coroutine_handle<> Routine::promise_type::FinalAwaiter::await_suspend(
    std::coroutine_handle<promise_type> h) noexcept {
    promise_type& p = h.promise();
    if (p.continuation) {
        if (g_resuming) g_resuming->leaf = p.continuation;
        return p.continuation;
    }
    return std::noop_coroutine();
}

std::coroutine_handle<> Routine::await_suspend(std::coroutine_handle<promise_type> parent) noexcept {
    handle_.promise().continuation = parent;
    if (g_resuming) g_resuming->leaf = handle_;
    return handle_;
}

void Routine::await_resume() {
    if (handle_ && handle_.promise().exception) std::rethrow_exception(handle_.promise().exception);
}

void WaitAwaiter::await_suspend(std::coroutine_handle<Routine::promise_type> h) noexcept {
    RoutineEntry* e = g_resuming;
    if (!e) return;
    Engine* eng = Engine::current();
    e->leaf = h;
    e->wait = kind;
    e->frameAwaited = eng ? eng->clock().frame : 0;
    if (kind == WaitKind::ScaledTime) e->until = (eng ? eng->clock().time : 0.0) + amount;
    if (kind == WaitKind::RealTime) e->until = (eng ? eng->clock().realTime : 0.0) + amount;
}

// ---- Time ----

float Time::deltaTime() { return g_current ? g_current->clock().delta : 0.0f; }
double Time::time() { return g_current ? g_current->clock().time : 0.0; }
float Time::realDeltaTime() { return g_current ? static_cast<float>(g_current->clock().realDelta) : 0.0f; }
double Time::realTime() { return g_current ? g_current->clock().realTime : 0.0; }
std::uint64_t Time::frameCount() { return g_current ? g_current->clock().frame : 0; }
float Time::timeScale() { return g_current ? g_current->clock().timeScale : 1.0f; }
int Time::targetFrameRate() { return g_current ? g_current->clock().targetFrameRate : -1; }
void Time::setTargetFrameRate(int fps) {
    if (g_current) g_current->clock().targetFrameRate = fps;
}
double Time::fixedDeltaTime() { return g_current ? g_current->clock().fixedStep : Clock::DefaultFixedStep; }
void Time::setFixedDeltaTime(double seconds) {
    if (!g_current) return;
    double step = seconds;
    if (!(step >= Clock::MinFixedStep && step <= Clock::MaxFixedStep)) {
        step = !(seconds >= Clock::MinFixedStep) ? Clock::MinFixedStep : Clock::MaxFixedStep;
        Log::warn("time: a fixed step of " + std::to_string(seconds) + " s is out of range; using " +
                  std::to_string(step));
    }
    g_current->clock().fixedStep = step;
}
double Time::fixedTime() { return g_current ? g_current->clock().fixedTime : 0.0; }
float Time::fixedInterpolation() {
    if (!g_current) return 0.0f;
    const Clock& c = g_current->clock();
    double a = c.fixedAccumulator / c.fixedStep;
    return static_cast<float>(a < 0.0 ? 0.0 : (a > 1.0 ? 1.0 : a));
}
void Time::setTimeScale(float scale) {
    if (!g_current) return;
    if (!(scale >= 0.0f)) scale = 0.0f;
    if (g_current->clock().timeScale == scale) return;
    g_current->clock().timeScale = scale;
    Log::trace("timescale " + formatScale(scale));
}

// ---- phases ----

const char* phaseName(Phase phase) {
    static constexpr const char* Names[] = {"SceneChange", "Start",     "Events",     "Input",     "FixedStep",
                                            "Contacts",    "Update",    "Routines",   "Tweens",    "Animation",
                                            "LateUpdate",  "Transforms", "Draw",      "Audio",     "EndOfFrame"};
    static_assert(std::size(Names) == PhaseCount);
    int i = static_cast<int>(phase);
    return i >= 0 && i < PhaseCount ? Names[i] : "?";
}

// ---- Engine ----

Engine::Engine() : scene_(std::make_unique<Scene>()) {
    liveEngines().push_back(this);
    g_current = this;
}

Engine::~Engine() {
    // Objects first (their routines and calls go with them), then the templates, then the
    // systems, newest first: a component going away may still tell its system.
    building_ = true;  // no callbacks while tearing down
    for (auto& r : routines_)
        if (r->top) r->top.destroy();
    routines_.clear();
    calls_.clear();
    objects_.clear();
    prototypes_.clear();
    for (auto& list : phaseSystems_) list.clear();
    while (!systems_.empty()) {
        std::shared_ptr<void> last = std::move(systems_.back().owned);
        systems_.pop_back();
        last.reset();
    }
    retired_.clear();
    auto& live = liveEngines();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
    if (g_current == this) g_current = live.empty() ? nullptr : live.back();
}

Engine* Engine::current() { return g_current; }

GameObject& Engine::adopt(std::unique_ptr<GameObject> obj, GameObject* parent) {
    GameObject& o = *obj;
    o.engine_ = this;
    o.scene_ = parent ? parent->scene_ : scene_.get();
    objects_.push_back(std::move(obj));
    o.parent_ = parent;
    if (parent)
        parent->children_.push_back(&o);
    else
        addRoot(o);
    structureChanged();
    if (!building_) o.refreshActive(parent ? parent->activeInHierarchy_ : true);
    return o;
}

void Engine::addRoot(GameObject& obj) {
    if (obj.scene_)
        obj.scene_->roots_.push_back(&obj);
    else
        kept_.push_back(&obj);
}

void Engine::removeRoot(GameObject& obj) {
    auto& list = obj.scene_ ? obj.scene_->roots_ : kept_;
    list.erase(std::remove(list.begin(), list.end(), &obj), list.end());
}

void Engine::destroyRoots(std::vector<GameObject*>& roots) {
    // Every root in scene order, then the list swept once: removing each root from the list as
    // it goes would make a scene's teardown quadratic in its object count.
    std::vector<GameObject*> list = roots;
    for (GameObject* r : list)
        if (r->alive() && !r->prototype_) destroySubtree(*r);
    std::erase_if(roots, [](GameObject* r) { return !r->alive(); });
    structureChanged();
}

GameObject& Engine::createObject(std::string name, GameObject* parent) {
    if (parent && parent->prototype_) return createPrototype(std::move(name), parent);
    return adopt(std::make_unique<GameObject>(std::move(name)), parent);
}

GameObject& Engine::createPrototype(std::string name, GameObject* parent) {
    auto obj = std::make_unique<GameObject>(std::move(name));
    GameObject& o = *obj;
    o.engine_ = this;
    o.prototype_ = true;
    o.parent_ = parent;
    if (parent) parent->children_.push_back(&o);
    prototypes_.push_back(std::move(obj));
    return o;
}

GameObject& Engine::copyTree(GameObject& src, GameObject* parent, std::vector<std::pair<Handle, Handle>>& map) {
    // Built without callbacks; the caller wakes the copy once every reference is remapped.
    auto obj = std::make_unique<GameObject>(src.name);
    GameObject& o = *obj;
    o.tag = src.tag;
    o.layer = src.layer;
    o.activeSelf_ = src.activeSelf_;
    o.transform_.setLocalPosition(src.transform_.localPosition());
    o.transform_.setLocalRotation(src.transform_.localRotation());
    o.transform_.setLocalScale(src.transform_.localScale());
    o.engine_ = this;
    o.scene_ = parent ? parent->scene_ : scene_.get();
    o.parent_ = parent;
    if (parent) parent->children_.push_back(&o);
    objects_.push_back(std::move(obj));
    map.emplace_back(src.handle(), o.handle());
    for (auto& c : src.components_) {
        if (!c->alive()) continue;
        std::unique_ptr<Component> copy = c->type_->create();
        c->type_->copyFields(*copy, *c);
        copy->enabled_ = c->enabled_;
        copy->owner_ = &o;
        copy->type_ = c->type_;
        map.emplace_back(c->handle(), copy->handle());
        o.components_.push_back(std::move(copy));
    }
    std::vector<GameObject*> kids = src.children_;
    for (GameObject* k : kids)
        if (k->alive()) copyTree(*k, &o, map);
    return o;
}

GameObject& Engine::spawn(GameObject& original, GameObject* parent) {
    if (parent && parent->prototype_) parent = nullptr;
    std::vector<std::pair<Handle, Handle>> map;
    bool wasBuilding = building_;
    building_ = true;
    GameObject& copy = copyTree(original, parent, map);
    if (!parent) addRoot(copy);
    building_ = wasBuilding;

    // Point references that lead into the original subtree at the matching copies.
    struct Remap : RefVisitor {
        const std::vector<std::pair<Handle, Handle>>* map;
        void visit(RefBase& r) override {
            for (auto& [from, to] : *map)
                if (r.handle() == from) {
                    r.setHandle(to);
                    return;
                }
        }
    } remap;
    remap.map = &map;
    std::vector<GameObject*> all;
    copy.collectDescendants(all);
    for (GameObject* o : all)
        for (auto& c : o->components_) c->type_->visitRefs(*c, remap);

    structureChanged();
    if (!building_) copy.refreshActive(parent ? parent->activeInHierarchy_ : true);
    return copy;
}

GameObject& Engine::spawn(GameObject& original, const Vec3& position, const Quat& rotation, GameObject* parent) {
    // Place before waking so that onCreate sees the final placement.
    bool wasBuilding = building_;
    building_ = true;
    GameObject& copy = spawn(original, parent);
    copy.transform().setPosition(position);
    copy.transform().setRotation(rotation);
    building_ = wasBuilding;
    if (!building_) copy.refreshActive(copy.parent_ ? copy.parent_->activeInHierarchy_ : true);
    return copy;
}

void Engine::destroy(GameObject& object, double delay) {
    if (!object.alive() || object.prototype_) return;
    if (delay <= 0.0 && object.destroyQueued_) return;
    if (delay <= 0.0) object.destroyQueued_ = true;
    destroyQueue_.emplace_back(object.handle(), clock_.time + std::max(0.0, delay));
}

void Engine::destroy(Component& component) {
    if (!component.alive()) return;
    if (std::find(componentQueue_.begin(), componentQueue_.end(), &component) == componentQueue_.end())
        componentQueue_.push_back(&component);
}

void Engine::destroyNow(GameObject& object) {
    if (!object.alive()) return;
    if (object.prototype_) return;
    destroySubtree(object);
    if (object.parent_) {
        auto& sib = object.parent_->children_;
        sib.erase(std::remove(sib.begin(), sib.end(), &object), sib.end());
        object.parent_ = nullptr;
    } else {
        removeRoot(object);
    }
    structureChanged();
}

void Engine::destroySubtree(GameObject& root) {
    std::vector<GameObject*> all;
    root.collectDescendants(all);
    for (GameObject* o : all) {
        bool wasActive = o->activeInHierarchy_;
        o->activeInHierarchy_ = false;
        live_.removeTagged(*o);
        for (auto& c : o->components_) {
            if (!c->alive()) continue;
            if (wasActive && c->enableCalled_) {
                markEnabled(*c, false);
                guarded(*c, "onDisable", [&] { c->onDisable(); });
            }
        }
    }
    for (GameObject* o : all) {
        for (auto& c : o->components_) {
            if (!c->alive()) continue;
            stopRoutines(*c, "");
            cancelInvoke(*c, "");
            if (c->created_) guarded(*c, "onDestroy", [&] { c->onDestroy(); });
            live_.remove(*c);
            c->kill();
        }
        live_.removeTagged(*o);
        o->kill();
    }
    anyDead_ = true;
}

void Engine::keepAcrossScenes(GameObject& object) {
    GameObject& r = object.root();
    if (!r.scene_) return;
    removeRoot(r);
    std::vector<GameObject*> all;
    r.collectDescendants(all);
    for (GameObject* o : all) o->scene_ = nullptr;
    kept_.push_back(&r);
    structureChanged();
}

void Engine::releaseDead() {
    // Destroyed components on live objects. Their onDisable and onDestroy may destroy more
    // components, which go in this same pass.
    while (!componentQueue_.empty()) {
        std::vector<Component*> queue = std::move(componentQueue_);
        componentQueue_.clear();
        for (Component* c : queue) {
            if (!c->alive()) continue;
            GameObject& o = c->gameObject();
            if (c->enableCalled_ && o.activeInHierarchy_) {
                markEnabled(*c, false);
                guarded(*c, "onDisable", [&] { c->onDisable(); });
            }
            stopRoutines(*c, "");
            cancelInvoke(*c, "");
            if (c->created_) guarded(*c, "onDestroy", [&] { c->onDestroy(); });
            live_.remove(*c);
            c->kill();
            anyDead_ = true;
        }
    }
    if (!anyDead_) return;
    anyDead_ = false;
    for (auto& o : objects_) {
        if (!o->alive()) continue;
        auto& cs = o->components_;
        cs.erase(std::remove_if(cs.begin(), cs.end(), [](auto& c) { return !c->alive(); }), cs.end());
    }
    objects_.erase(std::remove_if(objects_.begin(), objects_.end(), [](auto& o) { return !o->alive(); }),
                   objects_.end());
    structureChanged();
}

// ---- finding ----

void Engine::forEachObject(const std::function<void(GameObject&)>& fn, bool includeInactive) const {
    // Depth first, in scene order. An object fn destroys is passed over (its memory stays until
    // the end of the frame); one it creates may or may not be visited.
    std::vector<GameObject*> stack;
    auto walk = [&](const std::vector<GameObject*>& roots) {
        for (auto it = roots.rbegin(); it != roots.rend(); ++it) stack.push_back(*it);
        while (!stack.empty()) {
            GameObject* o = stack.back();
            stack.pop_back();
            if (!o->alive() || (!includeInactive && !o->activeInHierarchy_)) continue;
            fn(*o);
            for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it) stack.push_back(*it);
        }
    };
    walk(std::vector<GameObject*>(scene_->roots_));
    walk(std::vector<GameObject*>(kept_));
}

GameObject* Engine::find(std::string_view nameOrPath) const {
    if (nameOrPath.find('/') != std::string_view::npos) {
        std::string_view p = nameOrPath;
        if (p.front() == '/') p.remove_prefix(1);
        std::size_t slash = p.find('/');
        std::string_view first = p.substr(0, slash);
        std::string_view rest = slash == std::string_view::npos ? std::string_view() : p.substr(slash + 1);
        std::vector<GameObject*> roots = scene_->roots_;
        roots.insert(roots.end(), kept_.begin(), kept_.end());
        for (GameObject* r : roots) {
            if (!r->alive() || r->name != first) continue;
            GameObject* f = r->findChild(rest);
            if (f && f->activeInHierarchy_) return f;
        }
        return nullptr;
    }
    GameObject* found = nullptr;
    forEachObject(
        [&](GameObject& o) {
            if (!found && o.name == nameOrPath) found = &o;
        },
        false);
    return found;
}

GameObject* Engine::findWithTag(std::string_view tag) const {
    syncOrder();
    const std::vector<GameObject*>& tagged = live_.tagged(tag);
    return tagged.empty() ? nullptr : tagged.front();
}

std::vector<GameObject*> Engine::findAllWithTag(std::string_view tag) const {
    syncOrder();
    return live_.tagged(tag);
}

// ---- messages ----

bool Engine::sendMessage(GameObject& target, std::string_view message, const std::any& arg, bool required) {
    bool received = false;
    if (target.alive() && target.activeInHierarchy_) {
        std::vector<Component*> comps;
        for (auto& c : target.components_) comps.push_back(c.get());
        for (Component* c : comps) {
            if (!c->alive()) continue;
            const MessageInfo* m = c->type_->message(message);
            if (!m) continue;
            received = true;
            bool fitted = true;
            guarded(*c, message, [&] { fitted = m->fn(*c, arg); });
            if (!fitted)
                Log::error("message: " + c->type_->name + " on " + target.path() + " takes " + std::string(message) +
                           " with a " + m->argType + ", not the argument sent");
        }
    }
    if (!received && required)
        Log::error("message: " + std::string(message) + " sent to " + target.path() + " has no receiver" +
                   (target.alive() && !target.activeInHierarchy_ ? " (the object is inactive)" : ""));
    return received;
}

bool Engine::sendMessageUpwards(GameObject& target, std::string_view message, const std::any& arg, bool required) {
    bool received = false;
    Handle h = target.handle();
    for (GameObject* o = &target; o; o = o->parent_) {
        if (sendMessage(*o, message, arg, false)) received = true;
        if (!Object::resolve(h)) break;  // the sender was destroyed by a receiver
    }
    if (!received && required)
        Log::error("message: " + std::string(message) + " sent upwards from " + target.path() + " has no receiver");
    return received;
}

// ---- callbacks ----

void Engine::reportFailure(Component& c, std::string_view what, const char* message) {
    std::string where = c.owner_ ? c.owner_->path() : std::string("?");
    Log::error(c.type_->name + " on " + where + ": " + std::string(what) + ": " + message);
}

void Engine::activate(Component& c) {
    startPending_ = true;
    if (!c.created_) {
        c.created_ = true;
        guarded(c, "onCreate", [&] { c.onCreate(); });
        if (!c.alive() || !c.owner_->activeInHierarchy_) return;
    }
    if (c.enabled_ && !c.enableCalled_) {
        markEnabled(c, true);
        guarded(c, "onEnable", [&] { c.onEnable(); });
    }
}

void Engine::deactivate(Component& c) {
    if (c.enableCalled_) {
        markEnabled(c, false);
        guarded(c, "onDisable", [&] { c.onDisable(); });
    }
    stopRoutines(c, "");
}

void Engine::markEnabled(Component& c, bool on) {
    c.enableCalled_ = on;
    if (on)
        live_.add(c);
    else
        live_.remove(c);
}

void Engine::activeChanged(GameObject& o) {
    if (o.activeInHierarchy_ && o.alive())
        live_.addTagged(o);
    else
        live_.removeTagged(o);
}

void Engine::tagChanged(GameObject& o) {
    if (o.tagSlot_ == LiveIndex::NoSlot) return;
    live_.removeTagged(o);
    live_.addTagged(o);
}

// ---- frame ----

const std::vector<Component*>& Engine::order() const {
    if (orderDirty_ || !order_) {
        auto list = std::make_shared<std::vector<Component*>>();
        auto updaters = std::make_shared<std::vector<Component*>>();
        auto lateUpdaters = std::make_shared<std::vector<Component*>>();
        list->reserve(order_ ? order_->size() : 64);
        updaters->reserve(updaters_ ? updaters_->size() : 64);
        std::vector<GameObject*> stack;
        std::uint32_t objects = 0;
        auto walkRoots = [&](const std::vector<GameObject*>& roots) {
            for (auto it = roots.rbegin(); it != roots.rend(); ++it) stack.push_back(*it);
            while (!stack.empty()) {
                GameObject* o = stack.back();
                stack.pop_back();
                if (!o->alive()) continue;
                o->order_ = objects++;
                for (auto& c : o->components_)
                    if (c->alive()) {
                        c->order_ = static_cast<std::uint32_t>(list->size());
                        list->push_back(c.get());
                        if (c->type_->updates) updaters->push_back(c.get());
                        if (c->type_->lateUpdates) lateUpdaters->push_back(c.get());
                    }
                for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it) stack.push_back(*it);
            }
        };
        walkRoots(scene_->roots_);
        walkRoots(kept_);
        order_ = std::move(list);
        updaters_ = std::move(updaters);
        lateUpdaters_ = std::move(lateUpdaters);
        orderDirty_ = false;
        live_.orderChanged();
    }
    return *order_;
}

template <class F>
void Engine::eachSystem(F&& f) {
    // By index: a system's hook may add another.
    for (std::size_t i = 0; i < systems_.size(); ++i)
        if (EngineSystem* sys = systems_[i].system) f(*sys);
}

void Engine::installSystem(SystemSlot slot) {
    removeSystem(slot.type);
    if (slot.system) {
        const PhaseSet phases = slot.system->phases();
        for (int p = 0; p < PhaseCount; ++p)
            if (phases.has(static_cast<Phase>(p))) phaseSystems_[p].push_back(slot.system);
    }
    systems_.push_back(std::move(slot));
}

void Engine::removeSystem(const void* type) {
    auto it = std::find_if(systems_.begin(), systems_.end(), [&](const SystemSlot& s) { return s.type == type; });
    if (it == systems_.end()) return;
    if (it->system)
        for (auto& list : phaseSystems_) {
            // Mid-phase a list is being walked: leave a gap, closed at the end of the frame.
            if (inFrame_)
                std::replace(list.begin(), list.end(), it->system, static_cast<EngineSystem*>(nullptr));
            else
                list.erase(std::remove(list.begin(), list.end(), it->system), list.end());
        }
    std::shared_ptr<void> owned = std::move(it->owned);
    systems_.erase(it);
    if (inFrame_)
        retired_.push_back(std::move(owned));
    else
        owned.reset();
}

void* Engine::findSystem(const void* type) const {
    for (const SystemSlot& s : systems_)
        if (s.type == type) return s.object;
    return nullptr;
}

void Engine::runSystems(Phase phase) {
    auto& list = phaseSystems_[static_cast<int>(phase)];
    // By index: a system added during the phase takes its first turn at once, one taken out
    // leaves a gap.
    for (std::size_t i = 0; i < list.size(); ++i)
        if (EngineSystem* s = list[i]) s->run(phase);
}

void Engine::startPhase() {
    // Most frames nothing new was switched on: skip the walk.
    if (!startPending_) return;
    startPending_ = false;
    // Hold the list alive even if a callback changes the structure.
    order();
    auto list = order_;
    // An object already sent away for the end of the frame (one that destroys itself when it is
    // created, say) never starts, and so never takes part in a frame.
    auto goingAway = [](const GameObject* o) {
        for (; o; o = o->parent_)
            if (o->destroyQueued_) return true;
        return false;
    };
    auto due = [&](const Component* c) {
        return c->alive() && !c->started_ && c->created_ && c->enabled_ && c->owner_->activeInHierarchy_ &&
               !goingAway(c->owner_);
    };
    // Only those due when the phase begins: one woken by another's onStart starts next frame,
    // wherever it stands in the scene.
    std::vector<Component*> starting;
    for (Component* c : *list)
        if (due(c)) starting.push_back(c);
    for (Component* c : starting) {
        if (!due(c)) continue;  // destroyed or switched off by an earlier onStart
        c->started_ = true;
        guarded(*c, "onStart", [&] { c->onStart(); });
    }
}

void Engine::runFixedSteps() {
    Clock& c = clock_;
    c.fixedAccumulator += c.delta;
    c.fixedStepsThisFrame = 0;
    auto& steppers = phaseSystems_[static_cast<int>(Phase::FixedStep)];
    while (c.fixedAccumulator + TimeEpsilon >= c.fixedStep) {
        if (c.fixedStepsThisFrame == Clock::MaxFixedSteps) {
            c.fixedAccumulator = 0.0;  // a long stall: drop the backlog rather than spiral
            break;
        }
        c.fixedAccumulator -= c.fixedStep;
        c.fixedTime += c.fixedStep;
        c.fixedSteps += 1;
        c.fixedStepsThisFrame += 1;
        for (std::size_t i = 0; i < steppers.size(); ++i)
            if (EngineSystem* s = steppers[i]) s->fixedStep(c.fixedStep);
        runSystems(Phase::Contacts);
    }
    if (c.fixedAccumulator < 0.0) c.fixedAccumulator = 0.0;  // the epsilon's overshoot
}

void Engine::updateComponents(bool late) {
    order();
    auto list = late ? lateUpdaters_ : updaters_;  // held alive even if a callback changes the structure
    // enableCalled_ is true exactly while the component is enabled on an active object.
    for (Component* c : *list)
        if (c->started_ && c->enableCalled_ && c->alive()) {
            if (late)
                guarded(*c, "onLateUpdate", [&] { c->onLateUpdate(); });
            else
                guarded(*c, "onUpdate", [&] { c->onUpdate(); });
        }
}

void Engine::releaseDestroyed() {
    if (!destroyQueue_.empty()) {
        std::vector<std::pair<Handle, double>> due;
        auto keep = std::stable_partition(destroyQueue_.begin(), destroyQueue_.end(),
                                          [&](auto& d) { return d.second > clock_.time + TimeEpsilon; });
        due.assign(keep, destroyQueue_.end());
        destroyQueue_.erase(keep, destroyQueue_.end());
        for (auto& [h, when] : due)
            if (auto* o = dynamic_cast<GameObject*>(Object::resolve(h))) destroyNow(*o);
    }
    releaseDead();
}

void Engine::frame(double realDelta) {
    Engine* outer = g_current;
    g_current = this;

    if (!(realDelta >= 0)) realDelta = 0;  // negative or NaN
    clock_.frame += 1;
    clock_.realDelta = realDelta;
    clock_.delta = static_cast<float>(realDelta * clock_.timeScale);
    clock_.time += clock_.delta;
    clock_.realTime += realDelta;
    Log::setFrame(clock_.frame);

    if (pending_) applyPendingSceneChange();
    inFrame_ = true;
    runSystems(Phase::SceneChange);

    startPhase();
    runSystems(Phase::Start);

    runSystems(Phase::Events);
    runSystems(Phase::Input);

    runFixedSteps();  // FixedStep and Contacts

    updateComponents(false);
    runSystems(Phase::Update);

    runDelayedCalls();
    resumeRoutines();
    runSystems(Phase::Routines);

    runSystems(Phase::Tweens);
    runSystems(Phase::Animation);

    updateComponents(true);
    runSystems(Phase::LateUpdate);

    runSystems(Phase::Transforms);
    runSystems(Phase::Draw);
    runSystems(Phase::Audio);

    releaseDestroyed();
    runSystems(Phase::EndOfFrame);

    inFrame_ = false;
    // Systems taken out during the frame go now that no phase list is being walked.
    for (auto& list : phaseSystems_)
        list.erase(std::remove(list.begin(), list.end(), static_cast<EngineSystem*>(nullptr)), list.end());
    retired_.clear();
    g_current = outer ? outer : this;
}

// ---- delayed calls ----

void Engine::invoke(Component& target, std::string_view operation, double delay) {
    const OperationInfo* op = target.type_->operation(operation);
    if (!op) {
        Log::error("invoke: " + target.type_->name + " on " + target.gameObject().path() + " has no operation " +
                   std::string(operation));
        return;
    }
    if (op->arg != OpArgKind::None) {
        Log::error("invoke: " + target.type_->name + "." + std::string(operation) +
                   " takes an argument and cannot be a delayed call");
        return;
    }
    calls_.push_back({target.handle(), std::string(operation), clock_.time + std::max(0.0, delay), callSeq_++});
}

void Engine::cancelInvoke(Component& target, std::string_view operation) {
    auto matches = [&](const DelayedCall& d) {
        return d.target == target.handle() && (operation.empty() || d.operation == operation);
    };
    calls_.erase(std::remove_if(calls_.begin(), calls_.end(), matches), calls_.end());
    // Calls due this frame that have not run yet are cancelled too.
    for (DelayedCall& d : dueCalls_)
        if (matches(d)) d.target = {};
}

bool Engine::isInvoking(const Component& target, std::string_view operation) const {
    auto matches = [&](const DelayedCall& d) {
        return d.target == target.handle() && (operation.empty() || d.operation == operation);
    };
    return std::any_of(calls_.begin(), calls_.end(), matches) ||
           std::any_of(dueCalls_.begin(), dueCalls_.end(), matches);
}

void Engine::runDelayedCalls() {
    if (calls_.empty()) return;
    auto keep = std::stable_partition(calls_.begin(), calls_.end(),
                                      [&](const DelayedCall& d) { return d.due > clock_.time + TimeEpsilon; });
    dueCalls_.assign(std::make_move_iterator(keep), std::make_move_iterator(calls_.end()));
    calls_.erase(keep, calls_.end());
    std::sort(dueCalls_.begin(), dueCalls_.end(), [](const DelayedCall& a, const DelayedCall& b) {
        return a.due != b.due ? a.due < b.due : a.seq < b.seq;
    });
    // New calls go to calls_, so dueCalls_ keeps its size while the calls run.
    for (std::size_t i = 0; i < dueCalls_.size(); ++i) {
        auto* c = dynamic_cast<Component*>(Object::resolve(dueCalls_[i].target));
        if (!c) continue;  // its component is gone, or the call was cancelled: dropped
        dueCalls_[i].target = {};
        const std::string operation = dueCalls_[i].operation;
        const OperationInfo* op = c->type_->operation(operation);
        if (op) guarded(*c, operation, [&] { op->fn(*c, OpArg{}); });
    }
    dueCalls_.clear();
}

// ---- routines ----

void Engine::startRoutine(Component& owner, Routine routine, std::string_view name) {
    if (!routine.valid()) return;
    if (!owner.alive()) return;
    if (!owner.owner_->activeInHierarchy_) {
        // Deactivating ends an object's routines, so an inactive one cannot hold any.
        Log::error("routine: cannot start " + (name.empty() ? std::string("a routine") : std::string(name)) +
                   " on " + owner.owner_->path() + ": the object is inactive");
        return;
    }
    auto entry = std::make_unique<RoutineEntry>();
    entry->owner = owner.handle();
    entry->name = std::string(name);
    entry->top = routine.release();
    entry->leaf = entry->top;
    RoutineEntry& e = *entry;
    routines_.push_back(std::move(entry));
    // A routine runs at once up to its first wait.
    resume(e);
}

void Engine::resume(RoutineEntry& e) {
    RoutineEntry* outer = g_resuming;
    g_resuming = &e;
    e.running = true;
    e.wait = WaitKind::None;
    std::coroutine_handle<> h = e.leaf;
    h.resume();
    e.running = false;
    g_resuming = outer;
    if (e.top.done()) {
        if (auto ex = e.top.promise().exception) {
            auto* c = dynamic_cast<Component*>(Object::resolve(e.owner));
            try {
                std::rethrow_exception(ex);
            } catch (const std::exception& err) {
                if (c)
                    reportFailure(*c, "routine " + e.name, err.what());
                else
                    Log::error("routine " + e.name + ": " + err.what());
            }
        }
        e.stopped = true;
    }
}

void Engine::stopRoutines(Component& owner, std::string_view name) {
    for (auto& r : routines_) {
        if (r->stopped || r->owner != owner.handle()) continue;
        if (!name.empty() && r->name != name) continue;
        r->stopped = true;
        // A routine that stops itself ends at its next wait; any other ends now.
        if (!r->running && r->top) {
            r->top.destroy();
            r->top = {};
        }
    }
}

bool Engine::isRoutineRunning(const Component& owner, std::string_view name) const {
    return std::any_of(routines_.begin(), routines_.end(), [&](const auto& r) {
        return !r->stopped && r->owner == owner.handle() && (name.empty() || r->name == name);
    });
}

std::size_t Engine::routineCount() const {
    return static_cast<std::size_t>(
        std::count_if(routines_.begin(), routines_.end(), [](const auto& r) { return !r->stopped; }));
}

void Engine::resumeRoutines() {
    const std::size_t n = routines_.size();
    for (std::size_t i = 0; i < n && i < routines_.size(); ++i) {
        RoutineEntry& e = *routines_[i];
        if (e.stopped || !e.top) continue;
        if (!Object::resolve(e.owner)) {
            e.stopped = true;
            continue;
        }
        bool ready = false;
        switch (e.wait) {
            case WaitKind::None: ready = false; break;
            case WaitKind::NextFrame: ready = e.frameAwaited < clock_.frame; break;
            case WaitKind::ScaledTime:
                ready = e.frameAwaited < clock_.frame && clock_.time + TimeEpsilon >= e.until;
                break;
            case WaitKind::RealTime:
                ready = e.frameAwaited < clock_.frame && clock_.realTime + TimeEpsilon >= e.until;
                break;
        }
        if (ready) resume(e);
    }
    // Drop the finished and the stopped.
    for (auto& r : routines_)
        if (r->stopped && !r->running && r->top) {
            r->top.destroy();
            r->top = {};
        }
    routines_.erase(std::remove_if(routines_.begin(), routines_.end(),
                                   [](auto& r) { return r->stopped && !r->running; }),
                    routines_.end());
}

// ---- scenes ----

void Engine::requestSceneChange(std::string name, int buildIndex, std::string file, SceneBuilder builder) {
    pending_ = std::make_unique<PendingScene>(PendingScene{std::move(name), buildIndex, std::move(file), std::move(builder)});
}

void Engine::unloadScene() {
    eachSystem([&](EngineSystem& s) { s.sceneUnloading(); });
    destroyRoots(scene_->roots_);
    destroyQueue_.erase(std::remove_if(destroyQueue_.begin(), destroyQueue_.end(),
                                       [](auto& d) { return !Object::resolve(d.first); }),
                        destroyQueue_.end());
    releaseDead();
}

bool Engine::applyPendingSceneChange() {
    if (!pending_) return false;
    if (inFrame_) return false;  // mid-frame it would free objects the frame is walking: wait for step 1
    std::unique_ptr<PendingScene> p = std::move(pending_);
    Engine* outer = g_current;
    g_current = this;

    // Build into a fresh scene first, so that a refused scene leaves the running one alone.
    auto next = std::make_unique<Scene>();
    next->name = p->name;
    next->buildIndex = p->buildIndex;
    next->file = p->file;
    std::unique_ptr<Scene> old = std::move(scene_);
    scene_ = std::move(next);
    building_ = true;
    bool ok = false;
    try {
        ok = p->builder(*this, *scene_);
    } catch (const std::exception& e) {
        Log::error("scene: building " + p->name + " failed: " + e.what());
    }
    building_ = false;
    if (!ok) {
        destroyRoots(scene_->roots_);
        releaseDead();
        scene_ = std::move(old);
        g_current = outer ? outer : this;
        return false;
    }

    // The new scene's objects exist and wait; the old ones go now.
    std::unique_ptr<Scene> built = std::move(scene_);
    scene_ = std::move(old);
    unloadScene();
    scene_ = std::move(built);
    structureChanged();
    Log::trace("scene " + scene_->name);
    eachSystem([&](EngineSystem& s) { s.sceneLoaded(); });
    // Wake in scene order: every onCreate and onEnable before any onStart (which comes in phase 2).
    for (GameObject* r : std::vector<GameObject*>(scene_->roots_))
        if (r->alive()) r->refreshActive(true);
    g_current = outer ? outer : this;
    return true;
}

}  // namespace tg
