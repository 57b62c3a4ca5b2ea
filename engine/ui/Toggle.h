// Toggle: an on/off switch. Its button's click calls Flip (bind the button on the same object to
// {"component": "Toggle", "operation": "Flip"}); the checkmark object shows while it is on, and
// its bindings run when it turns on or off. Toggles of one ToggleGroup are radio buttons: turning
// one on turns the others off, and, unless the group allows it, the one that is on cannot be
// switched off by a click.
//
//   {"type": "Toggle", "isOn": true, "checkmark": {"ref": "Sound/Check"},
//    "onTurnOn": [{"target": {"ref": "Settings"}, "component": "GameSettingsManager",
//                  "operation": "Sound_On_OFF", "argument": 0}], "onTurnOff": [...]}
#pragma once

#include <string>
#include <vector>

#include "engine/ui/Button.h"

namespace tg {

class ToggleGroup;

class Toggle : public Component {
    TG_COMPONENT(Toggle)
public:
    bool isOn = false;
    Ref<GameObject> checkmark;
    Ref<ToggleGroup> group;
    std::vector<ButtonBinding> onTurnOn;
    std::vector<ButtonBinding> onTurnOff;

    void onEnable() override { showCheckmark(); }
    void onStart() override { showCheckmark(); }
    // Changes the state; with `notify`, the bindings of the new state run. Setting the state it
    // already has does nothing.
    void setIsOn(bool on, bool notify = true);
    void Flip();
    void TurnOn() { setIsOn(true); }
    void TurnOff() { setIsOn(false); }

    std::string dumpText() const override { return isOn ? "on" : "off"; }
    void validate(std::vector<std::string>& faults) const;

private:
    void showCheckmark();
};

class ToggleGroup : public Component {
    TG_COMPONENT(ToggleGroup)
public:
    bool allowSwitchOff = false;

    // Turns off (notifying) every toggle of this group but `keep`.
    void turnOthersOff(Toggle& keep);
    // The group's toggle that is on, or nullptr.
    Toggle* active() const;
    std::vector<Toggle*> toggles() const;
};

}  // namespace tg
