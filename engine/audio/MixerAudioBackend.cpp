// The SDL2_mixer back end: voices on mixer channels, with silent voices where a sound cannot be had.
#include "engine/audio/MixerAudioBackend.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <utility>

#include "engine/core/Log.h"

namespace tg {
namespace {

// The device: CD rate in stereo, and a buffer of 1024 frames (about 23 ms) so that a shot is
// heard in the frame it is fired in.
constexpr int DeviceRate = 44100;
constexpr int DeviceChannels = 2;
constexpr int DeviceBufferFrames = 1024;

// On failure SDL's audio is shut down again, because the driver is chosen when the subsystem
// starts: left running, it would ignore the dummy driver asked for on the second try. The error
// text is copied before the shutdown.
bool tryOpen(std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = SDL_GetError();
        return false;
    }
    if (Mix_OpenAudio(DeviceRate, MIX_DEFAULT_FORMAT, DeviceChannels, DeviceBufferFrames) != 0) {
        error = Mix_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    return true;
}

}  // namespace

MixerAudioBackend::MixerAudioBackend(std::string contentDir) : contentDir_(std::move(contentDir)) {
    std::string error;
    open_ = openDevice(error);
    // The text is tested apart from open_, since it is also set when the dummy driver opened. With
    // no device at all, channels_ stays 0 and each voice is a silent one.
    if (!error.empty()) Log::warn("audio: " + error + "; playing silently");
    if (open_) channels_ = Mix_AllocateChannels(FirstChannels);
}

// Channels are halted before the chunks are freed, so that none still plays from freed memory.
// Null chunks are failed loads. If the device never opened, chunks_ is empty, as chunkFor returns
// before loading.
MixerAudioBackend::~MixerAudioBackend() {
    if (open_) {
        Mix_HaltChannel(-1);
        Mix_CloseAudio();
    }
    for (auto& [file, chunk] : chunks_)
        if (chunk) Mix_FreeChunk(chunk);
    if (open_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool MixerAudioBackend::openDevice(std::string& error) {
    std::string first;
    if (tryOpen(first)) return true;
    // No sound card (a server, a container): SDL's dummy driver takes the sound in real time, so
    // channels still play and finish as they would on a device.
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    std::string second;
    const bool opened = tryOpen(second);
    // The hint is only for the attempt above; left set, it would force the dummy driver on later
    // audio starts too.
    SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    error = opened ? "cannot open a sound device (" + first + "), using the dummy driver"
                   : "cannot open a sound device (" + first + ") nor the dummy driver (" + second + ")";
    return opened;
}

Mix_Chunk* MixerAudioBackend::chunkFor(const AudioClipInfo& clip) {
    if (!open_) return nullptr;
    if (clip.file.empty()) {
        if (reported_.insert(clip.name).second)
            Log::error("audio: clip \"" + clip.name + "\" has no file; it plays silently");
        return nullptr;
    }
    // The cache is keyed by file, so clips that share a file share one chunk. A failed load is
    // kept as nullptr, which means it is tried and logged only once.
    auto it = chunks_.find(clip.file);
    if (it != chunks_.end()) return it->second;
    const std::string path = (std::filesystem::path(contentDir_) / clip.file).string();
    Mix_Chunk* chunk = Mix_LoadWAV(path.c_str());
    if (!chunk) Log::error("audio: cannot load " + path + ": " + Mix_GetError());
    chunks_.emplace(clip.file, chunk);
    return chunk;
}

// Also clears away the finished voice that last held the channel. Without that, the old voice
// would see the new sound playing on its channel and read as active again. A paused channel counts
// as playing to the mixer, so it is not taken.
int MixerAudioBackend::freeChannel() {
    for (int c = 0; c < channels_; ++c) {
        if (Mix_Playing(c)) continue;
        // Whatever voice had this channel has finished.
        if (auto owner = channelOwners_.find(c); owner != channelOwners_.end()) {
            voices_.erase(owner->second);
            channelOwners_.erase(owner);
        }
        return c;
    }
    // Doubles the channels from 16 through 32, 64 and 128 to 256. Those already playing go on, and
    // the old count is the index of the first new one. If the mixer gives no more, the caller gets
    // -1.
    if (channels_ >= MaxChannels) return -1;
    const int first = channels_;
    channels_ = Mix_AllocateChannels(std::min(channels_ * 2, MaxChannels));
    return channels_ > first ? first : -1;
}

void MixerAudioBackend::applyVolume(const Voice& v) const {
    if (v.channel < 0) return;
    // Gain 0.5 with master 0.5 is 0.25, which becomes 32 of the mixer's 128.
    const float gain = std::clamp(v.params.gain * master_, 0.0f, 1.0f);
    Mix_Volume(v.channel, static_cast<int>(std::lround(gain * MIX_MAX_VOLUME)));
}

bool MixerAudioBackend::sounding(const Voice& v) const { return v.channel >= 0 && Mix_Playing(v.channel); }

// Always returns a usable, nonzero id: whatever goes wrong with the chunk, the channel or the
// playing, the voice stays at channel -1 and is timed in silence by update().
VoiceId MixerAudioBackend::start(const AudioClipInfo& clip, const VoiceParams& params) {
    Voice v;
    v.length = clip.length;
    v.params = params;
    if (Mix_Chunk* chunk = chunkFor(clip)) {
        const int c = freeChannel();
        if (c < 0) {
            if (!reportedNoChannel_)
                Log::warn("audio: all " + std::to_string(channels_) + " channels are busy; \"" + clip.name +
                          "\" and any further sound over that many play silently");
            reportedNoChannel_ = true;
        } else {
            v.channel = c;
            applyVolume(v);  // before it starts, so that it never sounds at the old channel's volume
            // The mixer takes the number of repeats: -1 is endless, 0 plays once.
            if (Mix_PlayChannel(c, chunk, params.loop ? -1 : 0) < 0) {
                Log::error("audio: cannot play \"" + clip.name + "\": " + Mix_GetError());
                v.channel = -1;
            }
        }
    }
    const VoiceId id = next_++;
    // Recorded only after the sound has started, so a failed start leaves no owner behind.
    // channelOwners_ and each voice's channel must agree, since freeChannel erases whichever voice
    // is named here.
    if (v.channel >= 0) channelOwners_[v.channel] = id;
    voices_[id] = v;
    return id;
}

// An unknown or ended id is ignored. The owner entry goes together with the voice, so the channel
// is free for reuse straight away.
void MixerAudioBackend::stop(VoiceId voice) {
    auto it = voices_.find(voice);
    if (it == voices_.end()) return;
    if (it->second.channel >= 0) {
        Mix_HaltChannel(it->second.channel);
        channelOwners_.erase(it->second.channel);
    }
    voices_.erase(it);
}

void MixerAudioBackend::setPaused(VoiceId voice, bool paused) {
    auto it = voices_.find(voice);
    if (it == voices_.end() || it->second.paused == paused) return;
    // Kept for silent voices too: the flag is what stops update() from moving their position on.
    it->second.paused = paused;
    if (it->second.channel < 0) return;
    if (paused)
        Mix_Pause(it->second.channel);
    else
        Mix_Resume(it->second.channel);
}

void MixerAudioBackend::setParams(VoiceId voice, const VoiceParams& params) {
    auto it = voices_.find(voice);
    if (it == voices_.end()) return;
    // Whether a voice loops is settled when it starts: the mixer cannot change a playing channel's.
    const bool loop = it->second.params.loop;
    // The new gain is stored first because applyVolume reads it from the voice.
    it->second.params = params;
    it->second.params.loop = loop;
    applyVolume(it->second);
}

void MixerAudioBackend::setMasterVolume(float volume) {
    // AudioSystem sends the volume every frame, so an unchanged one skips the pass over all
    // voices.
    if (volume == master_) return;
    master_ = volume;
    for (auto& [id, v] : voices_) applyVolume(v);
}

// A silent voice is active while it is in the map. One on a channel is asked of the mixer, so it
// can read as ended before update() has removed it.
bool MixerAudioBackend::active(VoiceId voice) const {
    auto it = voices_.find(voice);
    if (it == voices_.end()) return false;
    return it->second.channel < 0 || sounding(it->second);
}

// active() comes first so that at() is reached only for a voice that exists; position() and
// channel() rely on the same order.
bool MixerAudioBackend::paused(VoiceId voice) const { return active(voice) && voices_.at(voice).paused; }

double MixerAudioBackend::position(VoiceId voice) const {
    return active(voice) ? voices_.at(voice).position : 0.0;
}

int MixerAudioBackend::channel(VoiceId voice) const {
    return active(voice) ? voices_.at(voice).channel : -1;
}

void MixerAudioBackend::update(double realDelta) {
    for (auto it = voices_.begin(); it != voices_.end();) {
        Voice& v = it->second;
        // Finished channels are swept even when the step is zero. A paused one still counts as
        // playing and is kept.
        if (v.channel >= 0 && !sounding(v)) {
            channelOwners_.erase(v.channel);
            it = voices_.erase(it);
            continue;
        }
        if (!v.paused && realDelta > 0.0) {
            v.position += realDelta;
            // A loop of 0.5 s at 0.48 moved on by 0.05 reaches 0.53 and wraps to 0.03. A loop of
            // no length stays at 0, which avoids fmod by zero.
            if (v.position >= v.length) {
                if (v.params.loop) {
                    v.position = v.length > 0.0 ? std::fmod(v.position, v.length) : 0.0;
                } else if (v.channel < 0) {
                    it = voices_.erase(it);  // a silent voice ends at its length, as in the silent back end
                    continue;
                } else {
                    v.position = v.length;  // the channel says when it has really finished
                }
            }
        }
        ++it;
    }
}

}  // namespace tg
