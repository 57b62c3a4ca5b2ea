// Registers the audio components with the component registry.
#include "engine/audio/AudioComponents.h"

#include "engine/audio/AudioSource.h"

namespace tg {

void registerAudioComponents() { ComponentRegistry::instance().add<AudioSource>(); }

}  // namespace tg
