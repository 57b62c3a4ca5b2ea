// The clip registry.
#include "engine/audio/AudioClips.h"

namespace tg {

// Built on first use, so clips can be added even during static initialisation. The transparent
// comparison lets find and remove search by string_view without building a string.
std::map<std::string, AudioClipInfo, std::less<>>& AudioClips::clips() {
    static std::map<std::string, AudioClipInfo, std::less<>> all;
    return all;
}

// Replacing a clip assigns into its existing map entry, so pointers handed out by find stay good
// and show the new values.
void AudioClips::add(std::string name, double lengthSeconds, std::string file) {
    AudioClipInfo info{name, lengthSeconds > 0.0 ? lengthSeconds : 0.0, std::move(file)};
    clips()[std::move(name)] = std::move(info);
}

const AudioClipInfo* AudioClips::find(std::string_view name) {
    auto it = clips().find(name);
    return it == clips().end() ? nullptr : &it->second;
}

void AudioClips::remove(std::string_view name) {
    auto it = clips().find(name);
    if (it != clips().end()) clips().erase(it);
}

void AudioClips::clear() { clips().clear(); }

namespace {
bool g_listed = false;
}
bool AudioClips::listed() { return g_listed; }
void AudioClips::setListed(bool on) { g_listed = on; }

}  // namespace tg
