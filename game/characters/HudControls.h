// HudControls: the play-time side of the heads-up controls. While the level is being played (the
// heads-up display shown, no panel open, the clock running) the system cursor is hidden and
// locked, so the mouse turns the view; over the briefing and every panel it is shown and free.
// The on-screen control set lies over the display from the start but shows itself only once a
// finger has worked it: a mouse player never sees it, a touch player sees it at the first touch.
#pragma once

#include "engine/core/Color.h"
#include "engine/core/Engine.h"
#include "engine/ui/OnScreenControls.h"

namespace tg::game {

class HudControls : public Component {
    TG_COMPONENT(HudControls)
public:
    Ref<OnScreenControls> TouchControls;

    void onStart() override;
    void onUpdate() override;
    void onDisable() override;

    bool touchShown() const { return shown_; }
    bool playing() const { return playing_; }

private:
    void setPlaying(bool on);

    bool shown_ = false;
    bool playing_ = false;
    bool first_ = true;
    Color color_, pressed_, label_;
};

}  // namespace tg::game
