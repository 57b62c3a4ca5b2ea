// The audio system: sources' voices, the per-frame hand-over to the back end.
#include "engine/audio/AudioSystem.h"

#include <algorithm>

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/SilentAudioBackend.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace tg {
namespace {

// Written so that a NaN fails both comparisons and comes out as 0 instead of reaching the back
// end. 1.5 gives 1, -0.2 gives 0 and 0.4 stays 0.4.
float unitRange(float v) { return v > 1.0f ? 1.0f : (v > 0.0f ? v : 0.0f); }

// Mute travels as a gain of 0, so the voice keeps running, and toggling it shows up in run() as
// changed params like any other field.
VoiceParams clipParams(const AudioSource& s) {
    return {s.mute ? 0.0f : unitRange(s.volume), s.pitch, s.loop};
}

VoiceParams oneShotParams(const AudioSource& s, float volumeScale) {
    // The source's volume is clamped before it is scaled, and the product is clamped again: volume
    // 2 with scale 0.5 gives 0.5, not 1, and volume 0.5 with scale 4 gives 1. Loop is fixed to
    // false so that a looping source's one-shots still end.
    return {s.mute ? 0.0f : unitRange(unitRange(s.volume) * volumeScale), s.pitch, false};
}

}  // namespace

AudioSystem::AudioSystem(Engine& engine, std::unique_ptr<AudioBackend> backend)
    : engine_(engine), backend_(backend ? std::move(backend) : std::make_unique<SilentAudioBackend>()) {
    // A listener volume set while no audio system was running was only stored, so a new back end
    // has to be given it here.
    backend_->setMasterVolume(AudioListener::volume());
}

AudioSystem::~AudioSystem() {
    // This body runs before the members are destroyed, so backend_ is still there to take the
    // stops.
    for (auto& [k, v] : sources_) stopAll(v);
}

AudioSystem* AudioSystem::current() {
    Engine* e = Engine::current();
    return e ? e->get<AudioSystem>() : nullptr;
}

AudioSystem::Voices* AudioSystem::voicesOf(const AudioSource& source) {
    // A plain lookup, not operator[], so asking about a source never creates an entry for it.
    auto it = sources_.find(key(source.handle()));
    return it == sources_.end() ? nullptr : &it->second;
}

const AudioSystem::Voices* AudioSystem::voicesOf(const AudioSource& source) const {
    auto it = sources_.find(key(source.handle()));
    return it == sources_.end() ? nullptr : &it->second;
}

VoiceId AudioSystem::clipVoice(const AudioSource& source) const {
    const Voices* v = voicesOf(source);
    // A clip field changed during the frame counts at once, although its old voice is only stopped
    // in run(). A paused voice is still returned, which is why isPlaying() checks for pausing
    // itself while time() does not.
    if (!v || !v->clip || v->clipPlayed != source.clip || !backend_->active(v->clip)) return 0;
    return v->clip;
}

const AudioClipInfo* AudioSystem::resolve(const AudioSource& source, const AudioClip& clip, const char* what) const {
    if (const AudioClipInfo* info = clip.info()) return info;
    Log::error("audio: AudioSource on " + source.gameObject().path() + ": " + what + ": no clip named \"" +
               clip.name() + "\"");
    return nullptr;
}

// Empties the entry but leaves it in sources_, so run() can call this in the middle of its walk.
// Erasing is up to the caller.
void AudioSystem::stopAll(Voices& v) {
    if (v.clip) backend_->stop(v.clip);
    for (const OneShot& o : v.oneShots) backend_->stop(o.voice);
    v.clip = 0;
    v.clipPlayed = {};
    v.oneShots.clear();
}

void AudioSystem::play(AudioSource& source) {
    // Creates the entry if there is none. If no voice starts below, the empty entry is swept out
    // at the end of run().
    Voices& v = sources_[key(source.handle())];
    if (v.clip) backend_->stop(v.clip);
    v.clip = 0;
    v.clipPlayed = {};
    // Checked after the old voice is stopped: play() with no clip set ends the previous sound and
    // logs nothing.
    if (source.clip.empty()) return;
    const AudioClipInfo* info = resolve(source, source.clip, "play");
    if (!info) return;
    // Remembers what the voice was started with, so that run() sends params again only once a
    // field differs.
    v.clipSent = clipParams(source);
    v.clip = backend_->start(*info, v.clipSent);
    if (v.clip) v.clipPlayed = source.clip;
}

void AudioSystem::playOneShot(AudioSource& source, const AudioClip& clip, float volumeScale) {
    const AudioClipInfo* info = resolve(source, clip, "playOneShot");
    if (!info) return;
    const VoiceParams params = oneShotParams(source, volumeScale);
    VoiceId id = backend_->start(*info, params);
    // The entry is made only for a voice that really started. The scale is kept with it because
    // run() works out the gain afresh from the source's current volume.
    if (id) sources_[key(source.handle())].oneShots.push_back({id, volumeScale, params});
}

void AudioSystem::setPaused(AudioSource& source, bool paused) {
    Voices* v = voicesOf(source);
    if (!v) return;
    // The pause is held by the voices, not by the source: a one-shot started afterwards is a new
    // voice that this call did not touch.
    if (v->clip) backend_->setPaused(v->clip, paused);
    for (const OneShot& o : v->oneShots) backend_->setPaused(o.voice, paused);
}

void AudioSystem::stop(AudioSource& source) {
    if (Voices* v = voicesOf(source)) stopAll(*v);
}

void AudioSystem::release(AudioSource& source) {
    auto it = sources_.find(key(source.handle()));
    if (it == sources_.end()) return;
    stopAll(it->second);
    sources_.erase(it);
}

bool AudioSystem::isPlaying(const AudioSource& source) const {
    VoiceId id = clipVoice(source);
    return id && !backend_->paused(id);
}

double AudioSystem::time(const AudioSource& source) const {
    VoiceId id = clipVoice(source);
    return id ? backend_->position(id) : 0.0;
}

int AudioSystem::oneShotsPlaying(const AudioSource& source) const {
    const Voices* v = voicesOf(source);
    if (!v) return 0;
    // Voices that have ended stay in the list until run() sweeps them, so each one is checked with
    // the back end.
    return static_cast<int>(std::count_if(v->oneShots.begin(), v->oneShots.end(),
                                          [&](const OneShot& o) { return backend_->active(o.voice); }));
}

void AudioSystem::run(Phase) {
    backend_->setMasterVolume(AudioListener::volume());
    // Hand over what the sources' fields say now; a source gone without its onDestroy (an engine
    // torn down) loses its voices here.
    for (auto it = sources_.begin(); it != sources_.end();) {
        Voices& v = it->second;
        // Undoes key(): slot 3 with generation 2 is stored as 0x300000002, whose upper half gives
        // 3 and lower half 2.
        Handle h{static_cast<std::uint32_t>(it->first >> 32), static_cast<std::uint32_t>(it->first)};
        // Only sources are kept here, by their own handles.
        auto* source = static_cast<AudioSource*>(Object::resolve(h));
        if (!source) {
            stopAll(v);
            it = sources_.erase(it);
            continue;
        }
        // Comes before the params are compared: with v.clip set to 0 the next block is skipped,
        // and the new clip's settings never go to the old voice. One-shots play on.
        if (v.clip && v.clipPlayed != source->clip) {
            backend_->stop(v.clip);
            v.clip = 0;
            v.clipPlayed = {};
        }
        if (v.clip) {
            const VoiceParams p = clipParams(*source);
            if (!(p == v.clipSent)) {
                backend_->setParams(v.clip, p);
                v.clipSent = p;
            }
        }
        for (OneShot& o : v.oneShots) {
            const VoiceParams p = oneShotParams(*source, o.volumeScale);
            if (!(p == o.sent)) {
                backend_->setParams(o.voice, p);
                o.sent = p;
            }
        }
        ++it;
    }

    // Sits between the two walks on purpose: the step runs with this frame's settings, and voices
    // that end during it are cleared away below in the same frame.
    backend_->update(engine_.clock().realDelta);

    for (auto it = sources_.begin(); it != sources_.end();) {
        Voices& v = it->second;
        if (v.clip && !backend_->active(v.clip)) {
            v.clip = 0;
            v.clipPlayed = {};
        }
        std::erase_if(v.oneShots, [&](const OneShot& o) { return !backend_->active(o.voice); });
        // Only sources with something active keep an entry, so the walks cost nothing for quiet
        // ones. A later play() makes the entry again.
        if (!v.clip && v.oneShots.empty())
            it = sources_.erase(it);
        else
            ++it;
    }
}

}  // namespace tg
