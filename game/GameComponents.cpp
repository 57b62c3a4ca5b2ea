// Registers every component of the game with the engine's component registry.
namespace tg::game {
void registerGameComponents() {}
}  // namespace tg::game
