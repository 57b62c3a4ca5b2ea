// The handle pool behind Object and Ref.
#include "engine/core/Object.h"

namespace tg {

// The table behind Object::resolve. It is made on first use and never freed, so that an object
// destroyed as the program exits still finds it.
struct HandlePool {
    std::vector<Object::Slot> slots;
    std::vector<std::uint32_t> freeSlots;

    static HandlePool& get() {
        static HandlePool* p = new HandlePool;
        return *p;
    }
    // Where resolve reads, after the table has grown (and maybe moved).
    void publish() {
        Object::slots_ = slots.data();
        Object::slotCount_ = static_cast<std::uint32_t>(slots.size());
    }
};

Object::Object() {
    HandlePool& p = HandlePool::get();
    std::uint32_t slot;
    if (!p.freeSlots.empty()) {
        slot = p.freeSlots.back();
        p.freeSlots.pop_back();
    } else {
        slot = static_cast<std::uint32_t>(p.slots.size());
        p.slots.push_back(Slot{nullptr, 0});
        p.publish();
    }
    Slot& s = p.slots[slot];
    std::uint32_t gen = s.generation + 1;
    if (gen == 0) gen = 1;  // skip the "never live" generation on wrap-around
    s.generation = gen;
    s.object = this;
    handle_ = Handle{slot, gen};
}

Object::~Object() { kill(); }

void Object::kill() {
    if (!alive_) return;
    alive_ = false;
    HandlePool& p = HandlePool::get();
    if (handle_.slot < p.slots.size() && p.slots[handle_.slot].generation == handle_.generation) {
        Slot& s = p.slots[handle_.slot];
        s.object = nullptr;
        // Bump now so that handles read as empty at once; the slot is free for reuse.
        s.generation = handle_.generation + 1 == 0 ? 1 : handle_.generation + 1;
        p.freeSlots.push_back(handle_.slot);
    }
}

}  // namespace tg
