/*
 * Keeps the settings panel, the stored preferences and the engine's volume and quality level in
 * step. Opening the panel records the sound and quality values in onEnable; a change is stored and
 * takes effect at once, and CancelSettings writes the recorded values back and applies them again.
 * The stored sound value runs against intuition: 0 is on and 1 is off.
 */
#include "game/menus/GameSettingsManager.h"

#include "engine/app/QualitySettings.h"
#include "engine/audio/AudioListener.h"
#include "engine/core/Log.h"
#include "game/menus/StoreRules.h"
#include "game/state/PrefKeys.h"

namespace tg::game {

Ref<GameSettingsManager> GameSettingsManager::instance;

void GameSettingsManager::describe(Schema<GameSettingsManager>& s) {
    s.field("soundON", &GameSettingsManager::soundON);
    s.field("soundOFF", &GameSettingsManager::soundOFF);
    s.field("qualitySettings", &GameSettingsManager::qualitySettings);
    s.field("controlImages", &GameSettingsManager::controlImages);
    s.field("qualityToggles", &GameSettingsManager::qualityToggles);
    s.operation("CheckSound", &GameSettingsManager::CheckSound);
    s.operation("Sound_On_OFF", &GameSettingsManager::Sound_On_OFF);
    s.operation("SetQuality", &GameSettingsManager::SetQuality);
    s.operation("CancelSettings", &GameSettingsManager::CancelSettings);
    s.operation("CancelControls", &GameSettingsManager::CancelControls);
}

void GameSettingsManager::onCreate() {
    instance = this;
    CheckSound();
}

// Every opening of the panel is what a later cancel goes back to.
void GameSettingsManager::onEnable() {
    sound_Value = get(keys::Sound);
    Log::info("sound_value:" + std::to_string(sound_Value));
    quality_Value = get(keys::Quality);
    // Recorded apart from the stored quality_Value, because the level in force may differ from the
    // stored one.
    levelOnOpening_ = QualitySettings::getQualityLevel();
    CheckSound();
    showQuality();
}

// The volume is all or nothing. The two objects swap: soundOFF is active while sound is heard,
// soundON while it is silent.
void GameSettingsManager::showSound(bool on) {
    AudioListener::setVolume(on ? 1.0f : 0.0f);
    soundOFF->setActive(on);
    soundON->setActive(!on);
}

void GameSettingsManager::CheckSound() { showSound(get(keys::Sound) == 0); }

// Takes the stored form of the setting, not a yes or no: 0 turns the sound on, 1 turns it off.
void GameSettingsManager::Sound_On_OFF(int _index) {
    if (_index == 1) showSound(false);
    if (_index == 0) showSound(true);
    Log::info("Index :" + std::to_string(_index));
    set(keys::Sound, _index);
}

// A toggle's place in the list is the quality level it stands for; empty places are skipped.
void GameSettingsManager::showQuality() {
    const int level = QualitySettings::getQualityLevel();
    for (std::size_t i = 0; i < qualityToggles.size(); ++i)
        if (Toggle* t = qualityToggles[i].get()) t->setIsOn(static_cast<int>(i) == level, false);
}

void GameSettingsManager::SetQuality(int _index) {
    set(keys::Quality, _index);
    // Has to come before showQuality, which reads the level back from the engine rather than from
    // `_index`.
    QualitySettings::setQualityLevel(_index);
    showQuality();
}

// Cancelling puts back the settings as the panel found them: the stored values, and with them
// the sound and the quality level in force, so what the player hears and sees matches the store.
void GameSettingsManager::CancelSettings() {
    set(keys::Music, music_Value);
    set(keys::Sound, sound_Value);
    set(keys::Shadows, shadows_Value);
    set(keys::Quality, quality_Value);
    // CheckSound reads the store, so it must follow the lines that put the old values back.
    CheckSound();
    // Uses the level that was in force on opening, not the stored value.
    QualitySettings::setQualityLevel(levelOnOpening_);
    showQuality();
}

void GameSettingsManager::CancelControls() { set(keys::Controls, controls_Value); }

void CheckQualitySettingsOnGamePlay::describe(Schema<CheckQualitySettingsOnGamePlay>& s) {
    s.operation("CheckSettings", &CheckQualitySettingsOnGamePlay::CheckSettings);
}

// Only the sound setting is handed on here; the quality level is not set by this call.
void CheckQualitySettingsOnGamePlay::CheckSettings() { applySoundSetting(); }

}  // namespace tg::game
