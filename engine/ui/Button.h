// Button: an element the player presses. Pressing calls its click bindings in order; each names
// a target object, a component type on it, one of that type's operations and the argument to
// pass (none, a whole number, a string or an object):
//
//   {"type": "Button", "onClick": [
//       {"target": {"ref": "Managers"}, "component": "UIManager", "operation": "pauseFunction"},
//       {"target": {"ref": "Managers"}, "component": "LevelSelection", "operation": "LoadLevel",
//        "argument": 3}]}
//
// An argument is written as it is: 3, "Main Menu", {"ref": "Panel/Title"}, or left out for none.
// A binding whose component, operation or argument does not fit is refused when the scene is
// checked. A button that is not interactable (or not active and enabled) cannot be pressed, and
// is drawn tinted with disabledColor; while the pointer holds it down it is tinted with
// pressedColor.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/ui/Graphic.h"

namespace tg {

struct ButtonArgument {
    OpArgKind kind = OpArgKind::None;
    int number = 0;
    std::string text;
    Ref<GameObject> object;

    OpArg value() const;
};

// Read from a bare value: null for none, a whole number, a string or a reference.
template <>
struct FieldTraits<ButtonArgument> {
    static bool read(ButtonArgument& out, const Value& v, ReadContext& ctx);
    static void visitRefs(ButtonArgument& a, RefVisitor& vis) { vis.visit(a.object); }
};

struct ButtonBinding {
    Ref<GameObject> target;
    std::string component;
    std::string operation;
    ButtonArgument argument;

    std::string name() const { return component + "." + operation; }
    static void describe(RecordSchema<ButtonBinding>& s);
};

// Calls each binding in order (each one that cannot be called is an error record naming `path`);
// false when any could not be called. Toggles and dialogs call their bindings through it too.
bool callBindings(const std::vector<ButtonBinding>& bindings, const std::string& path);
// The scene checks of a list of bindings, named `list` in the faults.
void validateBindings(const std::vector<ButtonBinding>& bindings, const char* list, std::vector<std::string>& faults);

class Button : public Component {
    TG_COMPONENT(Button)
public:
    bool interactable = true;
    // The graphic tinted; when unset, the first graphic on the button's own object.
    Ref<Graphic> targetGraphic;
    Color normalColor = Color::white();
    Color pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    std::vector<ButtonBinding> onClick;

    // Calls every binding, in order. False when the button cannot be pressed (nothing is called)
    // or when a binding could not be called (each such binding is an error record).
    bool press();
    bool canPress() const { return interactable && isActiveAndEnabled(); }
    bool boundTo(std::string_view component, std::string_view operation) const;

    // Held down by the pointer: the pressed look.
    bool pressed() const { return pressed_; }
    void setPressed(bool on);

    Graphic* graphic() const;
    void onEnable() override { applyTint(); }
    void onLateUpdate() override { applyTint(); }
    void onDisable() override;

    void validate(std::vector<std::string>& faults) const;

private:
    void applyTint();
    bool pressed_ = false;
};

}  // namespace tg
