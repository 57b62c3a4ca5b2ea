// AudioSource: its description for scene files, and its operations, which the audio system carries out.
#include "engine/audio/AudioSource.h"

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace tg {

void AudioSource::describe(Schema<AudioSource>& s) {
    s.field("clip", &AudioSource::clip);
    s.field("volume", &AudioSource::volume);
    s.field("pitch", &AudioSource::pitch);
    s.field("loop", &AudioSource::loop);
    s.field("mute", &AudioSource::mute);
    s.field("playOnAwake", &AudioSource::playOnAwake);
    s.operation("play", &AudioSource::play);
    s.operation("pause", &AudioSource::pause);
    s.operation("unpause", &AudioSource::unpause);
    s.operation("stop", &AudioSource::stop);
}

// Without a running audio system this does nothing and says nothing; a disabled source gets a
// warning instead.
void AudioSource::play() {
    AudioSystem* audio = AudioSystem::current();
    if (!audio) return;
    if (!isActiveAndEnabled()) {
        Log::warn("audio: AudioSource on " + gameObject().path() + " is disabled and cannot play");
        return;
    }
    audio->play(*this);
}

void AudioSource::pause() {
    if (AudioSystem* audio = AudioSystem::current()) audio->setPaused(*this, true);
}

void AudioSource::unpause() {
    if (AudioSystem* audio = AudioSystem::current()) audio->setPaused(*this, false);
}

void AudioSource::stop() {
    if (AudioSystem* audio = AudioSystem::current()) audio->stop(*this);
}

// The clip is checked before the source's state, so an empty clip is logged as an error even on a
// disabled source.
void AudioSource::playOneShot(const AudioClip& oneShot, float volumeScale) {
    AudioSystem* audio = AudioSystem::current();
    if (!audio) return;
    if (oneShot.empty()) {
        Log::error("audio: AudioSource on " + gameObject().path() + ": playOneShot without a clip");
        return;
    }
    if (!isActiveAndEnabled()) {
        Log::warn("audio: AudioSource on " + gameObject().path() + " is disabled and cannot play");
        return;
    }
    audio->playOneShot(*this, oneShot, volumeScale);
}

bool AudioSource::isPlaying() const {
    AudioSystem* audio = AudioSystem::current();
    return audio && audio->isPlaying(*this);
}

double AudioSource::time() const {
    AudioSystem* audio = AudioSystem::current();
    return audio ? audio->time(*this) : 0.0;
}

int AudioSource::oneShotsPlaying() const {
    AudioSystem* audio = AudioSystem::current();
    return audio ? audio->oneShotsPlaying(*this) : 0;
}

// With a volume of 0.5 and a listener volume of 0.5 the result is 0.25. A volume that is not a
// number fails both comparisons and counts as 0. The back end already receives the listener volume
// as its master volume, so using this result as a voice's gain would apply it twice.
float AudioSource::effectiveVolume() const {
    if (mute) return 0.0f;
    float v = volume > 1.0f ? 1.0f : (volume > 0.0f ? volume : 0.0f);
    return v * AudioListener::volume();
}

// Because onDisable stops the source, enabling it again starts the clip anew. The check for an
// empty clip keeps a source without one from asking to play.
void AudioSource::onEnable() {
    if (playOnAwake && !clip.empty()) play();
}

void AudioSource::onDisable() { stop(); }

// The audio system is looked up at this moment, so a source that outlives it is destroyed without
// calling into it.
void AudioSource::onDestroy() {
    if (AudioSystem* audio = AudioSystem::current()) audio->release(*this);
}

}  // namespace tg
