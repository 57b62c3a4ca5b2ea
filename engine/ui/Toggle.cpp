// Toggles and their groups.
#include "engine/ui/Toggle.h"

#include "engine/core/Engine.h"

namespace tg {

// Switching goes through setIsOn, which updates the checkmark, turns off the rest of the group and
// then runs the bindings. Membership lives in the toggle's `group` reference alone, so a group
// finds its toggles by walking the engine's objects. Flip respects the group's allowSwitchOff,
// while TurnOff and setIsOn do not look at it.
void Toggle::describe(Schema<Toggle>& s) {
    s.field("isOn", &Toggle::isOn);
    s.field("checkmark", &Toggle::checkmark);
    s.field("group", &Toggle::group);
    s.field("onTurnOn", &Toggle::onTurnOn);
    s.field("onTurnOff", &Toggle::onTurnOff);
    s.operation("Flip", &Toggle::Flip);
    s.operation("TurnOn", &Toggle::TurnOn);
    s.operation("TurnOff", &Toggle::TurnOff);
    s.validate(&Toggle::validate);
}

void Toggle::validate(std::vector<std::string>& faults) const {
    validateBindings(onTurnOn, "onTurnOn", faults);
    validateBindings(onTurnOff, "onTurnOff", faults);
}

void Toggle::showCheckmark() {
    if (GameObject* c = checkmark.get()) c->setActive(isOn);
}

void Toggle::setIsOn(bool on, bool notify) {
    if (on == isOn) return;
    isOn = on;
    showCheckmark();
    // The others go off first, so their onTurnOff bindings run before this toggle's onTurnOn.
    // Turning one off does not come back here, since this branch is for turning on.
    if (on)
        if (ToggleGroup* g = group.get()) g->turnOthersOff(*this);
    if (notify) {
        // A binding may change the lists; the change calls what was bound.
        const std::vector<ButtonBinding> bindings = on ? onTurnOn : onTurnOff;
        callBindings(bindings, gameObject().path());
    }
}

void Toggle::Flip() {
    if (isOn)
        if (ToggleGroup* g = group.get(); g && !g->allowSwitchOff) return;
    setIsOn(!isOn);
}

void ToggleGroup::describe(Schema<ToggleGroup>& s) { s.field("allowSwitchOff", &ToggleGroup::allowSwitchOff); }

std::vector<Toggle*> ToggleGroup::toggles() const {
    std::vector<Toggle*> out;
    engine().forEachObject([&](GameObject& o) {
        for (Toggle* t : o.getComponents<Toggle>())
            if (t->group.get() == this) out.push_back(t);
    });
    return out;
}

void ToggleGroup::turnOthersOff(Toggle& keep) {
    for (Toggle* t : toggles())
        if (t != &keep) t->setIsOn(false);
}

Toggle* ToggleGroup::active() const {
    // Should several be on, the first in the walk's order is the answer.
    for (Toggle* t : toggles())
        if (t->isOn) return t;
    return nullptr;
}

}  // namespace tg
