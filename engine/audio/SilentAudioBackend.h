// SilentAudioBackend: the back end of headless runs and tests. It plays nothing but keeps every
// voice's state and moves its position on by the real time each frame: a clip that does not loop
// ends at its length, one that loops wraps round; pitch is kept but never changes the speed.
// Tests read the voices to see what a player would hear.
#pragma once

#include <unordered_map>
#include <string>
#include <vector>

#include "engine/audio/AudioBackend.h"

namespace tg {

class SilentAudioBackend : public AudioBackend {
public:
    struct Voice {
        VoiceId id = 0;
        std::string clip;
        double length = 0.0;
        double position = 0.0;
        VoiceParams params;
        bool paused = false;
    };

    VoiceId start(const AudioClipInfo& clip, const VoiceParams& params) override;
    void stop(VoiceId voice) override;
    void setPaused(VoiceId voice, bool paused) override;
    void setParams(VoiceId voice, const VoiceParams& params) override;
    void setMasterVolume(float volume) override { master_ = volume; }
    bool active(VoiceId voice) const override { return voices_.count(voice) != 0; }
    bool paused(VoiceId voice) const override;
    double position(VoiceId voice) const override;
    void update(double realDelta) override;

    // ---- what tests read ----
    // The active voices, oldest first.
    std::vector<Voice> voices() const;
    const Voice* voice(VoiceId id) const;
    float masterVolume() const { return master_; }
    // How loud a voice would be heard: 0 when it is paused or not active.
    float audibleVolume(VoiceId id) const;

private:
    // By id, which counts up from 1: looked up several times a frame for each of a fight's
    // hundred voices. Nothing here depends on the order they are walked in; voices() sorts.
    std::unordered_map<VoiceId, Voice> voices_;
    VoiceId next_ = 1;
    float master_ = 1.0f;
};

}  // namespace tg
