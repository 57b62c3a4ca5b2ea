#include "game/screens/Complete.h"

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/prefs/Prefs.h"
#include "game/screens/PanelFigures.h"
#include "game/screens/UIManager.h"
#include "game/state/PrefKeys.h"

namespace tg::game {

void Complete::describe(Schema<Complete>& s) {
    describePanel(s);
    s.field("completesound", &Complete::completesound);
    s.field("coinsounds", &Complete::coinsounds);
}

void Complete::onEnable() {
    Earning = Random::range(400, 450);
    killzombies->text = killsText();
    Time->text = timeText();

    // The tick's source comes first so that the count-up's first step can play it.
    GameObject& ticker = engine().createObject("Coinscountingobject");
    AudioSource& tick = ticker.addComponent<AudioSource>();
    ticker.setActive(true);
    Coinscountingobject = ticker;
    sourcecoins = tick;
    tick.setEnabled(true);
    tick.loop = false;
    tick.playOnAwake = false;
    tick.clip = coinsounds;

    countUp(*this, EarningText, sourcecoins, Earning);
    // Unlocks the next level when the one just played was the highest unlocked, banks the
    // coins and raises the reward rate: all saved together, so that a level is never left
    // unlocked without its coins.
    Prefs::transaction([&] { completeLevel(Earning); });

    if (AudioSource* music = UIManager::instance->Source.get()) music->stop();
    if (auto* own = getComponent<AudioSource>()) {
        own->clip = completesound;
        own->play();
        own->volume = 0.5f;
    } else {
        Log::error("Complete: the panel " + gameObject().path() + " has no AudioSource for its sound");
    }
}

}  // namespace tg::game
