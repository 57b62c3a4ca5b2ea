// Registers every component of the game with the engine's component registry.
#include "game/GameComponents.h"

#include "engine/data/Schema.h"
#include "game/sandbox/SandboxDrill.h"

namespace tg::game {

void registerGameComponents() {
    auto& r = ComponentRegistry::instance();
    r.add<SandboxDrill>();
    r.add<Beacon>();
}

}  // namespace tg::game
