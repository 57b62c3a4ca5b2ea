// objectCast<T>: the dynamic_cast that finding components and reading references do many times a
// frame, remembered. Whether a pointer of a given static type reaches a T, and where the T sits,
// depend only on the object's dynamic type, so each (type asked for, dynamic type) pair is cast once
// with dynamic_cast and afterwards answered from a table: one typeid read and a compare or two.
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

// Room for every dynamic type a program of ours has, with slack: entries are never replaced, so
// two types asked in turn cannot keep pushing each other out.
constexpr unsigned SlotBits = 7;
constexpr std::size_t Slots = std::size_t{1} << SlotBits;

inline std::size_t slotOf(const std::type_info* type) {
    // Fibonacci hashing: type descriptions lie close together, their top bits after this do not.
    const auto bits = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(type));
    return static_cast<std::size_t>((bits * 0x9E3779B97F4A7C15ull) >> (64 - SlotBits));
}

}  // namespace typecast_detail

namespace typecast_detail {

// One table per type asked for (and per From) and per thread, open addressed.
template <class T, class From>
Entry* tableOf() {
    thread_local Entry table[Slots];
    return table;
}

// The probe past the first slot, and the first cast of a type: kept out of line, so that the
// common answer (found in its first slot) is a few instructions where it is asked for.
template <class T, class From>
[[gnu::noinline]] T* castSlowly(From* p, const std::type_info* type) {
    Entry* table = tableOf<T, From>();
    std::size_t i = slotOf(type);
    for (std::size_t probes = 0; probes < Slots; ++probes, i = (i + 1) & (Slots - 1)) {
        Entry& e = table[i];
        if (e.type == type) return e.offset == NotA ? nullptr : reinterpret_cast<T*>(reinterpret_cast<char*>(p) + e.offset);
        if (!e.type) {
            T* t = dynamic_cast<T*>(p);
            e.type = type;
            e.offset = t ? reinterpret_cast<char*>(t) - reinterpret_cast<char*>(p) : NotA;
            return t;
        }
    }
    return dynamic_cast<T*>(p);  // the table is full
}

}  // namespace typecast_detail

// Exactly dynamic_cast<T*>(p) for a polymorphic From.
template <class T, class From>
inline T* objectCast(From* p) {
    static_assert(std::is_polymorphic_v<From> && !std::is_const_v<From>);
    if constexpr (std::is_base_of_v<T, From>) {
        return static_cast<T*>(p);
    } else {
        using namespace typecast_detail;
        if (!p) return nullptr;
        const std::type_info* type = &typeid(*p);
        const Entry& e = tableOf<T, From>()[slotOf(type)];
        if (e.type == type) return e.offset == NotA ? nullptr : reinterpret_cast<T*>(reinterpret_cast<char*>(p) + e.offset);
        return castSlowly<T>(p, type);
    }
}

}  // namespace tg
