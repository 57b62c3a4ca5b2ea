// GameObject: hierarchy, activation and components.
#include "engine/core/GameObject.h"

#include <algorithm>
#include <ostream>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace tg {

// A new object belongs to no engine or scene and is not active in the hierarchy, so changes made
// this early are only stored.
GameObject::GameObject(std::string n) : name(std::move(n)), transform_(*this) {}

Tag& Tag::operator=(std::string value) {
    if (value == value_) return *this;
    value_ = std::move(value);
    // The new value is stored first, so the engine sees it on owner_ when told. Without an engine
    // the tag is just kept.
    if (owner_->engine_) owner_->engine_->tagChanged(*owner_);
    return *this;
}

std::ostream& operator<<(std::ostream& out, const Tag& tag) { return out << tag.str(); }

GameObject::~GameObject() {
    // Components die before the object so that their handles go first.
    components_.clear();
}

// Sets only the object's own flag; refreshActive works out the effective one. Under an inactive
// parent, setActive(true) is remembered but wakes nothing until the parent becomes active.
void GameObject::setActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    if (prototype_ || !engine_) return;
    if (Log::tracing() && !engine_->building()) Log::trace("active " + path() + (active ? " 1" : " 0"));
    // During a build only the flag is recorded; the scene change wakes the roots once the whole
    // scene exists.
    if (engine_->building()) return;
    refreshActive(parent_ ? parent_->activeInHierarchy_ : true);
}

void GameObject::refreshActive(bool parentActive) {
    bool now = parentActive && activeSelf_ && alive() && !prototype_;
    // Children depend on this object's effective state, so when it has not changed the whole
    // subtree can be skipped.
    if (now == activeInHierarchy_) return;
    activeInHierarchy_ = now;
    if (engine_) engine_->activeChanged(*this);
    // Callbacks may change the hierarchy under us: walk copies, and stop if this object's state
    // was changed again by one of them.
    std::vector<Component*> comps;
    comps.reserve(components_.size());
    for (auto& c : components_) comps.push_back(c.get());
    for (Component* c : comps) {
        if (activeInHierarchy_ != now) return;
        if (!c->alive()) continue;
        if (now)
            engine_->activate(*c);
        else
            engine_->deactivate(*c);
    }
    std::vector<GameObject*> kids = children_;
    for (GameObject* k : kids) {
        if (activeInHierarchy_ != now) return;
        // A child that a callback moved elsewhere was already refreshed by setParent under its new
        // parent.
        if (k->alive() && k->parent_ == this) k->refreshActive(activeInHierarchy_);
    }
}

void GameObject::setParent(GameObject* newParent, bool worldPositionStays) {
    if (newParent == parent_) return;
    // The walk starts at newParent itself, so parenting an object to itself is refused too. A
    // cycle would make path() and root() loop forever.
    for (GameObject* p = newParent; p; p = p->parent_) {
        if (p == this) {
            Log::error("object: cannot put " + path() + " under its own descendant " + newParent->path());
            return;
        }
    }
    if (newParent && newParent->prototype_ != prototype_) {
        Log::error("object: cannot mix a template's objects with a scene's (" + path() + ")");
        return;
    }
    // World placement must be read before linkParent, because the transform computes it through
    // its parent link.
    Vec3 worldPos = transform_.position();
    Quat worldRot = transform_.rotation();
    Vec3 worldScale = transform_.lossyScale();

    if (parent_) {
        auto& sib = parent_->children_;
        sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
    } else if (engine_ && !prototype_) {
        engine_->removeRoot(*this);
    }
    linkParent(newParent);
    if (parent_) {
        parent_->children_.push_back(this);
        // The whole subtree now belongs where its new parent does (a scene, or the kept objects).
        std::vector<GameObject*> moved;
        collectDescendants(moved);
        for (GameObject* o : moved) o->scene_ = parent_->scene_;
    } else if (engine_ && !prototype_) {
        engine_->addRoot(*this);
    }
    transform_.parentChanged();

    if (worldPositionStays) {
        transform_.setPosition(worldPos);
        transform_.setRotation(worldRot);
        Vec3 ps = parent_ ? parent_->transform_.lossyScale() : Vec3(1.0f);
        // Local scale is world scale divided by the parent's: 6 under a parent of 2 gives 3. On an
        // axis where the parent's scale is 0, the world value is used as it stands.
        transform_.setLocalScale(Vec3(ps.x != 0 ? worldScale.x / ps.x : worldScale.x,
                                      ps.y != 0 ? worldScale.y / ps.y : worldScale.y,
                                      ps.z != 0 ? worldScale.z / ps.z : worldScale.z));
    }
    if (engine_) {
        engine_->structureChanged();
        // The new parent may differ in activity, so a move can wake or put to sleep the whole
        // subtree.
        if (!engine_->building() && !prototype_) refreshActive(parent_ ? parent_->activeInHierarchy_ : true);
    }
}

// A root answers 0 whatever its place among the roots.
std::size_t GameObject::siblingIndex() const {
    if (!parent_) return 0;
    auto& sib = parent_->children_;
    return static_cast<std::size_t>(std::find(sib.begin(), sib.end(), this) - sib.begin());
}

// At each level the first live child with the name wins, with no backtracking: if two children are
// called "Panel" and only the second holds "Title", "Panel/Title" gives nullptr. Empty parts are
// skipped, and an empty path gives this object.
GameObject* GameObject::findChild(std::string_view p) const {
    const GameObject* at = this;
    while (!p.empty()) {
        std::size_t slash = p.find('/');
        std::string_view part = p.substr(0, slash);
        // The npos case needs its own branch: npos + 1 wraps to 0, which would leave the last name
        // in p to be searched for again.
        p = slash == std::string_view::npos ? std::string_view() : p.substr(slash + 1);
        if (part.empty()) continue;
        const GameObject* next = nullptr;
        for (GameObject* c : at->children_)
            if (c->alive() && c->name == part) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        at = next;
    }
    return const_cast<GameObject*>(at);
}

std::string GameObject::path() const {
    std::vector<const GameObject*> chain;
    for (const GameObject* o = this; o; o = o->parent_) chain.push_back(o);
    std::string s;
    // The chain was gathered from the object upwards, so it is read backwards to put the root
    // first.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (!s.empty()) s += '/';
        s += (*it)->name;
    }
    return s;
}

GameObject& GameObject::root() {
    GameObject* o = this;
    while (o->parent_) o = o->parent_;
    return *o;
}

Component& GameObject::addComponent(const ComponentType& type) { return attach(type.create(), type); }

Component* GameObject::getComponent(std::string_view typeName) const {
    for (auto& c : components_)
        if (c->alive() && c->typeName() == typeName) return c.get();
    return nullptr;
}

Component& GameObject::attach(std::unique_ptr<Component> c, const ComponentType& type) {
    c->owner_ = this;
    c->type_ = &type;
    // The reference stays good after the move, and when components_ grows, because the vector
    // holds pointers and not the components themselves.
    Component& ref = *c;
    components_.push_back(std::move(c));
    // Comes before activation, whose callbacks may call getComponent and would otherwise get a
    // remembered answer that lacks this component.
    componentsChanged();
    if (engine_) {
        engine_->componentAdded(*this);
        // On an inactive object the component waits in components_ until refreshActive activates
        // it.
        if (!engine_->building() && activeInHierarchy_ && !prototype_) engine_->activate(ref);
    }
    return ref;
}

// Parents come before their children, starting with this object; inactive and destroyed ones still
// linked are included.
void GameObject::collectDescendants(std::vector<GameObject*>& out) {
    out.push_back(this);
    for (GameObject* c : children_) c->collectDescendants(out);
}

}  // namespace tg
