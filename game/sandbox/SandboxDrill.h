// SandboxDrill: the sandbox scene's one behaviour, a short drill that a person can follow in the
// log. It reads the saved level and balance (never writes them), then "clears" its targets one
// by one on a timed routine, counting kills the way a mission does, and ends the run when the
// last one is down.
#pragma once

#include <vector>

#include "engine/core/Engine.h"

namespace tg::game {

class SandboxDrill : public Component {
    TG_COMPONENT(SandboxDrill)
public:
    std::vector<Ref<GameObject>> Targets;  // the objects to clear, in order
    float Interval = 1.0f;                 // game seconds between two targets
    bool QuitWhenClear = true;

    void onStart() override;
    Routine Sweep();
    void AllClear();

private:
    int remaining_ = 0;
};

}  // namespace tg::game
