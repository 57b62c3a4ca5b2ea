// Registers every component of the game with the engine's component registry, so that scene
// files can name them.
#pragma once

namespace tg::game {
void registerGameComponents();
}
