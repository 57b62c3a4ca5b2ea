// The scene-wide drawing settings belong to their engine, and every scene starts from the defaults.
#include <gtest/gtest.h>

#include "engine/render/RenderSettings.h"
#include "support/EngineFixture.h"

using namespace tg;

namespace {

// Holds that drawing settings are kept per engine and that a scene change resets them in place.
struct RenderSettingsTest : tgtest::EngineFixture {};

TEST_F(RenderSettingsTest, EachSceneStartsFromTheDefaultsAndEachEngineHasItsOwn) {
    EXPECT_EQ(RenderSettings::read(engine).skybox, "") << "an engine with none reads the defaults";
    RenderSettings& s = RenderSettings::of(engine);
    s.skybox = "Night";
    s.fog = false;
    {
        Engine other;
        EXPECT_EQ(RenderSettings::read(other).skybox, "");
        RenderSettings::of(other).skybox = "Dusk";
    }
    EXPECT_EQ(RenderSettings::read(engine).skybox, "Night");

    // The change is only requested here; the next frame carries it out.
    engine.requestSceneChange("Town", 1, "", [](Engine&, Scene&) { return true; });
    frames(1);
    EXPECT_EQ(RenderSettings::read(engine).skybox, "");
    EXPECT_TRUE(RenderSettings::read(engine).fog);
    // A reference taken from of() stays good across a scene change, since the object is reset and
    // not replaced.
    EXPECT_EQ(&RenderSettings::of(engine), &s) << "the same settings, back to their defaults";
}

}  // namespace
