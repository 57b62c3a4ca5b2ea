// The named controls, read from the engine's control set.
#include "game/characters/ControlSet.h"

#include "engine/input/Controls.h"

namespace tg::game {

bool controlHeld(std::string_view name) { return Controls::button(name); }
bool controlDown(std::string_view name) { return Controls::buttonDown(name); }
float controlAxis(std::string_view name) { return Controls::axis(name); }

}  // namespace tg::game
