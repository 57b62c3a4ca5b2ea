// The static facade over the running engine's preference store.
#include "engine/prefs/Prefs.h"

#include "engine/core/Engine.h"

namespace tg {

PrefsSystem::PrefsSystem(std::unique_ptr<PrefStore> store)
    : owned_(store ? std::move(store) : PrefStore::inMemory()), store_(owned_.get()) {}

PrefStore& Prefs::store() {
    if (Engine* e = Engine::current()) {
        if (PrefsSystem* p = e->get<PrefsSystem>()) return p->store();
        return e->add<PrefsSystem>().store();
    }
    static PrefsSystem loose;
    return loose.store();
}

std::int32_t Prefs::getInt(std::string_view key, std::int32_t def) { return store().getInt(key, def); }
float Prefs::getFloat(std::string_view key, float def) { return store().getFloat(key, def); }
std::string Prefs::getString(std::string_view key, std::string_view def) { return store().getString(key, def); }

// The store logs a refused write itself; the game has nothing to do about it.
void Prefs::setInt(std::string_view key, std::int32_t value) { store().setInt(key, value); }
void Prefs::setFloat(std::string_view key, float value) { store().setFloat(key, value); }
void Prefs::setString(std::string_view key, std::string_view value) { store().setString(key, value); }

}  // namespace tg
