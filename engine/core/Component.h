// Component: the base of every behaviour. A component overrides only the callbacks it needs;
// the engine calls them in the frame order of the design (create and enable, start, update,
// late update, disable, destroy, and the physics contacts).
#pragma once

#include <any>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

namespace tg {

class GameObject;
class Transform;
class Engine;
struct ComponentType;
struct Collision;  // engine/physics/PhysicsTypes.h

// The one argument an operation bound by name may take.
using OpArg = std::variant<std::monostate, int, float, std::string, Ref<GameObject>>;

class Component : public Object {
public:
    Component() = default;
    ~Component() override = default;

    virtual void onCreate() {}
    virtual void onEnable() {}
    virtual void onStart() {}
    virtual void onUpdate() {}
    virtual void onLateUpdate() {}
    virtual void onDisable() {}
    virtual void onDestroy() {}
    virtual void onTriggerEnter(GameObject& /*other*/) {}
    virtual void onTriggerStay(GameObject& /*other*/) {}
    virtual void onTriggerExit(GameObject& /*other*/) {}
    virtual void onCollisionEnter(const Collision& /*collision*/) {}
    virtual void onCollisionStay(const Collision& /*collision*/) {}
    virtual void onCollisionExit(const Collision& /*collision*/) {}
    // Text the `dump` scenario action records for this component; empty for none.
    virtual std::string dumpText() const { return {}; }

    GameObject& gameObject() const { return *owner_; }
    Transform& transform() const;
    Engine& engine() const;
    const ComponentType& type() const { return *type_; }
    std::string_view typeName() const;

    bool enabled() const { return enabled_; }
    void setEnabled(bool on);
    // Enabled and on an object active in the hierarchy.
    bool isActiveAndEnabled() const;
    bool started() const { return started_; }

    // Delayed calls of this component's own operations, counted in game time.
    void invoke(std::string_view operation, double delay);
    void cancelInvoke(std::string_view operation);
    void cancelInvoke();
    bool isInvoking(std::string_view operation) const;

    // Routines: by a name the component describes, or a routine made directly and named here.
    bool startRoutine(std::string_view name);
    void startRoutine(Routine routine, std::string_view name = "");
    // Stops every running routine of that name on this component, at once.
    void stopRoutine(std::string_view name);
    void stopAllRoutines();
    bool isRoutineRunning(std::string_view name) const;

    // Operations bound by name: false (and an error record) when there is no such operation or
    // the argument does not fit it.
    bool call(std::string_view operation, const OpArg& arg = {});

    template <class T>
    T* getComponent() const;

private:
    friend class GameObject;
    friend class Engine;
    friend class LiveIndex;

    GameObject* owner_ = nullptr;
    const ComponentType* type_ = nullptr;
    bool enabled_ = true;
    bool created_ = false;
    bool started_ = false;
    bool enableCalled_ = false;  // onEnable ran and onDisable has not yet
    std::uint32_t liveSlot_ = 0xffffffffu;  // its place in the engine's live list of its type
    std::uint32_t order_ = 0xffffffffu;     // its place in scene order, as last numbered
};

}  // namespace tg
