// The interface drawn with OpenGL looks as the software snapshot draws it: the menu's colours,
// fills, translucent layers and every label's glyphs at the snapshot's pixels. The context is
// Mesa's offscreen one through SDL; a machine that cannot make it fails here, with SDL's reason.
#include <gtest/gtest.h>

#include <SDL.h>
#include <epoxy/gl.h>
#include <stb_image.h>
#include <stb_image_write.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/ads/AdNetwork.h"
#include "engine/ads/AdPlaceholders.h"
#include "engine/ads/LocalAdNetwork.h"
#include "engine/core/Log.h"
#include "engine/render/GlUiRenderer.h"
#include "engine/render/UiSnapshot.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiComponents.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiSystem.h"
#include "support/GameRun.h"
#include "support/TempDir.h"

namespace {

constexpr int Width = 1280;
constexpr int Height = 720;

// A hidden window with a GL 3.3 core context on SDL's offscreen driver, for the whole suite.
struct OffscreenGl {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    std::string error;

    OffscreenGl() {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            error = std::string("SDL_InitSubSystem(SDL_INIT_VIDEO): ") + SDL_GetError();
            return;
        }
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        window = SDL_CreateWindow("GlUiRendererTest", 0, 0, Width, Height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (!window) {
            error = std::string("SDL_CreateWindow: ") + SDL_GetError();
            return;
        }
        context = SDL_GL_CreateContext(window);
        if (!context) error = std::string("SDL_GL_CreateContext: ") + SDL_GetError();
    }
    ~OffscreenGl() {
        if (context) SDL_GL_DeleteContext(context);
        if (window) SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
};

// Pictures as rows of RGB bytes, top row first.
struct Picture {
    int w = 0, h = 0;
    std::vector<unsigned char> rgb;
    std::array<int, 3> at(int x, int y) const {
        const unsigned char* p = &rgb[static_cast<std::size_t>((y * w + x) * 3)];
        return {p[0], p[1], p[2]};
    }
};

Picture readBack(int w, int h) {
    Picture pic{w, h, std::vector<unsigned char>(static_cast<std::size_t>(w * h * 3))};
    std::vector<unsigned char> rows(pic.rgb.size());
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGB, GL_UNSIGNED_BYTE, rows.data());
    const auto stride = static_cast<std::size_t>(w * 3);
    for (int y = 0; y < h; ++y)  // GL's first row is the bottom one
        std::copy_n(&rows[static_cast<std::size_t>(h - 1 - y) * stride], stride, &pic.rgb[static_cast<std::size_t>(y) * stride]);
    return pic;
}

Picture snapshotOf(tg::Engine& engine) {
    tg::test::TempDir dir;
    const std::string file = dir.file("snapshot.png");
    std::string error;
    EXPECT_TRUE(tg::writeUiSnapshot(engine, file, error)) << error;
    EXPECT_EQ(error, "");
    int w = 0, h = 0, n = 0;
    unsigned char* px = stbi_load(file.c_str(), &w, &h, &n, 3);
    Picture pic;
    if (!px) return pic;
    pic.w = w;
    pic.h = h;
    pic.rgb.assign(px, px + w * h * 3);
    stbi_image_free(px);
    return pic;
}

// Where two pictures differ by more than `tolerance` in a channel, within a region.
struct Difference {
    int pixels = 0;
    int firstX = -1, firstY = -1;
    std::array<int, 3> gl{}, software{};
};

Difference compare(const Picture& gl, const Picture& software, int x0, int y0, int x1, int y1, int tolerance) {
    Difference d;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const auto a = gl.at(x, y), b = software.at(x, y);
            bool differs = false;
            for (int c = 0; c < 3; ++c) differs |= std::abs(a[c] - b[c]) > tolerance;
            if (!differs) continue;
            if (d.pixels++ == 0) {
                d.firstX = x;
                d.firstY = y;
                d.gl = a;
                d.software = b;
            }
        }
    return d;
}

std::string describe(const Difference& d) {
    std::ostringstream s;
    s << d.pixels << " pixels differ; the first at (" << d.firstX << ", " << d.firstY << ") is " << d.gl[0] << ","
      << d.gl[1] << "," << d.gl[2] << " in GL and " << d.software[0] << "," << d.software[1] << "," << d.software[2]
      << " in the snapshot";
    return s.str();
}

// Text is blended in eight bits a step in GL and in floats by the snapshot: a level or two apart.
constexpr int BlendTolerance = 2;

class GlUiRendererTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { gl = new OffscreenGl; }
    static void TearDownTestSuite() {
        delete gl;
        gl = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(gl->context) << "no offscreen GL 3.3 core context: " << gl->error;
        ASSERT_EQ(SDL_GL_MakeCurrent(gl->window, gl->context), 0) << SDL_GetError();
        renderer = std::make_unique<tg::GlUiRenderer>();
        ASSERT_TRUE(renderer->ok()) << renderer->error();
    }
    void TearDown() override { renderer.reset(); }

    Picture drawn(const tg::Engine& engine) {
        renderer->draw(engine, {static_cast<float>(Width), static_cast<float>(Height)});
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        return readBack(Width, Height);
    }

    static OffscreenGl* gl;
    std::unique_ptr<tg::GlUiRenderer> renderer;
};

OffscreenGl* GlUiRendererTest::gl = nullptr;

// The pixels the menu's snapshot test checks, read back from GL.
TEST_F(GlUiRendererTest, DrawsTheMenuAsAPlayerSeesIt) {
    tgtest::MissionScene menu("MainMenu");
    menu.seconds(1.5);  // the intro's buttons are home
    const Picture pic = drawn(menu.engine);
    EXPECT_EQ(pic.at(70, 240), (std::array<int, 3>{0x2E, 0x5E, 0x8C}));   // the Settings button
    EXPECT_EQ(pic.at(890, 240), (std::array<int, 3>{0x2E, 0x8C, 0x4E}));  // the Play button
    EXPECT_EQ(pic.at(890, 540), (std::array<int, 3>{0x8C, 0x2E, 0x2E}));  // the Quit button
    bool letter = false;  // a white letter of the title
    for (int x = 360; x < 920 && !letter; ++x) letter = pic.at(x, 95) == std::array<int, 3>{255, 255, 255};
    EXPECT_TRUE(letter);
}

// Whole scenes of the build, GL against the snapshot: the title and the briefing's wrapped lines
// land on the same pixels, and so do the house-ad banner's "·" and everything else.
TEST_F(GlUiRendererTest, ScenesOfTheBuildMatchTheirSnapshots) {
    struct Case {
        const char* scene;
        double seconds;
        // A region holding text, checked on its own first so that a fault names it.
        int x0, y0, x1, y1;
    } cases[] = {
        {"MainMenu", 1.5, 360, 40, 920, 140},  // the title
        {"Mission1", 3.0, 150, 420, 1130, 500},  // the briefing's two lines
    };
    // The house-ad banner shows over the briefing, as in a run.
    struct Installed {
        tg::LocalAdNetwork network;
        tgtest::InstalledAds installed{network};
    } ads;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        tgtest::MissionScene scene(c.scene);
        scene.engine.add<tg::AdPlaceholders>();
        scene.seconds(c.seconds);
        ads.network.closeRewardedVideo();  // the menu asks for one on arrival; the player closed it
        scene.frames(1);
        const Picture gl = drawn(scene.engine);
        const Picture software = snapshotOf(scene.engine);
        ASSERT_EQ(software.w, Width);
        ASSERT_EQ(software.h, Height);
        const Difference text = compare(gl, software, c.x0, c.y0, c.x1, c.y1, BlendTolerance);
        EXPECT_EQ(text.pixels, 0) << "in the text: " << describe(text);
        const Difference all = compare(gl, software, 0, 0, Width, Height, BlendTolerance);
        EXPECT_EQ(all.pixels, 0) << describe(all);
        // The text region is not empty: some pixel there is neither the backdrop nor the panel.
        bool ink = false;
        for (int y = c.y0; y < c.y1 && !ink; ++y)
            for (int x = c.x0; x < c.x1 && !ink; ++x) ink = gl.at(x, y)[0] > 200;
        EXPECT_TRUE(ink);
    }
}

// A small interface of its own: one canvas and what a test puts on it.
struct Board {
    tg::Engine engine;
    tg::UiSystem& ui = engine.add<tg::UiSystem>();
    tg::GameObject* canvas = nullptr;

    Board() {
        tg::Log::setConsole(false);
        tg::registerUiComponents();
        canvas = &engine.createObject("Canvas");
        canvas->addComponent<tg::Canvas>();
    }
    ~Board() { tg::Log::setConsole(true); }

    // An element `size` big with its lower left corner at `at`, in canvas units.
    tg::GameObject& element(const char* name, tg::Vec2 at, tg::Vec2 size) {
        tg::GameObject& o = engine.createObject(name, canvas);
        auto& r = o.addComponent<tg::UiRect>();
        r.anchorMin = r.anchorMax = {0.0f, 0.0f};
        r.pivot = {0.0f, 0.0f};
        r.anchoredPosition = at;
        r.size = size;
        return o;
    }
    tg::Image& image(const char* name, tg::Vec2 at, tg::Vec2 size, tg::Color color) {
        auto& i = element(name, at, size).addComponent<tg::Image>();
        i.color = color;
        return i;
    }
};

TEST_F(GlUiRendererTest, FillsShowTheShareOfTheImageTheSnapshotShows) {
    struct Case {
        tg::FillMethod method;
        float fraction;
    } cases[] = {
        {tg::FillMethod::Horizontal, 0.0f}, {tg::FillMethod::Horizontal, 0.37f}, {tg::FillMethod::Horizontal, 1.0f},
        {tg::FillMethod::Radial, 0.1f},     {tg::FillMethod::Radial, 0.3f},       {tg::FillMethod::Radial, 0.5f},
        {tg::FillMethod::Radial, 0.625f},   {tg::FillMethod::Radial, 0.9f},       {tg::FillMethod::Radial, 1.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << (c.method == tg::FillMethod::Radial ? "radial " : "horizontal ")
                                          << c.fraction);
        Board board;
        // A wide rect, so that the fan's rim runs along edges of two lengths, with a translucent
        // plate laid over its right end.
        tg::Image& gauge = board.image("Gauge", {300, 200}, {360, 200}, {0.9f, 0.6f, 0.1f, 1.0f});
        gauge.fillMethod = c.method;
        gauge.fillFraction = c.fraction;
        board.image("Plate", {600, 150}, {300, 150}, {0.1f, 0.3f, 0.9f, 0.5f});
        const Picture gl = drawn(board.engine);
        const Picture software = snapshotOf(board.engine);
        // The gauge is y 320..520 on the screen: what the snapshot fills, GL fills, give or take a
        // pixel whose centre sits on the fan's edge.
        const Difference d = compare(gl, software, 250, 250, 850, 600, BlendTolerance);
        EXPECT_LE(d.pixels, 3) << describe(d);
        // Half way round the filled part, and half way round the rest, part way to the rim.
        const float f = std::clamp(c.fraction, 0.0f, 1.0f);
        const tg::Vec2 centre(480, 420);
        auto probe = [&](float turn) {
            if (c.method == tg::FillMethod::Horizontal) return tg::Vec2(300 + turn * 360, 340);
            const float a = turn * 2.0f * 3.14159265f;
            return tg::Vec2(centre.x + 60 * std::sin(a), centre.y - 60 * std::cos(a));
        };
        const std::array<int, 3> orange{230, 153, 26};
        if (f > 0.0f) {
            const tg::Vec2 in = probe(f / 2);
            EXPECT_EQ(gl.at(static_cast<int>(in.x), static_cast<int>(in.y)), orange);
        }
        if (f < 1.0f) {
            const tg::Vec2 out = probe(f + (1 - f) / 2);
            EXPECT_NE(gl.at(static_cast<int>(out.x), static_cast<int>(out.y)), orange);
        }
    }
}

// Every alignment, wrapped lines, two sizes and more distinct letters than the first atlas holds:
// GL's glyphs sit on the snapshot's pixels, on the frame that bakes them and on the next.
TEST_F(GlUiRendererTest, LabelsLandWhereTheSnapshotPutsThem) {
    Board board;
    const char* const words = "Clear the market square before they scatter into the alleys";
    for (int i = 0; i < 9; ++i) {
        const std::string name = "Label" + std::to_string(i);
        tg::GameObject& o = board.element(name.c_str(), {20.0f + 410.0f * static_cast<float>(i % 3),
                                                         20.0f + 150.0f * static_cast<float>(i / 3)},
                                          {390, 140});
        o.addComponent<tg::Image>().color = {0.2f, 0.2f, 0.25f, 1.0f};
        auto& t = o.addComponent<tg::Text>();
        t.text = words;
        t.fontSize = i % 2 ? 27.0f : 20.0f;
        t.alignment = static_cast<tg::TextAlignment>(i);
        t.color = {1.0f, 0.95f, 0.8f, i == 4 ? 0.6f : 1.0f};
    }
    // Then a large line of more letters than the atlas of its size first holds: it grows between
    // frames, with the earlier glyphs kept where they were.
    auto utf8 = [](int cp) { return std::string{static_cast<char>(0xC0 | (cp >> 6)), static_cast<char>(0x80 | (cp & 0x3F))}; };
    std::string greek, cyrillic;
    for (int cp = 0x391; cp < 0x3AA; ++cp) greek += utf8(cp);
    for (int cp = 0x410; cp < 0x450; ++cp) cyrillic += utf8(cp);
    tg::GameObject& big = board.element("Big", {0, 470}, {1280, 250});
    auto& t = big.addComponent<tg::Text>();
    t.fontSize = 96.0f;
    t.color = {1.0f, 1.0f, 1.0f, 1.0f};

    struct Frame {
        const char* what;
        std::string text;
    } frames[] = {
        {"the frame that bakes the first glyphs", "ABCDEFGHIJKLMNOPQRSTUVWXYZ " + greek},
        {"a frame that adds more than the atlas holds", greek + " " + cyrillic},
        {"a frame of glyphs all baked before", cyrillic + " ABCDEFGHIJKLMNOPQRSTUVWXYZ"},
    };
    for (const Frame& f : frames) {
        SCOPED_TRACE(f.what);
        t.text = f.text;
        const Picture gl = drawn(board.engine);
        const Picture software = snapshotOf(board.engine);
        const Difference d = compare(gl, software, 0, 0, Width, Height, BlendTolerance);
        EXPECT_EQ(d.pixels, 0) << describe(d);
    }
}

// A label whose size changes every frame (a pulsing score, say) makes a new atlas each time; the
// old ones go, and a size that comes back is baked again and still lands right.
TEST_F(GlUiRendererTest, TextOfSizesThatComeAndGoStaysRight) {
    Board board;
    std::vector<tg::Text*> labels;
    for (int i = 0; i < 16; ++i) {
        tg::GameObject& o = board.element(("Score" + std::to_string(i)).c_str(),
                                          {20.0f + 310.0f * static_cast<float>(i % 4), 20.0f + 170.0f * static_cast<float>(i / 4)},
                                          {300, 160});
        auto& t = o.addComponent<tg::Text>();
        t.text = "Score 1234";
        t.color = {1.0f, 1.0f, 0.6f, 1.0f};
        t.alignment = tg::TextAlignment::Center;
        labels.push_back(&t);
    }
    for (float base : {14.0f, 30.0f, 14.0f}) {  // sixteen sizes, sixteen others, the first again
        SCOPED_TRACE(::testing::Message() << "sizes from " << base);
        for (std::size_t i = 0; i < labels.size(); ++i) labels[i]->fontSize = base + static_cast<float>(i);
        const Picture gl = drawn(board.engine);
        const Picture software = snapshotOf(board.engine);
        const Difference d = compare(gl, software, 0, 0, Width, Height, BlendTolerance);
        EXPECT_EQ(d.pixels, 0) << describe(d);
    }
}

TEST(GlUiRendererWithoutContext, SaysWhyItCannotDraw) {
    SDL_GL_MakeCurrent(nullptr, nullptr);
    tg::LogCapture log;
    tg::Log::setConsole(false);
    tg::GlUiRenderer renderer;
    tg::Log::setConsole(true);
    EXPECT_FALSE(renderer.ok());
    EXPECT_EQ(renderer.error().rfind("render: ", 0), 0u) << renderer.error();
    EXPECT_TRUE(log.contains(tg::LogLevel::Error, renderer.error()));
    tg::Engine engine;
    renderer.draw(engine, {640, 360});  // does nothing, and does not crash
}

}  // namespace
