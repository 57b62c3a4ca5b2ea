// The preference store as the game's components see it: six static operations over the store
// that the program installs at start-up.
#pragma once

#include "engine/prefs/PrefStore.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace tg {

class Prefs {
public:
    // Serves every later call from `store`, which the caller keeps alive while it is in use.
    // nullptr installs a fresh, empty in-memory store (also what serves before any call), so unit
    // tests of components need no file.
    static void use(PrefStore* store);
    static PrefStore& store();

    static std::int32_t getInt(std::string_view key, std::int32_t def);
    static float getFloat(std::string_view key, float def);
    static std::string getString(std::string_view key, std::string_view def);

    // A write that the disk refuses (disk full, read-only file) is logged as an error, and the
    // new value is still read back for the rest of the run: the game plays on and only the saving
    // is lost.
    static void setInt(std::string_view key, std::int32_t value);
    static void setFloat(std::string_view key, float value);
    static void setString(std::string_view key, std::string_view value);

    // The writes `writes` makes are saved together or not at all (see PrefStore::transaction).
    template <class F>
    static bool transaction(F&& writes) {
        return store().transaction(std::forward<F>(writes));
    }
};

}  // namespace tg
