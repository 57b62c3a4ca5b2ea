// BriefingKey: Return (or the pad's menu button) over the briefing presses its Skip button, so a
// player at the keyboard or with a pad can start the fight without reaching for the mouse. It
// presses the button only where a click could, so the key does nothing in play or under a panel.
#pragma once

#include "engine/core/Engine.h"
#include "engine/ui/Button.h"

namespace tg::game {

class BriefingKey : public Component {
    TG_COMPONENT(BriefingKey)
public:
    Ref<Button> SkipButton;

    void onUpdate() override;
};

}  // namespace tg::game
