// GameSettingsManager: the settings panel. Sound on and off (the global listener volume), the
// quality level (applied at once), and the cancel operations that write the settings back as the
// panel found them when it opened.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/ui/Image.h"
#include "engine/ui/Toggle.h"

namespace tg::game {

class GameSettingsManager : public Component {
    TG_COMPONENT(GameSettingsManager)
public:
    static Ref<GameSettingsManager> instance;
    Ref<GameObject> soundON;   // shown while sound is off
    Ref<GameObject> soundOFF;  // shown while sound is on
    std::vector<Ref<Image>> qualitySettings;
    std::vector<Ref<Image>> controlImages;
    // One toggle per quality level, in level order: the level in force is shown switched on.
    std::vector<Ref<Toggle>> qualityToggles;
    int sound_Value = 0;
    int controls_Value = 0;
    int music_Value = 0;
    int shadows_Value = 0;
    int quality_Value = 0;

    void onCreate() override;
    void onEnable() override;

    void CheckSound();
    void Sound_On_OFF(int _index);
    void SetQuality(int _index);
    void CancelSettings();
    void CancelControls();

private:
    void showSound(bool on);
    void showQuality();
    int levelOnOpening_ = 0;  // the quality level in force when the panel opened
};

// CheckQualitySettingsOnGamePlay: in a mission scene, applies the stored sound setting before
// the first frame.
class CheckQualitySettingsOnGamePlay : public Component {
    TG_COMPONENT(CheckQualitySettingsOnGamePlay)
public:
    void onStart() override { CheckSettings(); }
    void CheckSettings();
};

}  // namespace tg::game
