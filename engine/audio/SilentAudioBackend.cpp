// The silent back end: voices as state, advanced by the real step.
#include "engine/audio/SilentAudioBackend.h"

#include <algorithm>
#include <cmath>

namespace tg {

VoiceId SilentAudioBackend::start(const AudioClipInfo& clip, const VoiceParams& params) {
    Voice v;
    // Ids start at 1 because AudioSystem reads 0 as no voice. They are not handed out twice, so an
    // old id cannot reach a newer voice.
    v.id = next_++;
    v.clip = clip.name;
    v.length = clip.length;
    v.params = params;
    voices_[v.id] = v;
    return v.id;
}

// Being in the map is what makes a voice active, so erasing it ends it. An id that is already gone
// is ignored.
void SilentAudioBackend::stop(VoiceId voice) { voices_.erase(voice); }

void SilentAudioBackend::setPaused(VoiceId voice, bool paused) {
    if (auto it = voices_.find(voice); it != voices_.end()) it->second.paused = paused;
}

void SilentAudioBackend::setParams(VoiceId voice, const VoiceParams& params) {
    if (auto it = voices_.find(voice); it != voices_.end()) it->second.params = params;
}

bool SilentAudioBackend::paused(VoiceId voice) const {
    auto it = voices_.find(voice);
    return it != voices_.end() && it->second.paused;
}

double SilentAudioBackend::position(VoiceId voice) const {
    auto it = voices_.find(voice);
    return it == voices_.end() ? 0.0 : it->second.position;
}

void SilentAudioBackend::update(double realDelta) {
    // Turns away zero, negative and NaN steps. A clip of length 0 therefore stays active until the
    // first update with a positive step.
    if (!(realDelta > 0.0)) return;
    for (auto it = voices_.begin(); it != voices_.end();) {
        Voice& v = it->second;
        if (!v.paused) {
            v.position += realDelta;
            // With length 2.0 and position 1.75, a step of 0.5 reaches 2.25: a voice that does not
            // loop is erased, a looping one goes on at 0.25. fmod also copes with a step longer
            // than the whole clip.
            if (v.position >= v.length) {
                if (!v.params.loop) {
                    it = voices_.erase(it);
                    continue;
                }
                // A looping clip of no length has nowhere to go.
                v.position = v.length > 0.0 ? std::fmod(v.position, v.length) : 0.0;
            }
        }
        ++it;
    }
}

std::vector<SilentAudioBackend::Voice> SilentAudioBackend::voices() const {
    std::vector<Voice> out;
    out.reserve(voices_.size());
    for (auto& [id, v] : voices_) out.push_back(v);
    // Ids count up as voices start, so sorting by id gives the oldest first.
    std::sort(out.begin(), out.end(), [](const Voice& a, const Voice& b) { return a.id < b.id; });
    return out;
}

// The pointer is good until that voice is stopped or ends; adding other voices does not move it.
const SilentAudioBackend::Voice* SilentAudioBackend::voice(VoiceId id) const {
    auto it = voices_.find(id);
    return it == voices_.end() ? nullptr : &it->second;
}

float SilentAudioBackend::audibleVolume(VoiceId id) const {
    const Voice* v = voice(id);
    if (!v || v->paused) return 0.0f;
    return v->params.gain * master_;
}

}  // namespace tg
