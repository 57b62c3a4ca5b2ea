// The listener volume, handed to the running audio system's back end at once.
#include "engine/audio/AudioListener.h"

#include "engine/audio/AudioSystem.h"

namespace tg {
namespace {
float g_volume = 1.0f;
}

float AudioListener::volume() { return g_volume; }

void AudioListener::setVolume(float volume) {
    g_volume = volume > 1.0f ? 1.0f : (volume > 0.0f ? volume : 0.0f);
    if (AudioSystem* s = AudioSystem::current()) s->backend().setMasterVolume(g_volume);
}

}  // namespace tg
