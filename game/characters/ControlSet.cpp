// Reads the named controls from the keyboard through the engine's keys, until the engine's own
// control set takes over.
#include "game/characters/ControlSet.h"

#include "engine/input/Input.h"

namespace tg::game {

namespace {

KeyCode keyOf(std::string_view name) {
    if (name == "Jump") return KeyCode::Space;
    if (name == "C") return KeyCode::C;
    if (name == "0") return KeyCode::Alpha1;
    if (name == "1") return KeyCode::Alpha2;
    if (name == "2") return KeyCode::Alpha3;
    if (name == "3") return KeyCode::Alpha4;
    if (name == "R") return KeyCode::R;
    if (name == "F") return KeyCode::F;
    if (name == "Z") return KeyCode::Z;
    if (name == "Sprint") return KeyCode::LeftShift;
    return KeyCode::None;
}

}  // namespace

bool controlHeld(std::string_view name) {
    KeyCode k = keyOf(name);
    return k != KeyCode::None && Input::getKey(k);
}

bool controlDown(std::string_view name) {
    KeyCode k = keyOf(name);
    return k != KeyCode::None && Input::getKeyDown(k);
}

float controlAxis(std::string_view name) {
    auto pair = [](KeyCode neg, KeyCode pos) {
        return (Input::getKey(pos) ? 1.0f : 0.0f) - (Input::getKey(neg) ? 1.0f : 0.0f);
    };
    if (name == "H") return pair(KeyCode::A, KeyCode::D);
    if (name == "V") return pair(KeyCode::S, KeyCode::W);
    return 0.0f;
}

}  // namespace tg::game
