// Registers the audio components with the component registry, so that scene files can name them.
#pragma once

namespace tg {
void registerAudioComponents();
}
