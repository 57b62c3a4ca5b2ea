// objectCast<T>: the dynamic_cast that finding components and reading references do many times a
// frame, remembered. Whether a pointer of a given static type reaches a T, and where the T sits,
// depend only on the object's dynamic type, so each (type asked for, dynamic type) pair is cast once
// with dynamic_cast and afterwards answered from a small table: one typeid read and a compare.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <type_traits>
#include <typeinfo>

namespace tg {

namespace typecast_detail {

constexpr std::ptrdiff_t NotA = std::numeric_limits<std::ptrdiff_t>::min();

struct Entry {
    const std::type_info* type = nullptr;
    std::ptrdiff_t offset = NotA;  // from the pointer cast to the T in it, or NotA
};

constexpr std::size_t Slots = 32;  // a power of two

inline std::size_t slotOf(const std::type_info* type) {
    const auto bits = reinterpret_cast<std::uintptr_t>(type);
    return static_cast<std::size_t>((bits >> 4) ^ (bits >> 10)) & (Slots - 1);
}

}  // namespace typecast_detail

// Exactly dynamic_cast<T*>(p) for a polymorphic From.
template <class T, class From>
T* objectCast(From* p) {
    static_assert(std::is_polymorphic_v<From> && !std::is_const_v<From>);
    if constexpr (std::is_base_of_v<T, From>) {
        return static_cast<T*>(p);
    } else {
        using namespace typecast_detail;
        if (!p) return nullptr;
        const std::type_info* type = &typeid(*p);
        // One table per type asked for and per thread; a slot holds the dynamic type last seen there.
        thread_local Entry table[Slots];
        Entry& e = table[slotOf(type)];
        if (e.type != type) {
            T* t = dynamic_cast<T*>(p);
            e.type = type;
            e.offset = t ? reinterpret_cast<char*>(t) - reinterpret_cast<char*>(p) : NotA;
            return t;
        }
        if (e.offset == NotA) return nullptr;
        return reinterpret_cast<T*>(reinterpret_cast<char*>(p) + e.offset);
    }
}

}  // namespace tg
