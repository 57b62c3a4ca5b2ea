// Object: the base of everything a reference can point at (game objects and components), and the
// handle pool that lets references notice when their target is gone.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace tg {

// A slot and a generation: the generation of a slot grows whenever its object dies, so an old
// handle never reaches a newer object that happens to reuse the slot.
struct Handle {
    std::uint32_t slot = 0;
    std::uint32_t generation = 0;  // 0 never names a live object
    bool operator==(const Handle&) const = default;
    explicit operator bool() const { return generation != 0; }
};

class Object {
public:
    Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object();

    Handle handle() const { return handle_; }
    // False from the moment the object is destroyed, even while its memory is still held
    // until the end of the frame.
    bool alive() const { return alive_; }

    // Looks a handle up: the live object, or nullptr. References do this at every use, many
    // times a frame, so it is one bounds check and one compare, inline.
    static Object* resolve(Handle h) {
        if (h.slot >= slotCount_) return nullptr;
        const Slot& s = slots_[h.slot];
        // A slot's generation is never 0, so the empty handle reads as nothing here too.
        return s.generation == h.generation ? s.object : nullptr;
    }

protected:
    // Makes every handle to this object read as empty from now on.
    void kill();

private:
    // The handle pool's table (kept in Object.cpp), read where resolve is inlined: the object
    // in each slot and the slot's generation, side by side so a look-up reads one cache line.
    struct Slot {
        Object* object;
        std::uint32_t generation;
    };
    static inline const Slot* slots_ = nullptr;
    static inline std::uint32_t slotCount_ = 0;
    friend struct HandlePool;

    Handle handle_;
    bool alive_ = true;
};

// Thrown when code uses an empty reference; the engine catches it at the callback that ran the
// code, logs it as an error naming the component and goes on with the next callback.
class MissingReference : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace tg
