// MixerAudioBackend: the back end of window runs, sounding voices through SDL2_mixer. Each voice
// plays on a mixer channel of its own; when every channel is busy it allocates more, up to
// MaxChannels, and past that a voice plays silently (the log says so once).
//
// What it shares with the silent back end, so that the game behaves the same with and without a
// window: a voice's position is the real time it has played (update moves it on; SDL_mixer
// reports no position for a channel), wrapped round for a loop and held at the clip's length
// otherwise; a voice that cannot sound (a clip with no file, a file that cannot be loaded, no
// channel, no device) still runs for its clip's length in silence. A voice that sounds is active
// for as long as its channel plays it: once the channel has finished, it reads as not active.
//
// Gain is the voice's gain times the master volume, on the mixer's 0 to 128. Pitch is kept in the
// params but changes nothing: SDL_mixer has no per-channel speed. Whether a voice loops is settled
// when it starts, since the mixer cannot change that for a channel already playing.
//
// Opening the device never stops the game: when Mix_OpenAudio fails it tries once more with SDL's
// dummy driver (which consumes sound in real time, with no device) and warns that the game plays
// silently. Sound files are read once each, on first play, from the content folder.
#pragma once

#include <map>
#include <set>
#include <string>

#include "engine/audio/AudioBackend.h"

struct Mix_Chunk;

namespace tg {

class MixerAudioBackend : public AudioBackend {
public:
    static constexpr int FirstChannels = 16;
    static constexpr int MaxChannels = 256;

    // Opens the sound device; clips' files are read from under `contentDir`.
    explicit MixerAudioBackend(std::string contentDir);
    ~MixerAudioBackend() override;
    MixerAudioBackend(const MixerAudioBackend&) = delete;
    MixerAudioBackend& operator=(const MixerAudioBackend&) = delete;

    VoiceId start(const AudioClipInfo& clip, const VoiceParams& params) override;
    void stop(VoiceId voice) override;
    void setPaused(VoiceId voice, bool paused) override;
    void setParams(VoiceId voice, const VoiceParams& params) override;
    void setMasterVolume(float volume) override;
    bool active(VoiceId voice) const override;
    bool paused(VoiceId voice) const override;
    double position(VoiceId voice) const override;
    void update(double realDelta) override;

    // ---- for tests and diagnostics ----
    // Whether a sound device (real or the dummy one) is open.
    bool open() const { return open_; }
    // The mixer channel a voice sounds on; -1 when it plays silently or is not active.
    int channel(VoiceId voice) const;
    // Channels allocated now.
    int channelCount() const { return channels_; }

private:
    struct Voice {
        int channel = -1;  // -1: silent, kept by time only
        double length = 0.0;
        double position = 0.0;
        VoiceParams params;
        bool paused = false;
    };

    bool openDevice(std::string& error);
    // The clip's sound, loaded on first use; nullptr (after one error line) when it has none.
    Mix_Chunk* chunkFor(const AudioClipInfo& clip);
    // A channel that plays nothing, allocating more when all are busy; -1 when none can be had.
    int freeChannel();
    void applyVolume(const Voice& v) const;
    // Whether the voice's channel is still sounding it.
    bool sounding(const Voice& v) const;

    std::string contentDir_;
    bool open_ = false;
    int channels_ = 0;
    std::map<VoiceId, Voice> voices_;
    std::map<int, VoiceId> channelOwners_;
    std::map<std::string, Mix_Chunk*> chunks_;  // by file; nullptr for one that failed to load
    std::set<std::string> reported_;            // clips with no file already reported
    bool reportedNoChannel_ = false;
    VoiceId next_ = 1;
    float master_ = 1.0f;
};

}  // namespace tg
