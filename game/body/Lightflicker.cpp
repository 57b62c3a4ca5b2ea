/*
 * Reads the noise at a fixed random first coordinate and the running time as the second, so the
 * brightness drifts smoothly instead of jumping.
 */
#include "game/body/Lightflicker.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Noise.h"
#include "engine/core/Random.h"

namespace tg::game {

void Lightflicker::describe(Schema<Lightflicker>& s) {
    s.field("minFlickerIntensity", &Lightflicker::minFlickerIntensity);
    s.field("maxFlickerIntensity", &Lightflicker::maxFlickerIntensity);
    s.field("randomintensity", &Lightflicker::randomintensity);
}

// Replaces any value set through the schema.
void Lightflicker::onStart() { randomintensity = Random::range(0.0f, 6.0f); }

void Lightflicker::onUpdate() {
    mylight = getComponent<Light>();
    Light* light = mylight.get();
    if (!light) return;
    // The clamp holds the result between the two limits: with 0.5 and 2.5, n = 0.25 gives 1.0.
    const float n = std::clamp(perlinNoise(randomintensity, static_cast<float>(Time::time())), 0.0f, 1.0f);
    light->intensity = minFlickerIntensity + (maxFlickerIntensity - minFlickerIntensity) * n;
}

}  // namespace tg::game
