// Registers the engine's own components (bodies, interface widgets, audio sources) with the
// component registry, so that scene files can name them.
#pragma once

namespace tg {
void registerEngineComponents();
}
