// UiNavigator: plays a screen's buttons without a pointer. The arrow keys move the focus to the
// nearest button in that direction that the player could click (one under an open dialog or
// another panel is passed over); Return (A) presses the focused button; Escape (B) answers no to
// an open ConfirmDialog, or else presses the first of `backButtons` that can be pressed. The pad
// reaches it through the control set's "MenuUp", "MenuDown", "MenuLeft", "MenuRight",
// "MenuSubmit" and "MenuBack" buttons and "MenuX", "MenuY" axes, where the bindings have them. The `highlight`
// element, a direct child of the canvas, is moved over the focused button.
#pragma once

#include <string>
#include <vector>

#include "engine/ui/Button.h"
#include "engine/ui/UiRect.h"

namespace tg {

enum class NavDirection { Up, Down, Left, Right };

class UiNavigator : public Component {
    TG_COMPONENT(UiNavigator)
public:
    // Where the focus goes first, when it can be clicked.
    Ref<Button> firstSelected;
    std::vector<Ref<Button>> backButtons;
    Ref<UiRect> highlight;
    float highlightMargin = 6.0f;

    void onUpdate() override;
    void onLateUpdate() override;

    void move(NavDirection direction);
    // Presses the focused button; false when none can be pressed.
    bool submit();
    // The open dialog's no, or the first back button that can be pressed; false when neither.
    bool back();
    Button* focused() const;
    void focus(Button* button);

    void Submit() { submit(); }
    void Back() { back(); }
    void MoveUp() { move(NavDirection::Up); }
    void MoveDown() { move(NavDirection::Down); }
    void MoveLeft() { move(NavDirection::Left); }
    void MoveRight() { move(NavDirection::Right); }

    std::string dumpText() const override;

private:
    Ref<Button> focused_;
    Vec2 stick_{0.0f, 0.0f};  // the stick's direction last frame, each axis -1, 0 or 1
    Vec2 lastFocus_{0.0f, 0.0f};
    bool hasLastFocus_ = false;
};

// Whether the player could click `button` where it stands: active, interactable and not covered.
bool reachable(const Button& button);

}  // namespace tg

TG_ENUM_NAMES(tg::NavDirection, "Up", "Down", "Left", "Right");
