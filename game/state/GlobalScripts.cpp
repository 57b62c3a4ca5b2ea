// The initial values of the static game state, taken at program start.
#include "game/state/GlobalScripts.h"

namespace tg::game {

bool GlobalScripts::ShowMainMenuAdd = false;
std::int32_t GlobalScripts::mainmenu_checkbt = 0;
GlobalScripts::GameState GlobalScripts::gameState = GlobalScripts::GameState::GameReady;
float GlobalScripts::damage_player = 0.0f;
bool GlobalScripts::HeadShot = false;
std::int32_t GlobalScripts::DimndCount = 0;
std::int32_t GlobalScripts::CurrLevelIndex = 0;
bool GlobalScripts::currIndex = false;
bool GlobalScripts::timeOver = false;
bool GlobalScripts::GameStarted = false;

std::int32_t GlobalScript::currentLevel = 1;
std::int32_t GlobalScript::Killed = 0;
bool GlobalScript::Park = false;

}  // namespace tg::game
