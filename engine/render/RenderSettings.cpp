// The scene-wide drawing settings and the built-in sky materials.
#include "engine/render/RenderSettings.h"

#include <set>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace tg {

RenderSettings& RenderSettings::of(Engine& engine) {
    if (RenderSettings* s = engine.get<RenderSettings>()) return *s;
    return engine.add<RenderSettings>();
}

const RenderSettings& RenderSettings::read(const Engine& engine) {
    // A const engine cannot be added to, so an engine without settings gets this one shared
    // object. Once of() has added real settings, later reads return those.
    static const RenderSettings defaults;
    const RenderSettings* s = engine.get<RenderSettings>();
    return s ? *s : defaults;
}

const SkyGradient& RenderSettings::sky() const {
    static const SkyGradient day{};
    static const SkyGradient dusk{{0.20f, 0.22f, 0.45f, 1}, {0.95f, 0.58f, 0.36f, 1}, {0.25f, 0.20f, 0.22f, 1}};
    static const SkyGradient night{{0.02f, 0.03f, 0.08f, 1}, {0.10f, 0.13f, 0.22f, 1}, {0.04f, 0.04f, 0.05f, 1}};
    static const SkyGradient overcast{{0.55f, 0.58f, 0.62f, 1}, {0.75f, 0.77f, 0.79f, 1}, {0.40f, 0.40f, 0.40f, 1}};
    // Names must match exactly, case included: "dusk" is unknown, so it is reported below and
    // drawn as day.
    if (skybox.empty() || skybox == "Day" || skybox == "Default-Skybox") return day;
    if (skybox == "Dusk") return dusk;
    if (skybox == "Night") return night;
    if (skybox == "Overcast") return overcast;
    static std::set<std::string> reported;
    // insert() gives true only for a name not yet in the set, so a sky asked for every frame is
    // logged once for the whole program, whichever engine asks.
    if (reported.insert(skybox).second)
        Log::warn("render: no sky material \"" + skybox + "\" (there are Day, Dusk, Night, Overcast); the plain sky is drawn");
    return day;
}

}  // namespace tg
