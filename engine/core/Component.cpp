// Component: the helpers every behaviour has, forwarding to the engine.
#include "engine/core/Component.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Schema.h"

namespace tg {

Transform& Component::transform() const { return owner_->transform(); }
// Needs an owner that has an engine, as nothing is checked here. setEnabled() looks at both
// pointers itself, since it may be called without them.
Engine& Component::engine() const { return *owner_->engine(); }
std::string_view Component::typeName() const { return type_ ? std::string_view(type_->name) : "Component"; }

void Component::setEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    Engine* e = owner_ ? owner_->engine() : nullptr;
    // Without an engine, during building or on an inactive object, only the flag changes and no
    // callback runs from here.
    if (!e || e->building() || !owner_->activeInHierarchy()) return;
    if (on) {
        if (!started_) e->startMayBeDue(*this);
        // enableCalled_ keeps the callbacks in pairs: onEnable is not repeated before an
        // onDisable, and onDisable runs only after an onEnable.
        if (!enableCalled_) {
            e->markEnabled(*this, true);
            e->guarded(*this, "onEnable", [this] { onEnable(); });
        }
    } else if (enableCalled_) {
        e->markEnabled(*this, false);
        e->guarded(*this, "onDisable", [this] { onDisable(); });
    }
}

bool Component::isActiveAndEnabled() const { return alive() && enabled_ && owner_ && owner_->activeInHierarchy(); }

void Component::invoke(std::string_view operation, double delay) { engine().invoke(*this, operation, delay); }
void Component::cancelInvoke(std::string_view operation) { engine().cancelInvoke(*this, operation); }
void Component::cancelInvoke() { engine().cancelInvoke(*this, ""); }
bool Component::isInvoking(std::string_view operation) const { return engine().isInvoking(*this, operation); }

// Looks the name up in the type's routines and calls the maker found there to get the routine.
// False means that the name is unknown or the maker threw; in both cases nothing is started.
bool Component::startRoutine(std::string_view name) {
    auto it = type_->routines.find(name);
    if (it == type_->routines.end()) {
        Log::error("routine: " + type_->name + " has no routine " + std::string(name));
        return false;
    }
    Routine r;
    // Covers only the making of the routine. A std::exception thrown there is reported against
    // this component and does not reach the caller.
    try {
        r = it->second(*this);
    } catch (const std::exception& ex) {
        engine().reportFailure(*this, "startRoutine", ex.what());
        return false;
    }
    engine().startRoutine(*this, std::move(r), name);
    return true;
}

void Component::startRoutine(Routine routine, std::string_view name) {
    engine().startRoutine(*this, std::move(routine), name);
}

void Component::stopRoutine(std::string_view name) {
    // The engine is given an empty name by stopAllRoutines() to mean every routine, so without
    // this check an empty name here would stop them all.
    if (name.empty()) return;
    engine().stopRoutines(*this, name);
}

void Component::stopAllRoutines() { engine().stopRoutines(*this, ""); }

bool Component::isRoutineRunning(std::string_view name) const { return engine().isRoutineRunning(*this, name); }

bool Component::call(std::string_view operation, const OpArg& arg) {
    const OperationInfo* op = type_->operation(operation);
    if (!op) {
        Log::error("call: " + type_->name + " has no operation " + std::string(operation));
        return false;
    }
    // Indexed by the variant's index(), so the order must match the alternatives of OpArg: an int
    // is index 1 and gives Int. A new alternative needs its entry at the same place.
    static constexpr OpArgKind kinds[] = {OpArgKind::None, OpArgKind::Int, OpArgKind::Float, OpArgKind::String,
                                          OpArgKind::Object};
    OpArg actual = arg;
    OpArgKind given = kinds[arg.index()];
    // A whole number is a fine argument for an operation that takes a float.
    if (given == OpArgKind::Int && op->arg == OpArgKind::Float) {
        // An int 3 given to a float operation becomes 3.0f and passes the check below. The reverse
        // is refused: a float never turns into an int.
        actual = static_cast<float>(std::get<int>(arg));
        given = OpArgKind::Float;
    }
    if (given != op->arg) {
        Log::error("call: " + type_->name + "." + std::string(operation) + " takes " + opArgKindName(op->arg) +
                   ", not " + opArgKindName(given));
        return false;
    }
    // The result tells only that the name and the argument fitted; nothing about how the operation
    // went is passed back.
    engine().guarded(*this, std::string(operation), [&] { op->fn(*this, actual); });
    return true;
}

}  // namespace tg
