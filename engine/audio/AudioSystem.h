// AudioSystem: the engine's sound. It owns a back end (the silent one unless given another) and
// the voices of every source, and once a frame, after drawing, hands the sources' current
// settings and the listener volume to the back end and moves it on by the frame's real step: sound
// is never slowed by the time scale. Sources reach it through current().
#pragma once

#include <unordered_map>
#include <memory>
#include <vector>

#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Engine.h"

namespace tg {

class AudioSource;

class AudioSystem : public EngineSystem {
public:
    explicit AudioSystem(Engine& engine, std::unique_ptr<AudioBackend> backend = nullptr);
    ~AudioSystem() override;
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    // The audio system of the running engine, or nullptr when there is none.
    static AudioSystem* current();
    AudioBackend& backend() { return *backend_; }

    // ---- what AudioSource forwards here ----
    void play(AudioSource& source);
    void playOneShot(AudioSource& source, const AudioClip& clip, float volumeScale);
    void setPaused(AudioSource& source, bool paused);
    void stop(AudioSource& source);  // the clip and every one-shot
    void release(AudioSource& source);
    bool isPlaying(const AudioSource& source) const;
    double time(const AudioSource& source) const;
    int oneShotsPlaying(const AudioSource& source) const;

    PhaseSet phases() const override { return Phase::Audio; }
    void run(Phase phase) override;

private:
    // Each voice keeps the params it was last handed: a hundred fighters' voices are looked at
    // every frame, and their sources' fields hardly ever change.
    struct OneShot {
        VoiceId voice = 0;
        float volumeScale = 1.0f;
        VoiceParams sent;
    };
    struct Voices {
        VoiceId clip = 0;
        AudioClip clipPlayed;  // what `clip` plays, to notice the source's clip being changed
        VoiceParams clipSent;
        std::vector<OneShot> oneShots;
    };
    static std::uint64_t key(Handle h) { return (std::uint64_t{h.slot} << 32) | h.generation; }
    Voices* voicesOf(const AudioSource& source);
    const Voices* voicesOf(const AudioSource& source) const;
    // The clip voice, or 0 once it has ended or the source's clip was changed.
    VoiceId clipVoice(const AudioSource& source) const;
    const AudioClipInfo* resolve(const AudioSource& source, const AudioClip& clip, const char* what) const;
    void stopAll(Voices& v);

    Engine& engine_;
    std::unique_ptr<AudioBackend> backend_;
    // By the source's handle. Nothing the frame's hand-over does hangs on the order it walks them.
    std::unordered_map<std::uint64_t, Voices> sources_;
};

}  // namespace tg
