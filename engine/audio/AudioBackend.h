// AudioBackend: what the audio system needs of a sound device. A voice is one clip sounding (a
// source's clip or one of its one-shots); the system starts, pauses and stops voices, sets each
// one's gain, and calls update once a frame with the real step. A mixing back end maps voices to
// its channels; the silent one (SilentAudioBackend) only keeps the state.
#pragma once

#include <cstdint>

#include "engine/audio/AudioClips.h"

namespace tg {

// 0 names no voice; a back end never hands out the same id twice.
using VoiceId = std::uint64_t;

struct VoiceParams {
    float gain = 1.0f;  // 0 to 1: the source's volume (and one-shot scale), 0 when muted
    float pitch = 1.0f;
    bool loop = false;
    bool operator==(const VoiceParams&) const = default;
};

class AudioBackend {
public:
    virtual ~AudioBackend() = default;

    // Starts `clip` from its beginning; 0 when it cannot be played.
    virtual VoiceId start(const AudioClipInfo& clip, const VoiceParams& params) = 0;
    virtual void stop(VoiceId voice) = 0;
    virtual void setPaused(VoiceId voice, bool paused) = 0;
    // Params equal to the ones a voice was last given (or started with) change nothing, and the
    // audio system does not hand them over again.
    virtual void setParams(VoiceId voice, const VoiceParams& params) = 0;
    // The listener volume, 0 to 1, applied on top of every voice's gain.
    virtual void setMasterVolume(float volume) = 0;

    // Started and not yet stopped or run to its end; a paused voice still counts.
    virtual bool active(VoiceId voice) const = 0;
    virtual bool paused(VoiceId voice) const = 0;
    // Seconds into the clip; 0 for a voice that is not active.
    virtual double position(VoiceId voice) const = 0;

    // Once a frame: `realDelta` seconds of real time have passed.
    virtual void update(double realDelta) = 0;
};

}  // namespace tg
