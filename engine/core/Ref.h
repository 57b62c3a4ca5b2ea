// Ref<T>: a weak reference to a game object or a component. It reads as empty once its target is
// destroyed; using an empty one throws MissingReference, which the engine logs as an error.
#pragma once

#include <string>
#include <type_traits>
#include <typeinfo>

#include "engine/core/Object.h"
#include "engine/core/TypeCast.h"

namespace tg {

std::string describeRefType(const std::type_info& type);
[[noreturn]] void throwMissingReference(const std::type_info& type);

class RefBase {
public:
    Handle handle() const { return handle_; }
    void setHandle(Handle h) { handle_ = h; }
    Object* object() const { return Object::resolve(handle_); }
    void reset() { handle_ = {}; }

protected:
    Handle handle_;
};

template <class T>
class Ref : public RefBase {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) {
        if (target) handle_ = target->handle();
    }
    Ref(T& target) { handle_ = target.handle(); }
    template <class U>
        requires std::is_base_of_v<T, U> && (!std::is_same_v<T, U>)
    Ref(const Ref<U>& other) {
        handle_ = other.handle();
    }

    // The target, or nullptr when it is unset or gone.
    T* get() const {
        Object* o = Object::resolve(handle_);
        if constexpr (std::is_same_v<T, Object>) {
            return o;
        } else {
            return objectCast<T>(o);
        }
    }
    explicit operator bool() const { return get() != nullptr; }
    // Throws MissingReference when empty: never undefined behaviour.
    T* operator->() const {
        T* t = get();
        if (!t) throwMissingReference(typeid(T));
        return t;
    }
    T& operator*() const { return *operator->(); }

    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* p) const { return get() == p; }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }
};

}  // namespace tg
