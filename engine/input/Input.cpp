// Keys: names, the per-frame sampled state, and the static reads.
#include "engine/input/Input.h"

namespace tg {
namespace {

const char* const KeyNames[] = {
    "None", "Escape", "Return", "Space", "Backspace", "Tab", "Up", "Down", "Left", "Right", "LeftShift",
    "LeftControl", "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R",
    "S", "T", "U", "V", "W", "X", "Y", "Z", "Alpha0", "Alpha1", "Alpha2", "Alpha3", "Alpha4", "Alpha5",
    "Alpha6", "Alpha7", "Alpha8", "Alpha9"};
static_assert(std::size(KeyNames) == static_cast<std::size_t>(KeyCode::Count));

}  // namespace

std::optional<KeyCode> keyFromName(std::string_view name) {
    for (int i = 1; i < static_cast<int>(KeyCode::Count); ++i)
        if (name == KeyNames[i]) return static_cast<KeyCode>(i);
    if (name.size() == 1 && name[0] >= '0' && name[0] <= '9')
        return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (name[0] - '0'));
    if (name == "Back") return KeyCode::Escape;  // the phone's back key arrives as Escape
    return std::nullopt;
}

const char* keyName(KeyCode key) {
    int i = static_cast<int>(key);
    return i >= 0 && i < static_cast<int>(KeyCode::Count) ? KeyNames[i] : "None";
}

bool Input::getKey(KeyCode k) {
    InputSystem* in = InputSystem::current();
    return in && in->held(k);
}
bool Input::getKeyDown(KeyCode k) {
    InputSystem* in = InputSystem::current();
    return in && in->down(k);
}
bool Input::getKeyUp(KeyCode k) {
    InputSystem* in = InputSystem::current();
    return in && in->up(k);
}

InputSystem::InputSystem(Engine& engine) : engine_(engine) {}

InputSystem::~InputSystem() = default;

InputSystem* InputSystem::current() {
    Engine* e = Engine::current();
    return e ? e->get<InputSystem>() : nullptr;
}

void InputSystem::queueKey(KeyCode key, bool down) { queued_.emplace_back(key, down); }

void InputSystem::run(Phase) {
    for (auto& d : down_) d = false;
    for (auto& u : up_) u = false;
    for (auto [key, isDown] : queued_) {
        int i = static_cast<int>(key);
        if (isDown && !held_[i]) down_[i] = true;
        if (!isDown && held_[i]) up_[i] = true;
        held_[i] = isDown;
    }
    queued_.clear();
}

}  // namespace tg
