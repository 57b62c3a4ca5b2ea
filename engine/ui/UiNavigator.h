// UiNavigator: plays a screen's buttons without a pointer. The arrow keys move the focus to the
// nearest button in that direction that the player could click (one under an open dialog or
// another panel is passed over); Return (A) presses the focused button; Escape (B) answers no to
// an open ConfirmDialog, or else presses the first of `backButtons` that can be pressed. The pad
// reaches it through the control set's "MenuUp", "MenuDown", "MenuLeft", "MenuRight",
// "MenuSubmit" and "MenuBack" buttons and "MenuX", "MenuY" axes, where the bindings have them. The `highlight`
// element, a direct child of the canvas, is moved over the focused button.
//
// The focus never stays where the player cannot see it. Once the keys have placed it, a focused
// button that can no longer be clicked (switched off, inactive, not interactable, or covered by a
// panel drawn over it) gives the focus at once, before the frame is drawn, to a button of the top
// layer: the part of the screen drawn after the last panel backdrop (a graphic that catches the
// pointer and covers a button beneath it). A panel that opens (over the focus, or in place of the
// focus's panel) takes the focus on the button it names in `panelFocus`, or else on its first
// button in reading order, and the button the focus left is remembered; when that button is back
// in reach because the panel went, the focus goes back to it. A button switched off alone hands the focus to its nearest neighbour.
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
    // Buttons a panel names to take its focus when it opens, in place of its first button in
    // reading order: the No of a question whose Yes cannot be undone, say.
    std::vector<Ref<Button>> panelFocus;
    std::vector<Ref<Button>> backButtons;
    Ref<UiRect> highlight;
    float highlightMargin = 6.0f;
    // Only while a panel is up (a backdrop over buttons beneath it): a screen of play, where the
    // arrows and the pad move the player and the heads-up buttons are for the pointer, keeps its
    // keys to itself and shows no frame; the focus is dropped when the last panel goes.
    bool panelsOnly = false;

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
    // Gives the focus to the top layer when the focused button can no longer be clicked; true
    // when it moved.
    bool keepFocusReachable();
    // With `panelsOnly` and no panel up: drops the focus; true when the keys are not for it.
    bool idleInPlay();
    // Where the focus goes when it has none to move from: the designer's first button, else the
    // top layer's pick.
    void start();
    // The top layer's button to take the focus, or nullptr when it has none. `wholePanelGone`:
    // the focus went with its panel (covered, or switched off with it), not alone.
    Button* rehomeTarget(bool wholePanelGone);
    // The button of `layer` that takes the focus when its panel opens.
    Button* firstOfLayer(const std::vector<Button*>& layer) const;
    void setFocus(Button* button);

    Ref<Button> focused_;
    // Buttons the focus was taken from, still out of reach, the latest last.
    std::vector<Ref<Button>> left_;
    // The keys have placed the focus, so it is kept on screen from now on.
    bool engaged_ = false;
    Vec2 stick_{0.0f, 0.0f};  // the stick's direction last frame, each axis -1, 0 or 1
    Vec2 lastFocus_{0.0f, 0.0f};
    bool hasLastFocus_ = false;
};

// Whether the player could click `button` where it stands: active, interactable and not covered.
bool reachable(const Button& button);
// The buttons the player could click in the top layer of the screen (see UiNavigator), in
// drawing order; every one the player could click when no layer has one.
std::vector<Button*> topLayerButtons(const Engine& engine);
// Whether a panel is up: a backdrop that catches the pointer covers a button drawn before it.
bool panelUp(const Engine& engine);

}  // namespace tg

TG_ENUM_NAMES(tg::NavDirection, "Up", "Down", "Left", "Right");
