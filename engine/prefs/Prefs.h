// The preference store as the game's components see it: static operations over the store of the
// running engine. The engine holds it in a PrefsSystem, added where the run is put together:
//     engine.add<PrefsSystem>(std::move(store));   // the engine's own
//     engine.add<PrefsSystem>(*store);              // one the caller keeps alive longer
// An engine given none gets a fresh, empty in-memory store on first use, so unit tests of
// components need no file; adding another PrefsSystem replaces it.
#pragma once

#include "engine/prefs/PrefStore.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace tg {

class PrefsSystem {
public:
    // nullptr: a fresh in-memory store.
    explicit PrefsSystem(std::unique_ptr<PrefStore> store = nullptr);
    explicit PrefsSystem(PrefStore& borrowed) : store_(&borrowed) {}
    PrefStore& store() { return *store_; }

private:
    std::unique_ptr<PrefStore> owned_;
    PrefStore* store_;
};

class Prefs {
public:
    // The running engine's store; without any engine, an in-memory one that belongs to no run.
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
