// The named controls the soldier is played with ("Jump", "C", "0".."3", "R", "F", "Z", "Sprint";
// axes "H", "V" in -1..1 and the look deltas "MX", "MY"), read by name. The player's controller,
// the camera and the bot go through these functions only.
#pragma once

#include <string_view>

namespace tg::game {

bool controlHeld(std::string_view name);
bool controlDown(std::string_view name);  // went down this frame
float controlAxis(std::string_view name);

}  // namespace tg::game
