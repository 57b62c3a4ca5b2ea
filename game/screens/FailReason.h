// FailReason: the line under the failed panel's title that says why the level was lost, since
// the panel alone reads the same whether the soldier fell, a passer-by was killed or the clock
// ran out. It writes its own object's text each time the panel opens: "A civilian was killed"
// when one of the town's people lies dead (that fails a level at once), else "Time ran out" when
// the countdown decided it, else "You were killed" when `Soldier` is down.
#pragma once

#include "engine/core/Engine.h"
#include "game/characters/CharacterMotor.h"

namespace tg::game {

class FailReason : public Component {
    TG_COMPONENT(FailReason)
public:
    Ref<CharacterMotor> Soldier;

    void onEnable() override;

    // The words for the level as it stands, or "" when nothing has lost it.
    std::string reason() const;
};

}  // namespace tg::game
