// GameObject: a named, tagged node of a scene with a transform, ordered children and components.
#pragma once

#include <array>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/core/Schema.h"

namespace tg {

class Engine;
class Scene;
struct ComponentType;

// An object's tag: a string that tells the engine when it changes, so that finding by tag never
// walks the scene. Reads and assigns like a std::string.
class Tag {
public:
    explicit Tag(GameObject& owner) : owner_(&owner) {}
    Tag(const Tag&) = delete;
    Tag& operator=(const Tag& other) { return *this = other.value_; }
    Tag& operator=(std::string value);
    Tag& operator=(const char* value) { return *this = std::string(value); }
    operator const std::string&() const { return value_; }  // NOLINT: reads as the string
    const std::string& str() const { return value_; }
    bool operator==(std::string_view s) const { return value_ == s; }
    friend std::ostream& operator<<(std::ostream& out, const Tag& tag);

private:
    std::string value_ = "Untagged";
    GameObject* owner_;
};

// A tag reads from a scene file as a string does.
template <>
struct FieldTraits<Tag> {
    static bool read(Tag& out, const Value& v, ReadContext& ctx) {
        std::string s;
        if (!FieldTraits<std::string>::read(s, v, ctx)) return false;
        out = std::move(s);
        return true;
    }
};

class GameObject : public Object {
public:
    explicit GameObject(std::string name = "GameObject");
    ~GameObject() override;

    std::string name;
    Tag tag{*this};
    int layer = 0;

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    // Own flag and the effective one (own flag of this object and every ancestor).
    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void setActive(bool active);

    bool compareTag(std::string_view t) const { return tag == t; }

    GameObject* parent() const { return parent_; }
    const std::vector<GameObject*>& children() const { return children_; }
    GameObject* child(std::size_t index) const { return index < children_.size() ? children_[index] : nullptr; }
    // Moves this object under `newParent` (nullptr: to the scene root), at the end of its children.
    // With worldPositionStays the world placement is kept, otherwise the local one.
    void setParent(GameObject* newParent, bool worldPositionStays = true);
    std::size_t siblingIndex() const;
    // A descendant by a relative path of names joined by '/' ("Panel/Title").
    GameObject* findChild(std::string_view path) const;
    // Names from the scene root joined by '/'.
    std::string path() const;
    GameObject& root();

    template <class T>
    T& addComponent();
    Component& addComponent(const ComponentType& type);

    template <class T>
    T* getComponent() const;
    template <class T>
    std::vector<T*> getComponents() const;
    // This object first, then its descendants depth-first; inactive ones only when asked.
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> getComponentsInChildren(bool includeInactive = false) const;
    // This object first, then its ancestors.
    template <class T>
    T* getComponentInParent() const;
    Component* getComponent(std::string_view typeName) const;

    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    Ref<GameObject> ref() { return Ref<GameObject>(this); }
    Engine* engine() const { return engine_; }
    Scene* scene() const { return scene_; }
    // Templates' objects: never active in any scene, only copied.
    bool isPrototype() const { return prototype_; }

private:
    friend class Engine;
    friend class Scene;
    friend class Component;
    friend class LiveIndex;
    friend class Tag;

    Component& attach(std::unique_ptr<Component> c, const ComponentType& type);
    // Sets parent_ and the transform's own link to its parent's transform, which it reads on
    // every recompute without touching this object.
    void linkParent(GameObject* parent) {
        parent_ = parent;
        transform_.parent_ = parent ? &parent->transform_ : nullptr;
    }
    void refreshActive(bool parentActive);
    void collectDescendants(std::vector<GameObject*>& out);
    // A component was added to this object or destroyed on it: what getComponent remembered goes.
    void componentsChanged() {
        if (++componentsVersion_ == 0) componentsVersion_ = 1;
    }

    Transform transform_;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool prototype_ = false;
    bool destroyQueued_ = false;
    GameObject* parent_ = nullptr;
    std::vector<GameObject*> children_;
    std::vector<std::unique_ptr<Component>> components_;
    Engine* engine_ = nullptr;
    Scene* scene_ = nullptr;
    std::uint32_t tagSlot_ = 0xffffffffu;  // its place in the engine's list of its tag
    std::uint32_t order_ = 0xffffffffu;    // its place in scene order, as last numbered
    std::string listedTag_;                // the tag it is listed under
    // getComponent's answers by the type asked for, each good while its version is the object's;
    // made on the first question. A type has two places, its set's first and second (a fighter is
    // asked some ten types a frame, and one place each let two of them push each other out): the
    // answer just found goes first, the one it displaces second.
    struct Found {
        const std::type_info* type = nullptr;
        void* component = nullptr;  // the T*, or nullptr for none
        std::uint32_t version = 0;  // 0: never good
    };
    static constexpr std::size_t FoundSets = 8;
    static constexpr std::size_t FoundSlots = FoundSets * 2;
    using FoundComponents = std::array<Found, FoundSlots>;
    mutable std::unique_ptr<FoundComponents> found_;
    std::uint32_t componentsVersion_ = 1;
};

// ---- templates ----------------------------------------------------------------------------

template <class T>
T& GameObject::addComponent() {
    return static_cast<T&>(addComponent(componentTypeOf<T>()));
}

template <class T>
T* GameObject::getComponent() const {
    // The same few types are asked of the same objects every frame: the answer is remembered
    // until a component is added to this object or destroyed on it.
    const std::type_info* want = &typeid(T);
    if (!found_) found_ = std::make_unique<FoundComponents>();
    const std::size_t set = typecast_detail::slotOf(want) & (FoundSets - 1);
    Found& f = (*found_)[set];
    if (f.type == want && f.version == componentsVersion_) return static_cast<T*>(f.component);
    Found& second = (*found_)[set + FoundSets];
    if (second.type == want && second.version == componentsVersion_) return static_cast<T*>(second.component);
    if (f.type != want) second = f;
    T* answer = nullptr;
    for (auto& c : components_)
        if (c->alive())
            if (T* t = objectCast<T>(c.get())) {
                answer = t;
                break;
            }
    f = Found{want, static_cast<void*>(answer), componentsVersion_};
    return answer;
}

template <class T>
std::vector<T*> GameObject::getComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
        if (c->alive())
            if (T* t = objectCast<T>(c.get())) out.push_back(t);
    return out;
}

template <class T>
T* GameObject::getComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_ && !prototype_) return nullptr;
    if (T* t = getComponent<T>()) return t;
    for (GameObject* c : children_) {
        if (!c->alive()) continue;
        if (T* t = c->getComponentInChildren<T>(includeInactive)) return t;
    }
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::getComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    if (!includeInactive && !activeInHierarchy_ && !prototype_) return out;
    for (T* t : getComponents<T>()) out.push_back(t);
    for (GameObject* c : children_) {
        if (!c->alive()) continue;
        for (T* t : c->getComponentsInChildren<T>(includeInactive)) out.push_back(t);
    }
    return out;
}

template <class T>
T* GameObject::getComponentInParent() const {
    for (const GameObject* o = this; o; o = o->parent_)
        if (T* t = o->getComponent<T>()) return t;
    return nullptr;
}

template <class T>
T* Component::getComponent() const {
    return owner_->getComponent<T>();
}

}  // namespace tg
