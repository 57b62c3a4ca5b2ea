// Pressing buttons, their look, and the checks of their bindings.
#include "engine/ui/Button.h"

#include <cmath>
#include <limits>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace tg {

// Reads only the member that `kind` names; the others may hold their defaults.
OpArg ButtonArgument::value() const {
    switch (kind) {
        case OpArgKind::None: return {};
        case OpArgKind::Int: return number;
        // read() does not produce this kind: a whole number stays Int, even when the operation it
        // is bound to takes a Float.
        case OpArgKind::Float: return static_cast<float>(number);
        case OpArgKind::String: return text;
        case OpArgKind::Object: return object;
    }
    return {};
}

// Clears `out` first, so nothing of an earlier argument stays beside the new one. A null leaves
// the kind at None.
bool FieldTraits<ButtonArgument>::read(ButtonArgument& out, const Value& v, ReadContext& ctx) {
    out = {};
    if (v.isNull()) return true;
    if (v.isNumber()) {
        double d = v.asNumber();
        // The range is tested before the cast because converting a double that does not fit an int
        // is undefined. 3.0 is taken as 3, while 2.5 and 3000000000 are refused; NaN fails the
        // first test, since it equals nothing.
        if (d != std::floor(d) || d < std::numeric_limits<int>::min() || d > std::numeric_limits<int>::max()) {
            ctx.fail("a button's argument is a whole number, a string or a reference, found " + v.toJson());
            return false;
        }
        out.kind = OpArgKind::Int;
        out.number = static_cast<int>(d);
        return true;
    }
    if (v.isString()) {
        out.kind = OpArgKind::String;
        out.text = v.asString();
        return true;
    }
    if (v.isObject()) {
        out.kind = OpArgKind::Object;
        return readRefValue(out.object, v, ctx, bindGameObjectRef);
    }
    ctx.fail(std::string("a button's argument is a whole number, a string or a reference, found ") + v.kindName());
    return false;
}

void ButtonBinding::describe(RecordSchema<ButtonBinding>& s) {
    s.field("target", &ButtonBinding::target);
    s.field("component", &ButtonBinding::component);
    s.field("operation", &ButtonBinding::operation);
    s.field("argument", &ButtonBinding::argument);
}

void Button::describe(Schema<Button>& s) {
    s.field("interactable", &Button::interactable);
    s.field("targetGraphic", &Button::targetGraphic);
    s.field("normalColor", &Button::normalColor);
    s.field("pressedColor", &Button::pressedColor);
    s.field("disabledColor", &Button::disabledColor);
    s.field("onClick", &Button::onClick);
    s.validate(&Button::validate);
}

bool callBindings(const std::vector<ButtonBinding>& bindings, const std::string& path) {
    bool allCalled = true;
    for (const ButtonBinding& b : bindings) {
        // Looked up when the binding's turn comes, so it reflects what the earlier bindings of the
        // list have done to the scene.
        GameObject* target = b.target.get();
        if (!target) {
            Log::error("ui: " + path + ": the target of " + b.name() + " is gone");
            allCalled = false;
            continue;
        }
        Component* c = target->getComponent(b.component);
        if (!c) {
            Log::error("ui: " + path + ": " + target->path() + " has no " + b.component + " for " + b.name());
            allCalled = false;
            continue;
        }
        // The call stands to the left of && so that it is made even after an earlier failure; with
        // the operands swapped, a false allCalled would skip it.
        allCalled = c->call(b.operation, b.argument.value()) && allCalled;
    }
    return allCalled;
}

bool Button::press() {
    if (!canPress()) return false;
    // A binding may change this list (or destroy the button); the press calls what was bound.
    const std::vector<ButtonBinding> bindings = onClick;
    return callBindings(bindings, gameObject().path());
}

bool Button::boundTo(std::string_view component, std::string_view operation) const {
    for (const ButtonBinding& b : onClick)
        if (b.component == component && b.operation == operation) return true;
    return false;
}

// Tints at once rather than waiting for the next late update.
void Button::setPressed(bool on) {
    pressed_ = on;
    applyTint();
}

// Drops the hold, so that onEnable() does not bring the button back in its pressed look.
void Button::onDisable() { pressed_ = false; }

Graphic* Button::graphic() const {
    if (targetGraphic) return targetGraphic.get();
    return getComponent<Graphic>();
}

void Button::applyTint() {
    Graphic* g = graphic();
    if (!g) return;
    // Pressed is tested first: a button that stops being interactable while held keeps
    // pressedColor until pressed_ is cleared.
    g->setTint(pressed_ ? pressedColor : interactable ? normalColor : disabledColor);
}

// Adds at most one fault for each binding, because each check needs the one before it to have
// passed. The index in the label tells apart bindings that call the same operation.
void validateBindings(const std::vector<ButtonBinding>& bindings, const char* list, std::vector<std::string>& faults) {
    for (std::size_t i = 0; i < bindings.size(); ++i) {
        const ButtonBinding& b = bindings[i];
        std::string label = std::string(list) + "[" + std::to_string(i) + "] " + b.name() + ": ";
        GameObject* target = b.target.get();
        if (!target) {
            faults.push_back(label + "no target object");
            continue;
        }
        const ComponentType* type = ComponentRegistry::instance().find(b.component);
        if (!type) {
            faults.push_back(label + "unknown component \"" + b.component + "\"");
            continue;
        }
        if (!target->getComponent(b.component)) {
            faults.push_back(label + target->path() + " has no " + b.component);
            continue;
        }
        const OperationInfo* op = type->operation(b.operation);
        if (!op) {
            faults.push_back(label + b.component + " has no operation " + b.operation);
            continue;
        }
        OpArgKind given = b.argument.kind;
        // The kinds must match, except that a whole number also suits an operation taking a Float:
        // 3 fits both Int and Float, "3" fits neither.
        bool fits = given == op->arg || (given == OpArgKind::Int && op->arg == OpArgKind::Float);
        if (!fits)
            faults.push_back(label + "takes " + std::string(opArgKindName(op->arg)) + ", the binding gives " +
                             opArgKindName(given));
    }
}

void Button::validate(std::vector<std::string>& faults) const { validateBindings(onClick, "onClick", faults); }

}  // namespace tg
