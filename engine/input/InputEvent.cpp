// The names of keys, mouse buttons and a pad's buttons and axes, as bindings and scripts write them.
#include "engine/input/InputEvent.h"

#include <iterator>

namespace tg {
namespace {

// Maps keys, mouse buttons and pad parts to their names and back. Each table is indexed by its
// enum's value, so a name's position is its meaning: reading a name searches the table for the
// index, and writing one looks the index up. Keys also accept a few short forms that are never
// written back.
const char* const KeyNames[] = {
    "None", "Escape", "Return", "Space", "Backspace", "Tab", "Up", "Down", "Left", "Right", "LeftShift",
    "LeftControl", "LeftAlt", "RightShift", "RightControl", "RightAlt", "A", "B", "C", "D", "E", "F", "G", "H",
    "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z", "Alpha0", "Alpha1",
    "Alpha2", "Alpha3", "Alpha4", "Alpha5", "Alpha6", "Alpha7", "Alpha8", "Alpha9"};
// Catches a missing or extra name at compile time, but not two names swapped: a new key must go at
// the same place in both lists.
static_assert(std::size(KeyNames) == static_cast<std::size_t>(KeyCode::Count));

const char* const MouseButtonNames[] = {"Left", "Right", "Middle"};
static_assert(std::size(MouseButtonNames) == static_cast<std::size_t>(MouseButton::Count));

const char* const PadButtonNames[] = {"A",          "B",           "X",           "Y",
                                      "Back",       "Guide",       "Start",       "LeftStick",
                                      "RightStick", "LeftShoulder", "RightShoulder", "DPadUp",
                                      "DPadDown",   "DPadLeft",    "DPadRight"};
static_assert(std::size(PadButtonNames) == static_cast<std::size_t>(PadButton::Count));

const char* const PadAxisNames[] = {"LeftX", "LeftY", "RightX", "RightY", "LeftTrigger", "RightTrigger"};
static_assert(std::size(PadAxisNames) == static_cast<std::size_t>(PadAxis::Count));

// An exact, case-sensitive match; the index found becomes the enum value. Entries before first
// cannot be matched.
template <class E, std::size_t N>
std::optional<E> byName(const char* const (&names)[N], std::string_view name, std::size_t first = 0) {
    for (std::size_t i = first; i < N; ++i)
        if (name == names[i]) return static_cast<E>(i);
    return std::nullopt;
}

}  // namespace

std::optional<KeyCode> keyFromName(std::string_view name) {
    // Starts at 1 so that "None" is not a key anyone can bind.
    if (auto k = byName<KeyCode>(KeyNames, name, 1)) return k;
    // Relies on Alpha0 to Alpha9 being consecutive: "7" gives Alpha0 + 7, which is Alpha7.
    if (name.size() == 1 && name[0] >= '0' && name[0] <= '9')
        return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (name[0] - '0'));
    if (name == "Back") return KeyCode::Escape;  // the phone's back key arrives as Escape
    return std::nullopt;
}

const char* keyName(KeyCode key) {
    int i = static_cast<int>(key);
    // Out of range values, Count among them, read as "None".
    return i >= 0 && i < static_cast<int>(KeyCode::Count) ? KeyNames[i] : "None";
}

std::optional<MouseButton> mouseButtonFromName(std::string_view name) {
    return byName<MouseButton>(MouseButtonNames, name);
}

std::optional<PadButton> padButtonFromName(std::string_view name) { return byName<PadButton>(PadButtonNames, name); }

std::optional<PadAxis> padAxisFromName(std::string_view name) { return byName<PadAxis>(PadAxisNames, name); }

// These three index without a range check, so pass a real enumerator, never Count.
const char* mouseButtonName(MouseButton b) { return MouseButtonNames[static_cast<int>(b)]; }
const char* padButtonName(PadButton b) { return PadButtonNames[static_cast<int>(b)]; }
const char* padAxisName(PadAxis a) { return PadAxisNames[static_cast<int>(a)]; }

}  // namespace tg
