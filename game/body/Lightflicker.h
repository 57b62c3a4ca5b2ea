// Lightflicker: makes the light on its object flicker between two intensities along Perlin noise
// over game time. Each copy draws its own place in the noise before its first frame, so lamps
// flicker out of step. A minimum above the maximum simply runs the flicker the other way.
#pragma once

#include "engine/core/Engine.h"
#include "engine/render/RenderComponents.h"

namespace tg::game {

class Lightflicker : public Component {
    TG_COMPONENT(Lightflicker)
public:
    float minFlickerIntensity = 0.5f;
    float maxFlickerIntensity = 2.5f;
    float randomintensity = 0.0f;
    Ref<Light> mylight;

    void onStart() override;
    void onUpdate() override;
};

}  // namespace tg::game
