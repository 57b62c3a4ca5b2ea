// Interface layout as a designer sees it: rects from anchors, pivot, size and position, canvases
// scaled to screens of other sizes and shapes, and how much of an image a fill shows.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiComponents.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/UiTweens.h"
#include "engine/tween/Tween.h"

using namespace tg;

namespace {

struct UiLayoutTest : ::testing::Test {
    void SetUp() override {
        Log::setConsole(false);
        registerUiComponents();
    }
    // The console switch is static and outlives the fixture, so it is turned back on for whatever
    // test runs next.
    void TearDown() override { Log::setConsole(true); }

    Engine engine;
    // Made from engine, so it has to stay declared below it.
    UiSystem& ui = engine.add<UiSystem>();

    GameObject& canvasObject() {
        GameObject& o = engine.createObject("HUD");
        o.addComponent<Canvas>();
        return o;
    }
    // The rect comes back with its defaults, and tests lean on them: an element given only a size
    // sits centred on its parent, with anchors and pivot in the middle.
    UiRect& element(GameObject& parent, const char* name) {
        return engine.createObject(name, &parent).addComponent<UiRect>();
    }
};

// Compares edge by edge with a small tolerance, since scaled layouts are not exact in floats. The
// label tells the cases of a loop apart when one fails.
void expectRect(const Rect& got, Vec2 min, Vec2 max, const std::string& what) {
    EXPECT_NEAR(got.min.x, min.x, 1e-3) << what;
    EXPECT_NEAR(got.min.y, min.y, 1e-3) << what;
    EXPECT_NEAR(got.max.x, max.x, 1e-3) << what;
    EXPECT_NEAR(got.max.y, max.y, 1e-3) << what;
}

// On each axis the lower edge is anchorMin * parent + position - pivot * size, and the upper edge
// is anchorMax * parent + position + (1 - pivot) * size. For the upper right corner case, x runs
// from 1280 - 10 - 200 = 1070 to 1280 - 10 = 1270. Where the anchors are apart, size is added to
// the span between them, so -40 with a middle pivot takes 20 off either side.
TEST_F(UiLayoutTest, AnchorsPivotSizeAndPositionPlaceARectOnTheCanvas) {
    struct Case {
        const char* what;
        Vec2 anchorMin, anchorMax, pivot, size, position;
        Vec2 min, max;  // expected, in canvas units of a 1280x720 canvas
    } cases[] = {
        {"centred", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {100, 50}, {0, 0}, {590, 335}, {690, 385}},
        {"centred and moved", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {100, 50}, {30, -20}, {620, 315}, {720, 365}},
        {"lower left corner", {0, 0}, {0, 0}, {0, 0}, {100, 50}, {10, 20}, {10, 20}, {110, 70}},
        {"upper right corner", {1, 1}, {1, 1}, {1, 1}, {200, 100}, {-10, -10}, {1070, 610}, {1270, 710}},
        {"pivot at the top left of a centred rect", {.5f, .5f}, {.5f, .5f}, {0, 1}, {100, 100}, {0, 0},
         {640, 260}, {740, 360}},
        {"stretched over the whole canvas", {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {0, 0}, {0, 0}, {1280, 720}},
        {"stretched with a margin", {0, 0}, {1, 1}, {.5f, .5f}, {-40, -20}, {0, 0}, {20, 10}, {1260, 710}},
        {"stretched, the pivot's side stays put", {0, 0}, {1, 1}, {0, 0}, {-100, 0}, {0, 0}, {0, 0}, {1180, 720}},
        {"a bar along the top", {0, 1}, {1, 1}, {.5f, 1}, {0, 80}, {0, 0}, {0, 640}, {1280, 720}},
        {"a bar along the top, moved down", {0, 1}, {1, 1}, {.5f, 1}, {0, 80}, {0, -5}, {0, 635}, {1280, 715}},
        {"the right half", {.5f, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {0, 0}, {640, 0}, {1280, 720}},
    };
    GameObject& hud = canvasObject();
    for (const Case& c : cases) {
        UiRect& r = element(hud, c.what);
        r.anchorMin = c.anchorMin;
        r.anchorMax = c.anchorMax;
        r.pivot = c.pivot;
        r.size = c.size;
        r.anchoredPosition = c.position;
        // Read straight after the fields are set, with no frame run in between, so the layout has
        // to follow the fields when it is asked for.
        expectRect(r.rectInCanvas(), c.min, c.max, c.what);
    }
}

TEST_F(UiLayoutTest, ChildrenAreLaidOutInsideTheirParentsRect) {
    GameObject& hud = canvasObject();
    UiRect& panel = element(hud, "Panel");  // 400x300, centred
    panel.size = {400, 300};
    // An object without a rect between two elements leaves the layout alone.
    GameObject& group = engine.createObject("Group", &panel.gameObject());
    // Its direct parent, Group, has no UiRect, so the corner it is anchored to must be the
    // panel's, at (840, 510). Moved in by 5, its upper right is (835, 505).
    UiRect& close = engine.createObject("Close", &group).addComponent<UiRect>();
    close.anchorMin = close.anchorMax = close.pivot = {1, 1};
    close.size = {40, 40};
    close.anchoredPosition = {-5, -5};
    UiRect& body = element(panel.gameObject(), "Body");
    body.anchorMin = {0, 0};
    body.anchorMax = {1, 1};
    // Stretched over the 400x300 panel this gives 380x240. Centred, y would run from 240 to 480;
    // the position below lowers that by 20, to 220 and 460.
    body.size = {-20, -60};
    body.anchoredPosition = {0, -20};  // room for a title above
    UiRect& line = element(body.gameObject(), "Line");
    // Anchored along the body's lower edge with the pivot at the foot, so it takes the body's full
    // width of 380 and grows 30 upwards from y 220.
    line.anchorMin = {0, 0};
    line.anchorMax = {1, 0};
    line.pivot = {.5f, 0};
    line.size = {0, 30};

    expectRect(panel.rectInCanvas(), {440, 210}, {840, 510}, "panel");
    expectRect(close.rectInCanvas(), {795, 465}, {835, 505}, "close button in the panel's corner");
    expectRect(body.rectInCanvas(), {450, 220}, {830, 460}, "body");
    expectRect(line.rectInCanvas(), {450, 220}, {830, 250}, "line along the body's foot");

    // Moving the parent moves the children with it.
    panel.anchoredPosition = {100, 0};
    // Line is two levels below the panel, so the shift of 100 has to pass through body to reach
    // it.
    expectRect(line.rectInCanvas(), {550, 220}, {930, 250}, "line after the panel moved");
}

// The scale is the smaller of width / 1280 and height / 720, and the canvas size is the screen
// divided by that scale. For 2560x1080 the ratios are 2 and 1.5, so the scale is 1.5 and the
// canvas is about 1706.67 wide by 720 high. Neither side of the canvas drops below 1280x720.
TEST_F(UiLayoutTest, CanvasScalesByTheSmallerRatioAndKeepsEdgesOnScreenEdges) {
    struct Case {
        Vec2 screen;
        float scale;
        Vec2 canvasSize;
        Rect cornerOnScreen;  // a 100x50 rect hugging the canvas's upper right corner
    } cases[] = {
        {{1280, 720}, 1.0f, {1280, 720}, {{1180, 0}, {1280, 50}}},
        {{1920, 1080}, 1.5f, {1280, 720}, {{1770, 0}, {1920, 75}}},
        {{640, 360}, 0.5f, {1280, 720}, {{590, 0}, {640, 25}}},
        {{2560, 1080}, 1.5f, {2560 / 1.5f, 720}, {{2410, 0}, {2560, 75}}},  // wider: room across
        {{1280, 1024}, 1.0f, {1280, 1024}, {{1180, 0}, {1280, 50}}},          // taller: room up and down
    };
    GameObject& hud = canvasObject();
    Canvas& canvas = *hud.getComponent<Canvas>();
    UiRect& corner = element(hud, "Corner");
    corner.anchorMin = corner.anchorMax = corner.pivot = {1, 1};
    corner.size = {100, 50};
    for (const Case& c : cases) {
        std::string what = std::to_string(int(c.screen.x)) + "x" + std::to_string(int(c.screen.y));
        // The canvas and the corner were built before this call and are not touched again, so a
        // change of screen size has to reach existing elements.
        ui.setScreenSize(c.screen);
        EXPECT_FLOAT_EQ(canvas.scale(), c.scale) << what;
        EXPECT_NEAR(canvas.size().x, c.canvasSize.x, 1e-2) << what;
        EXPECT_NEAR(canvas.size().y, c.canvasSize.y, 1e-2) << what;
        // On screen y runs downwards, so the canvas's top edge is 0. At scale 1.5 the 100x50
        // corner covers 150x75 pixels, from (1770, 0) to (1920, 75) on 1920x1080.
        expectRect(corner.rectOnScreen(), c.cornerOnScreen.min, c.cornerOnScreen.max, what);
    }
}

TEST_F(UiLayoutTest, ScreenPointsRunFromTheTopLeftAndCanvasPointsFromTheLowerLeft) {
    ui.setScreenSize({1920, 1080});
    GameObject& hud = canvasObject();
    Canvas& canvas = *hud.getComponent<Canvas>();
    UiRect& r = element(hud, "Button");
    r.anchorMin = r.anchorMax = r.pivot = {0, 0};
    r.size = {100, 50};
    r.anchoredPosition = {10, 20};
    // The canvas rect (10, 20) to (110, 70) is scaled by 1.5 to (15, 30) to (165, 105), then y is
    // turned over: 1080 - 105 = 975 and 1080 - 30 = 1050. The canvas's lower edge thus becomes the
    // larger screen y.
    expectRect(r.rectOnScreen(), {15, 975}, {165, 1050}, "lower left button on a 1920x1080 screen");
    // The way back for the button's lower left corner: 15 / 1.5 = 10 and (1080 - 1050) / 1.5 = 20.
    Vec2 p = canvas.toCanvas({15, 1050});
    EXPECT_NEAR(p.x, 10, 1e-3);
    EXPECT_NEAR(p.y, 20, 1e-3);
    Vec2 back = canvas.toScreen(p);
    EXPECT_NEAR(back.x, 15, 1e-3);
    EXPECT_NEAR(back.y, 1050, 1e-3);

    // A screen with no area is refused and the old size kept.
    LogCapture log;
    // One zero side is enough for a refusal, and the valid height is not taken over by itself
    // either.
    ui.setScreenSize({0, 1080});
    EXPECT_EQ(ui.screenSize(), Vec2(1920, 1080));
    EXPECT_TRUE(log.containsSubstring(LogLevel::Warn, "ui: a screen of 0x1080 has no area"));
}

TEST_F(UiLayoutTest, FillShowsAPartOfTheImage) {
    GameObject& hud = canvasObject();
    UiRect& r = element(hud, "Bar");
    r.anchorMin = r.anchorMax = r.pivot = {0, 0};
    r.size = {100, 100};  // (0, 0) to (100, 100); its centre is (50, 50)
    Image& image = r.gameObject().addComponent<Image>();

    // Canvas points. The four corner ones lie on the diagonals, at 45, 135, 225 and 315 degrees
    // clockwise from the top, well away from the quarter lines where a fill of 0.25, 0.5 or 0.75
    // ends. For a horizontal fill, middleRight needs a fraction above 0.6.
    const Vec2 left{10, 50}, middleRight{60, 50}, upperRight{75, 75}, lowerRight{75, 25}, lowerLeft{25, 25},
        upperLeft{25, 75}, outside{150, 50};
    struct Case {
        FillMethod method;
        float fraction;
        Vec2 point;
        bool filled;
    } cases[] = {
        {FillMethod::Horizontal, 1.0f, middleRight, true},
        {FillMethod::Horizontal, 0.5f, left, true},
        {FillMethod::Horizontal, 0.5f, middleRight, false},
        {FillMethod::Horizontal, 0.65f, middleRight, true},
        {FillMethod::Horizontal, 0.0f, left, false},
        {FillMethod::Horizontal, -0.5f, left, false},  // below 0 shows nothing
        {FillMethod::Horizontal, 1.5f, middleRight, true},  // above 1 shows it all
        {FillMethod::Horizontal, 1.0f, outside, false},
        // Radial: clockwise from twelve o'clock.
        {FillMethod::Radial, 0.25f, upperRight, true},
        {FillMethod::Radial, 0.25f, lowerRight, false},
        {FillMethod::Radial, 0.5f, lowerRight, true},
        {FillMethod::Radial, 0.5f, lowerLeft, false},
        {FillMethod::Radial, 0.75f, lowerLeft, true},
        {FillMethod::Radial, 0.75f, upperLeft, false},
        {FillMethod::Radial, 1.0f, upperLeft, true},
        {FillMethod::Radial, 0.0f, upperRight, false},
    };
    // One image serves all the cases, so filledAt has to go by the method and fraction as they
    // stand at each call.
    for (const Case& c : cases) {
        image.fillMethod = c.method;
        image.fillFraction = c.fraction;
        EXPECT_EQ(image.filledAt(c.point), c.filled)
            << (c.method == FillMethod::Radial ? "radial " : "horizontal ") << c.fraction << " at (" << c.point.x
            << ", " << c.point.y << ")";
    }
}

}  // namespace

namespace {

// Uses no fixture, canvas or UiSystem: the tween only changes anchoredPosition, which is read back
// directly. The test therefore silences the log and turns it on again itself.
TEST(UiTweens, MovesARectsAnchoredPositionFromWhereItStandsWhenItStarts) {
    tg::Log::setConsole(false);
    tg::registerUiComponents();
    tg::Engine engine;
    tg::TweenSystem& tweens = engine.add<tg::TweenSystem>();
    tg::GameObject& o = engine.createObject("Header");
    auto& rect = o.addComponent<tg::UiRect>();
    rect.anchoredPosition = {0, 400};
    // The result is not kept; the tween runs on in the TweenSystem as the engine's frames pass.
    tg::moveAnchored(tweens, rect, {0, 0}, 0.5f).delay(0.25f).ease(tg::Ease::Linear);
    rect.anchoredPosition = {100, 400};  // moved again before the tween starts: it starts from here
    for (int i = 0; i < 30; ++i) engine.frame(1.0 / 60);  // the delay and half the move
    // 30 frames are 0.5 s: 0.25 s of delay and 0.25 s of the 0.5 s move, half way from (100, 400)
    // to (0, 0). Had the start been taken when the tween was made, x would be 0 here. The
    // tolerances are a little under half of what one frame moves.
    EXPECT_NEAR(rect.anchoredPosition.x, 50.0f, 1.5f);
    EXPECT_NEAR(rect.anchoredPosition.y, 200.0f, 6.0f);
    // Delay and move take 0.75 s together, and 50 frames in all make about 0.83 s, so the tween is
    // over and must rest on its target without overshooting.
    for (int i = 0; i < 20; ++i) engine.frame(1.0 / 60);
    EXPECT_FLOAT_EQ(rect.anchoredPosition.x, 0.0f);
    EXPECT_FLOAT_EQ(rect.anchoredPosition.y, 0.0f);
    tg::Log::setConsole(true);
}

}  // namespace
