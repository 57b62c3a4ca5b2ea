// The lifecycle of objects and components: creating, copying and destroying them, waking and
// putting them to sleep (and keeping the live lists with it), finding them, and messages.
#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace tg {

// From here on objects_ owns the object. A child takes its parent's scene_, so one made under a
// kept object has a null scene_ as well.
GameObject& Engine::adopt(std::unique_ptr<GameObject> obj, GameObject* parent) {
    GameObject& o = *obj;
    o.engine_ = this;
    o.scene_ = parent ? parent->scene_ : scene_.get();
    objects_.push_back(std::move(obj));
    o.linkParent(parent);
    if (parent) {
        parent->children_.push_back(&o);
        // A child can land in the middle of the scene order, so everything is numbered afresh. A
        // new root stands last, and rootAdded may get by with numbering its subtree alone.
        structureChanged();
    } else {
        addRoot(o);
        rootAdded(o);
    }
    if (!building_) o.refreshActive(parent ? parent->activeInHierarchy_ : true);
    return o;
}

// A null scene_ marks a root kept across scenes. removeRoot picks its list by the same test, so a
// root has to leave its list before its scene_ changes.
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
    // The walk uses the copy because callbacks run by destroySubtree may add or remove roots. A
    // root they add is not in the copy, stays alive and so survives the sweep below.
    for (GameObject* r : list)
        if (r->alive() && !r->prototype_) destroySubtree(*r);
    std::erase_if(roots, [](GameObject* r) { return !r->alive(); });
    structureChanged();
}

GameObject& Engine::createObject(std::string name, GameObject* parent) {
    if (parent && parent->prototype_) return createPrototype(std::move(name), parent);
    return adopt(std::make_unique<GameObject>(std::move(name)), parent);
}

// A template enters neither a root list nor objects_, and nothing here wakes it or marks the scene
// order stale.
GameObject& Engine::createPrototype(std::string name, GameObject* parent) {
    auto obj = std::make_unique<GameObject>(std::move(name));
    GameObject& o = *obj;
    o.engine_ = this;
    o.prototype_ = true;
    o.linkParent(parent);
    if (parent) parent->children_.push_back(&o);
    prototypes_.push_back(std::move(obj));
    return o;
}

// Copies an object before its children and adds an (original, copy) pair of handles to map for
// each object and component. A copy without a parent is in no root list until spawn puts it there.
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
    o.linkParent(parent);
    if (parent) parent->children_.push_back(&o);
    objects_.push_back(std::move(obj));
    map.emplace_back(src.handle(), o.handle());
    for (auto& c : src.components_) {
        if (!c->alive()) continue;
        std::unique_ptr<Component> copy = c->type_->create();
        c->type_->copyFields(*copy, *c);
        // The enabled switch is carried over, but created_, started_ and enableCalled_ are not:
        // the copy has its own onCreate, onEnable and onStart to come.
        copy->enabled_ = c->enabled_;
        copy->owner_ = &o;
        copy->type_ = c->type_;
        map.emplace_back(c->handle(), copy->handle());
        o.components_.push_back(std::move(copy));
    }
    o.componentsChanged();
    std::vector<GameObject*> kids = src.children_;
    for (GameObject* k : kids)
        if (k->alive()) copyTree(*k, &o, map);
    return o;
}

GameObject& Engine::spawn(GameObject& original, GameObject* parent) {
    // Copies of templates are meant to live in the scene, so a template is not accepted as parent
    // and the copy becomes a root.
    if (parent && parent->prototype_) parent = nullptr;
    std::vector<std::pair<Handle, Handle>> map;
    // Restored afterwards rather than cleared, because a scene builder or the placing overload may
    // call this with building_ already set; the waking is then left to them.
    bool wasBuilding = building_;
    building_ = true;
    GameObject& copy = copyTree(original, parent, map);
    if (!parent) addRoot(copy);
    building_ = wasBuilding;

    // Point references that lead into the original subtree at the matching copies.
    struct Remap : RefVisitor {
        const std::vector<std::pair<Handle, Handle>>* map;
        void visit(RefBase& r) override {
            // If G with component A and child H is copied, map holds G, A and H with their copies.
            // A reference to H is turned to H's copy, while one to an object outside the subtree
            // matches nothing and stays as it is.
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
    // With the flag up, the inner spawn skips its own refreshActive and leaves the waking to the
    // end of this method.
    building_ = true;
    GameObject& copy = spawn(original, parent);
    copy.transform().setPosition(position);
    copy.transform().setRotation(rotation);
    building_ = wasBuilding;
    // Asks copy.parent_ and not the argument: the inner spawn drops a parent that is a template,
    // and the copy is then a root.
    if (!building_) copy.refreshActive(copy.parent_ ? copy.parent_->activeInHierarchy_ : true);
    return copy;
}

void Engine::destroy(GameObject& object, double delay) {
    if (!object.alive() || object.prototype_) return;
    // A timed request does not set the flag, so a sooner one can still follow. After destroy(o, 2)
    // at time 10 and destroy(o) at 11, o goes at the end of that frame, and the entry due at 12
    // finds a handle that no longer resolves.
    if (delay <= 0.0 && object.destroyQueued_) return;
    // startPhase looks for this flag on an object and its ancestors, so nothing in the subtree
    // starts while it waits to go.
    if (delay <= 0.0) object.destroyQueued_ = true;
    // A negative delay counts as zero. The due time is measured on clock_.time, which advances by
    // scaled time, so a delayed destruction waits while timeScale is 0.
    destroyQueue_.emplace_back(object.handle(), clock_.time + std::max(0.0, delay));
}

void Engine::destroy(Component& component) {
    if (!component.alive()) return;
    // One entry per component. The queue can hold plain pointers because releaseDead empties it
    // before freeing anything.
    if (std::find(componentQueue_.begin(), componentQueue_.end(), &component) == componentQueue_.end())
        componentQueue_.push_back(&component);
}

void Engine::destroyNow(GameObject& object) {
    if (!object.alive()) return;
    if (object.prototype_) return;
    // Runs while the object is still linked, so its callbacks can still reach the parent.
    destroySubtree(object);
    if (object.parent_) {
        auto& sib = object.parent_->children_;
        sib.erase(std::remove(sib.begin(), sib.end(), &object), sib.end());
        object.linkParent(nullptr);
    } else {
        removeRoot(object);
    }
    structureChanged();
}

// Works in two passes, so that every onDisable in the subtree has run before the first onDestroy.
// Nothing is freed here; releaseDead does that.
void Engine::destroySubtree(GameObject& root) {
    std::vector<GameObject*> all;
    root.collectDescendants(all);
    for (GameObject* o : all) {
        // Remembered because the flag is cleared before the callbacks run: they find the object
        // already inactive, and messages to it are refused.
        bool wasActive = o->activeInHierarchy_;
        o->activeInHierarchy_ = false;
        live_.removeTagged(*o);
        for (auto& c : o->components_) {
            if (!c->alive()) continue;
            if (wasActive && c->enableCalled_) {
                // Leaves the live lists before the callback, so a search made inside onDisable no
                // longer finds the component.
                markEnabled(*c, false);
                guarded(*c, "onDisable", [&] { c->onDisable(); });
            }
        }
    }
    // Marked before the first goes: what the callbacks below do must not take the scene order
    // for one that still holds them.
    anyDead_ = true;
    for (GameObject* o : all) {
        for (auto& c : o->components_) {
            if (!c->alive()) continue;
            stopRoutines(*c, "");
            cancelInvoke(*c, "");
            // onDestroy answers onCreate: a component that was never created gets neither.
            if (c->created_) guarded(*c, "onDestroy", [&] { c->onDestroy(); });
            live_.remove(*c);
            c->kill();
            o->componentsChanged();  // before the next one's onDestroy looks
        }
        live_.removeTagged(*o);
        o->kill();
    }
}

void Engine::keepAcrossScenes(GameObject& object) {
    GameObject& r = object.root();
    if (!r.scene_) return;
    // Must come before scene_ is cleared below, or removeRoot would search kept_ and leave the
    // root in the scene's list.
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
        // Taken out whole, so that a destroy() made by a callback below goes into a fresh queue,
        // which the outer loop then picks up.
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
            o.componentsChanged();
            anyDead_ = true;
        }
    }
    // Set here or by destroySubtree; without a death the sweep over all objects is skipped.
    if (!anyDead_) return;
    anyDead_ = false;
    for (auto& o : objects_) {
        if (!o->alive()) continue;
        auto& cs = o->components_;
        cs.erase(std::remove_if(cs.begin(), cs.end(), [](auto& c) { return !c->alive(); }), cs.end());
    }
    objects_.erase(std::remove_if(objects_.begin(), objects_.end(), [](auto& o) { return !o->alive(); }),
                   objects_.end());
    // The order lists still hold pointers to what was just freed. With anyDead_ cleared, this call
    // is what keeps order() from extending the old lists.
    structureChanged();
}

// ---- finding ----

void Engine::forEachObject(const std::function<void(GameObject&)>& fn, bool includeInactive) const {
    // Depth first, in scene order. An object fn destroys is passed over (its memory stays until
    // the end of the frame); one it creates may or may not be visited.
    std::vector<GameObject*> stack;
    auto walk = [&](const std::vector<GameObject*>& roots) {
        // Pushed in reverse so that the first is popped first: for roots A, B the stack holds B,
        // A, and A's whole subtree is walked before B.
        for (auto it = roots.rbegin(); it != roots.rend(); ++it) stack.push_back(*it);
        while (!stack.empty()) {
            GameObject* o = stack.back();
            stack.pop_back();
            // Skipping an object skips its subtree too, since its children are pushed further
            // down.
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
        // "/A/B/C" has lost its leading slash by now, so first is "A" and rest is "B/C".
        std::size_t slash = p.find('/');
        std::string_view first = p.substr(0, slash);
        std::string_view rest = slash == std::string_view::npos ? std::string_view() : p.substr(slash + 1);
        std::vector<GameObject*> roots = scene_->roots_;
        roots.insert(roots.end(), kept_.begin(), kept_.end());
        for (GameObject* r : roots) {
            if (!r->alive() || r->name != first) continue;
            GameObject* f = r->findChild(rest);
            // Several roots may share a name, so a missing or inactive match under one moves the
            // search on to the next.
            if (f && f->activeInHierarchy_) return f;
        }
        return nullptr;
    }
    GameObject* found = nullptr;
    forEachObject(
        [&](GameObject& o) {
            // The walk cannot be cut short, so the test of found is what keeps the first match.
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
    // Returns a copy, which the caller can keep while objects are retagged or switched off.
    return live_.tagged(tag);
}

// ---- messages ----

bool Engine::sendMessage(GameObject& target, std::string_view message, const std::any& arg, bool required) {
    bool received = false;
    if (target.alive() && target.activeInHierarchy_) {
        // A receiver may add components to the target, so the walk goes over a list taken
        // beforehand.
        std::vector<Component*> comps;
        for (auto& c : target.components_) comps.push_back(c.get());
        for (Component* c : comps) {
            if (!c->alive()) continue;
            const MessageInfo* m = c->type_->message(message);
            if (!m) continue;
            // Finding a handler is enough: a receiver that throws or is sent the wrong argument
            // still counts.
            received = true;
            // Stays true when the receiver throws, so the failure is logged by guarded alone and
            // not also as a misfit.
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
        // Passes false for required so that an ancestor without a handler logs nothing; one error
        // follows below if nobody received it.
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
    // Only a component that has not started can be due a start: one switched back on (a gun's
    // flash, a pooled spark) does not send the start step through the whole scene.
    if (!c.started_) startMayBeDue(c);
    if (!c.created_) {
        // Set before the callback, so that being activated again from inside onCreate does not run
        // it twice.
        c.created_ = true;
        guarded(c, "onCreate", [&] { c.onCreate(); });
        // onCreate may have destroyed the component or switched its object off, and onEnable must
        // not run then.
        if (!c.alive() || !c.owner_->activeInHierarchy_) return;
    }
    if (c.enabled_ && !c.enableCalled_) {
        // Joins the live lists first, so a search made inside onEnable already finds the
        // component.
        markEnabled(c, true);
        guarded(c, "onEnable", [&] { c.onEnable(); });
    }
}

void Engine::deactivate(Component& c) {
    if (c.enableCalled_) {
        markEnabled(c, false);
        guarded(c, "onDisable", [&] { c.onDisable(); });
    }
    // Routines end even if the component was not enabled. Delayed calls are not cancelled here,
    // unlike on destruction.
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
    // An object in no tag list needs no move; activeChanged lists it when it becomes active.
    if (o.tagSlot_ == LiveIndex::NoSlot) return;
    live_.removeTagged(o);
    live_.addTagged(o);
}

}  // namespace tg
