#include "game/characters/HudControls.h"

#include "engine/core/Time.h"
#include "engine/input/Cursor.h"
#include "game/screens/UIManager.h"

namespace tg::game {

void HudControls::describe(Schema<HudControls>& s) { s.field("TouchControls", &HudControls::TouchControls); }

void HudControls::onStart() {
    if (!TouchControls) return;
    OnScreenControls& c = *TouchControls;
    color_ = c.color;
    pressed_ = c.pressedColor;
    label_ = c.labelColor;
    // Present, so that a finger can find it, but clear until one does.
    c.color = c.pressedColor = c.labelColor = Color{0.0f, 0.0f, 0.0f, 0.0f};
    c.layOut();
}

void HudControls::onUpdate() {
    UIManager* ui = UIManager::instance.get();
    auto on = [](const Ref<GameObject>& o) { return o && o->activeInHierarchy(); };
    const bool play = ui && on(ui->PauseButton) && !on(ui->pauseMenu) && !on(ui->gameComplete) &&
                      !on(ui->gameFailed) && !on(ui->Tutorial) && Time::timeScale() > 0.5f;
    if (play != playing_ || first_) setPlaying(play);
    first_ = false;

    if (shown_ || !TouchControls) return;
    // With the cursor locked the mouse reaches no part of the interface: whatever works the
    // controls now is a finger.
    OnScreenControls& c = *TouchControls;
    bool worked = c.stick() != Vec2(0.0f);
    for (const OnScreenButton& b : c.buttons) worked = worked || c.buttonHeld(b.name);
    for (const std::string& a : {c.lookHorizontalAxis, c.lookVerticalAxis}) {
        auto v = c.axis(a);
        worked = worked || (v && *v != 0.0f);
    }
    if (worked && (Cursor::locked() || !playing_)) {
        shown_ = true;
        c.color = color_;
        c.pressedColor = pressed_;
        c.labelColor = label_;
        c.layOut();
    }
}

void HudControls::onDisable() {
    if (playing_) setPlaying(false);
}

void HudControls::setPlaying(bool on) {
    playing_ = on;
    Cursor::setVisible(!on);
    Cursor::setLocked(on);
}

}  // namespace tg::game
