// PauseKey: Escape pauses a level in play and, from the pause panel, resumes it. It presses the
// heads-up pause button or the panel's Resume button, so the key does just what a click does and
// only where a click could: not over the briefing, a result panel or a fade.
#pragma once

#include "engine/core/Engine.h"
#include "engine/ui/Button.h"

namespace tg::game {

class PauseKey : public Component {
    TG_COMPONENT(PauseKey)
public:
    Ref<Button> PauseButton;   // the heads-up pause button
    Ref<Button> ResumeButton;  // the pause panel's Resume

    void onUpdate() override;
};

}  // namespace tg::game
