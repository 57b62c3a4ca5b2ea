/*
 * Fills in the three labels, then swaps the music for the failure clip on the panel's own audio
 * source. The shared UIManager and TimeController instances are used unchecked, so both must exist
 * before the panel is enabled.
 */
#include "game/screens/LevelFailed.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "game/screens/PanelFigures.h"
#include "game/screens/UIManager.h"

namespace tg::game {

void LevelFailed::describe(Schema<LevelFailed>& s) {
    describePanel(s);
    s.field("failedsound", &LevelFailed::failedsound);
}

void LevelFailed::onEnable() {
    killzombies->text = killsText();
    Time->text = timeText();
    EarningText->text = "0";
    if (AudioSource* music = UIManager::instance->Source.get()) music->stop();
    if (auto* own = getComponent<AudioSource>()) {
        own->clip = failedsound;
        own->play();
    } else {
        Log::error("LevelFailed: the panel " + gameObject().path() + " has no AudioSource for its sound");
    }
}

}  // namespace tg::game
