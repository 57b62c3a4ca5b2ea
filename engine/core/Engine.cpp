// Engine: its making and unmaking, its systems, and the frame: the phases in their fixed order.
// The rest of the engine is split by concern: EngineObjects.cpp (objects and components),
// EngineScheduler.cpp (delayed calls and routines), EngineTime.cpp (time and fixed steps) and
// EngineScenes.cpp (scene changes).
#include "engine/core/Engine.h"

#include <algorithm>

#include "engine/core/Log.h"

namespace tg {
namespace {

// Every engine alive, oldest first: when the running one goes, the newest of the rest takes over,
// so current() never names a destroyed engine whatever order engines are destroyed in.
std::vector<Engine*>& liveEngines() {
    static std::vector<Engine*> engines;
    return engines;
}

}  // namespace

Engine* Engine::running_ = nullptr;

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
    Engine::running_ = this;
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
    if (Engine::running_ == this) Engine::running_ = live.empty() ? nullptr : live.back();
}

// ---- frame ----

void Engine::walkOrder(const std::vector<GameObject*>& roots, std::uint32_t& objects) const {
    std::vector<GameObject*> stack;
    for (auto it = roots.rbegin(); it != roots.rend(); ++it) stack.push_back(*it);
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        if (!o->alive()) continue;
        o->order_ = objects++;
        for (auto& c : o->components_)
            if (c->alive()) {
                c->order_ = static_cast<std::uint32_t>(order_->size());
                order_->push_back(c.get());
                if (c->type_->updates) updaters_->push_back(c.get());
                if (c->type_->lateUpdates) {
                    lateUpdaters_->push_back(c.get());
                    if (!c->type_->lateUpdateOnlyForThePicture) lateUndrawn_->push_back(c.get());
                }
            }
        for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it) stack.push_back(*it);
    }
}

const std::vector<Component*>& Engine::order() const {
    if (!orderDirty_ && order_) return *order_;
    // Roots added at the scene's end (a gun's new spark, say) and nothing else since the last
    // numbering: the scene before them stands as it was, so only they and the kept roots after
    // them are walked. Anything else, or a component killed meanwhile, numbers the whole scene.
    const auto& roots = scene_->roots_;
    bool append = appendOnly_ && order_ && !anyDead_ && addedRoots_.size() <= roots.size() &&
                  std::equal(addedRoots_.begin(), addedRoots_.end(), roots.end() - static_cast<std::ptrdiff_t>(addedRoots_.size()));
    // A list that someone is walking (each frame's updates hold theirs) is left as it is: the
    // grown one is a new list.
    auto keep = [](std::shared_ptr<std::vector<Component*>>& list, std::size_t count) {
        if (list.use_count() > 1) {
            auto fresh = std::make_shared<std::vector<Component*>>();
            fresh->reserve(list->size() + 16);
            fresh->assign(list->begin(), list->begin() + static_cast<std::ptrdiff_t>(count));
            list = std::move(fresh);
        } else {
            list->resize(count);
        }
    };
    std::uint32_t objects = 0;
    if (append) {
        keep(order_, sceneEnd_);
        keep(updaters_, sceneUpdatersEnd_);
        keep(lateUpdaters_, sceneLateEnd_);
        keep(lateUndrawn_, sceneUndrawnEnd_);
        objects = sceneObjects_;
        walkOrder(addedRoots_, objects);
    } else {
        const std::size_t size = order_ ? order_->size() : 64, updaters = updaters_ ? updaters_->size() : 64,
                          late = lateUpdaters_ ? lateUpdaters_->size() : 64;
        order_ = std::make_shared<std::vector<Component*>>();
        updaters_ = std::make_shared<std::vector<Component*>>();
        lateUpdaters_ = std::make_shared<std::vector<Component*>>();
        lateUndrawn_ = std::make_shared<std::vector<Component*>>();
        order_->reserve(size);
        updaters_->reserve(updaters);
        lateUpdaters_->reserve(late);
        lateUndrawn_->reserve(late);
        walkOrder(roots, objects);
    }
    sceneEnd_ = order_->size();
    sceneUpdatersEnd_ = updaters_->size();
    sceneLateEnd_ = lateUpdaters_->size();
    sceneUndrawnEnd_ = lateUndrawn_->size();
    sceneObjects_ = objects;
    walkOrder(kept_, objects);
    orderDirty_ = appendOnly_ = false;
    addedRoots_.clear();
    live_.orderChanged();
    return *order_;
}

void Engine::rootAdded(GameObject& root) {
    if (orderDirty_ && !appendOnly_) return;  // numbered afresh anyway
    if (building_ || !order_ || root.scene_ != scene_.get()) {
        structureChanged();
        return;
    }
    orderDirty_ = appendOnly_ = true;
    addedRoots_.push_back(&root);
}

void Engine::componentAdded(GameObject& o) {
    if (orderDirty_ && !appendOnly_) return;
    if (!o.parent_ && std::find(addedRoots_.begin(), addedRoots_.end(), &o) != addedRoots_.end()) return;
    structureChanged();
}

void Engine::installSystem(SystemSlot slot) {
    removeSystem(slot.type);
    if (slot.system) {
        if (slot.system->drawsFrames()) ++drawers_;
        const PhaseSet phases = slot.system->phases();
        for (int p = 0; p < PhaseCount; ++p)
            if (phases.has(static_cast<Phase>(p))) phaseSystems_[p].push_back(slot.system);
    }
    systems_.push_back(std::move(slot));
}

void Engine::removeSystem(const void* type) {
    auto it = std::find_if(systems_.begin(), systems_.end(), [&](const SystemSlot& s) { return s.type == type; });
    if (it == systems_.end()) return;
    if (it->system && it->system->drawsFrames()) --drawers_;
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
    // Most frames nothing new was switched on: skip the step.
    if (!startPending_) return;
    startPending_ = false;
    const std::vector<Component*>& order = this->order();  // numbers any newcomers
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
    // Only those due when the phase begins, in scene order: one woken by another's onStart starts
    // next frame, wherever it stands in the scene. Only what was switched on since the last step
    // can be due (what was due then started then), and only what the scene holds.
    std::vector<Handle> woken = std::move(woken_);
    woken_.clear();
    std::vector<Component*> starting;
    for (Handle h : woken) {
        auto* c = static_cast<Component*>(Object::resolve(h));
        if (c && c->order_ < order.size() && order[c->order_] == c && due(c)) starting.push_back(c);
    }
    std::sort(starting.begin(), starting.end(), [](const Component* a, const Component* b) { return a->order_ < b->order_; });
    starting.erase(std::unique(starting.begin(), starting.end()), starting.end());
    for (Component* c : starting) {
        if (!due(c)) continue;  // destroyed or switched off by an earlier onStart
        c->started_ = true;
        guarded(*c, "onStart", [&] { c->onStart(); });
    }
}

void Engine::updateComponents(bool late) {
    order();
    // Held alive even if a callback changes the structure. Where nothing draws, late updates that
    // only shape the picture are left out.
    auto list = !late ? updaters_ : drawsFrames() ? lateUpdaters_ : lateUndrawn_;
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
                                          [&](auto& d) { return d.second > clock_.time + Clock::Epsilon; });
        due.assign(keep, destroyQueue_.end());
        destroyQueue_.erase(keep, destroyQueue_.end());
        for (auto& [h, when] : due)
            if (auto* o = dynamic_cast<GameObject*>(Object::resolve(h))) destroyNow(*o);
    }
    releaseDead();
}

void Engine::frame(double realDelta) {
    Engine* outer = Engine::running_;
    Engine::running_ = this;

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
    Engine::running_ = outer ? outer : this;
}

}  // namespace tg
