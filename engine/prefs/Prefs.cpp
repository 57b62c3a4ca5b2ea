// The static facade over the current preference store.
#include "engine/prefs/Prefs.h"

#include <memory>

namespace tg {
namespace {

struct Current {
    std::unique_ptr<PrefStore> memory = PrefStore::inMemory();
    PrefStore* store = memory.get();
};

Current& current() {
    static Current c;
    return c;
}

}  // namespace

void Prefs::use(PrefStore* store) {
    Current& c = current();
    if (store) {
        c.store = store;
    } else {
        c.memory = PrefStore::inMemory();
        c.store = c.memory.get();
    }
}

PrefStore& Prefs::store() { return *current().store; }

std::int32_t Prefs::getInt(std::string_view key, std::int32_t def) { return store().getInt(key, def); }
float Prefs::getFloat(std::string_view key, float def) { return store().getFloat(key, def); }
std::string Prefs::getString(std::string_view key, std::string_view def) { return store().getString(key, def); }

// The store logs a refused write itself; the game has nothing to do about it.
void Prefs::setInt(std::string_view key, std::int32_t value) { store().setInt(key, value); }
void Prefs::setFloat(std::string_view key, float value) { store().setFloat(key, value); }
void Prefs::setString(std::string_view key, std::string_view value) { store().setString(key, value); }

}  // namespace tg
