// StepCaption: the word beside the heads-up count of the step in play, so that "1 / 1" reads as a
// place to secure, a hostage to rescue or a cache to destroy rather than as an enemy left: "Enemies"
// for a kill step, else "Secure", "Rescue" or "Destroy". It writes its own object's text.
#pragma once

#include "engine/core/Engine.h"
#include "engine/ui/Text.h"

namespace tg::game {

class StepCaption : public Component {
    TG_COMPONENT(StepCaption)
public:
    void onLateUpdate() override;
};

}  // namespace tg::game
