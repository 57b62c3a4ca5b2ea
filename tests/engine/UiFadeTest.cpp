// Cross-fading a graphic's opacity: in game time or real time, behind a slowed clock, at once, and
// what deactivation does to a fade.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiComponents.h"
#include "engine/ui/UiSystem.h"

using namespace tg;

namespace {

// Sixty steps make one second of real time, so 30 frames take a one-second real-time fade half
// way.
constexpr double Step = 1.0 / 60.0;

struct UiFadeTest : ::testing::Test {
    void SetUp() override {
        Log::setConsole(false);
        registerUiComponents();
        hud.addComponent<Canvas>();
    }
    void TearDown() override { Log::setConsole(true); }

    void frames(int n) {
        for (int i = 0; i < n; ++i) engine.frame(Step);
    }
    template <class T>
    T& graphic(const char* name) {
        return engine.createObject(name, &hud).addComponent<T>();
    }

    // Members are built in the order they are declared and before SetUp runs, so engine has to
    // stay above ui and hud, which are made from it.
    Engine engine;
    UiSystem& ui = engine.add<UiSystem>();
    GameObject& hud = engine.createObject("HUD");
};

TEST_F(UiFadeTest, BehindASlowedClockOnlyARealTimeFadeGetsAnywhere) {
    Time::setTimeScale(0.001f);  // as behind a pause panel
    Image& scaled = graphic<Image>("Scaled");
    Image& real = graphic<Image>("Real");
    Text& label = graphic<Text>("Label");
    scaled.crossFadeAlpha(0.0f, 1.0f, false);
    real.crossFadeAlpha(0.0f, 1.0f, true);
    label.crossFadeAlpha(0.0f, 0.002f, false);  // 2 ms of game time: 2 s of real time at this scale

    // Half a second of real time is 0.0005 s of game time here. The real fade is half done, the
    // scaled one has lost 0.0005 of its opacity, and the label has covered 0.0005 / 0.002, a
    // quarter, which leaves 0.75.
    frames(30);
    EXPECT_NEAR(real.opacity(), 0.5f, 1e-4);
    EXPECT_NEAR(scaled.opacity(), 1.0f - 0.0005f, 1e-5);
    EXPECT_NEAR(label.opacity(), 0.75f, 1e-3);

    frames(30);
    EXPECT_EQ(real.opacity(), 0.0f);
    EXPECT_FALSE(real.fading());
    EXPECT_NEAR(scaled.opacity(), 1.0f - 0.001f, 1e-5);
    EXPECT_TRUE(scaled.fading());

    // Back at full speed the game-time fades go on from where they stood.
    Time::setTimeScale(1.0f);
    // The scaled fade has used 0.001 s and needs 0.999 s more. 59 frames add about 0.983 s, just
    // short of that, and the 60th carries it past the end.
    frames(59);
    EXPECT_TRUE(scaled.fading());
    frames(1);
    EXPECT_EQ(scaled.opacity(), 0.0f);
    EXPECT_EQ(label.opacity(), 0.0f);
    EXPECT_FALSE(label.fading());
}

TEST_F(UiFadeTest, AFadeStartsFromTheOpacityItFindsAndKeepsTheColoursOwnAlpha) {
    Image& fade = graphic<Image>("FadeImage");
    fade.color = {0, 0, 0, 0.8f};
    fade.crossFadeAlpha(0.0f, 1.0f, true);
    frames(30);
    ASSERT_NEAR(fade.opacity(), 0.5f, 1e-4);
    // The drawn alpha is the colour's own alpha times the opacity: 0.8 * 0.5 = 0.4.
    EXPECT_NEAR(fade.drawColor().a, 0.4f, 1e-4);

    // Turned back half-way: from 0.5 up to 1 over the next second.
    fade.crossFadeAlpha(1.0f, 1.0f, true);
    frames(30);
    EXPECT_NEAR(fade.opacity(), 0.75f, 1e-4);
    frames(30);
    EXPECT_EQ(fade.opacity(), 1.0f);
    EXPECT_NEAR(fade.drawColor().a, 0.8f, 1e-6);
    EXPECT_EQ(fade.color.a, 0.8f);
}

TEST_F(UiFadeTest, SomeFadesTakeEffectAtOnce) {
    struct Case {
        const char* what;
        float duration;
        bool active;
    } cases[] = {
        {"no duration", 0.0f, true},
        {"a negative duration", -1.0f, true},
        {"an inactive graphic", 1.0f, false},
    };
    for (const Case& c : cases) {
        Image& image = graphic<Image>(c.what);
        // Deactivation has to come before the fade is asked for, or the third case would start an
        // ordinary one-second fade.
        image.gameObject().setActive(c.active);
        image.crossFadeAlpha(0.25f, c.duration, false);
        EXPECT_EQ(image.opacity(), 0.25f) << c.what;
        EXPECT_FALSE(image.fading()) << c.what;
    }
}

TEST_F(UiFadeTest, DeactivatingAGraphicEndsItsFadeWhereItStands) {
    Image& image = graphic<Image>("FadeImage");
    image.crossFadeAlpha(0.0f, 1.0f, false);
    frames(15);
    ASSERT_NEAR(image.opacity(), 0.75f, 1e-4);
    image.gameObject().setActive(false);
    // The fade had 0.75 s left, so a second spent inactive and another active would each be enough
    // to finish it if it ran on or resumed.
    frames(60);
    image.gameObject().setActive(true);
    frames(60);
    EXPECT_NEAR(image.opacity(), 0.75f, 1e-4);
    EXPECT_FALSE(image.fading());
}

// A plain TEST rather than TEST_F, because the fixture would add a UiSystem. No frame is run, so
// the opacity can only reach 0 within the call itself.
TEST(UiFade, WithoutAUiSystemAFadeTakesEffectAtOnce) {
    registerUiComponents();
    ASSERT_EQ(UiSystem::current(), nullptr);
    Engine engine;
    GameObject& o = engine.createObject("FadeImage");
    o.addComponent<Canvas>();
    Image& image = o.addComponent<Image>();
    image.crossFadeAlpha(0.0f, 1.0f, true);
    EXPECT_EQ(image.opacity(), 0.0f);
    EXPECT_FALSE(image.fading());
}

}  // namespace
