/*
 * Refills its labels on each enable and counts up to the saved balance without changing it.
 */
#include "game/screens/Pause.h"

#include "game/screens/PanelFigures.h"
#include "game/state/PrefKeys.h"

namespace tg::game {

void Pause::describe(Schema<Pause>& s) {
    describePanel(s);
    s.field("coinsounds", &Pause::coinsounds);
}

void Pause::onEnable() {
    killzombies->text = killsText();
    Time->text = timeText();
    source = getComponent<AudioSource>();
    // The clip is set before countUp, whose steps play this source.
    if (AudioSource* own = source.get()) own->clip = coinsounds;
    countUp(*this, EarningText, source, get(keys::TotalEarning));
}

}  // namespace tg::game
