// Controls: the on-screen control set as game code reads it, by name: buttons "Jump", "C", "0" to
// "3", "R", "F", "Z", "Sprint"; axes "H" and "V" (a stick, -1 to 1) and "MX", "MY" (the look pad's
// movement this frame). The keyboard, the mouse and a pad feed the same names through the
// bindings of content/input.json (WASD for H and V, the mouse for MX and MY, its left button for
// "F"...), and a scenario script through `control NAME down|up` and `axis NAME VALUE`.
//
// Everything reads as idle when no input system runs; a name the bindings do not know reads as
// idle too, with one error record.
#pragma once

#include <string_view>

namespace tg {

class Controls {
public:
    static bool button(std::string_view name);      // held
    static bool buttonDown(std::string_view name);  // went down this frame
    static bool buttonUp(std::string_view name);    // went up this frame
    static float axis(std::string_view name);
};

}  // namespace tg
