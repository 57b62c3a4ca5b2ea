// The handle pool behind Object and Ref.
#include "engine/core/Object.h"

namespace tg {
namespace {

struct Pool {
    std::vector<Object*> objects;
    std::vector<std::uint32_t> generations;
    std::vector<std::uint32_t> freeSlots;
};

Pool& pool() {
    static Pool p;
    return p;
}

}  // namespace

Object::Object() {
    Pool& p = pool();
    std::uint32_t slot;
    if (!p.freeSlots.empty()) {
        slot = p.freeSlots.back();
        p.freeSlots.pop_back();
    } else {
        slot = static_cast<std::uint32_t>(p.objects.size());
        p.objects.push_back(nullptr);
        p.generations.push_back(0);
    }
    std::uint32_t gen = p.generations[slot] + 1;
    if (gen == 0) gen = 1;  // skip the "never live" generation on wrap-around
    p.generations[slot] = gen;
    p.objects[slot] = this;
    handle_ = Handle{slot, gen};
}

Object::~Object() { kill(); }

void Object::kill() {
    if (!alive_) return;
    alive_ = false;
    Pool& p = pool();
    if (handle_.slot < p.objects.size() && p.generations[handle_.slot] == handle_.generation) {
        p.objects[handle_.slot] = nullptr;
        // Bump now so that handles read as empty at once; the slot is free for reuse.
        p.generations[handle_.slot] = handle_.generation + 1 == 0 ? 1 : handle_.generation + 1;
        p.freeSlots.push_back(handle_.slot);
    }
}

Object* Object::resolve(Handle h) {
    if (!h) return nullptr;
    Pool& p = pool();
    if (h.slot >= p.objects.size() || p.generations[h.slot] != h.generation) return nullptr;
    return p.objects[h.slot];
}

}  // namespace tg
