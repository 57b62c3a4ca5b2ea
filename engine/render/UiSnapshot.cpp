// Software drawing of the interface for snapshots: alpha-blended rects and text laid out by
// TextLayout, in the interface's drawing order.
#include "engine/render/UiSnapshot.h"

#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/render/TextLayout.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiSystem.h"

namespace tg {
namespace {

// Pixels are mixed as floats and turned into bytes only once, at the end, so stacked translucent
// parts don't add up rounding errors. writeUiSnapshot walks the elements in the order Ui::drawn
// gives them and, within a part, draws the image before the text, so later drawing covers earlier.
// Both drawing functions end in Picture::blend, the one place that clips to the picture.
struct Picture {
    int w, h;
    std::vector<float> rgb;  // linear in 0..1, three a pixel
    Picture(int width, int height) : w(width), h(height), rgb(static_cast<std::size_t>(width * height * 3), 0.0f) {
        for (std::size_t i = 0; i < rgb.size(); i += 3) {
            rgb[i] = UiBackdropColor.r;
            rgb[i + 1] = UiBackdropColor.g;
            rgb[i + 2] = UiBackdropColor.b;
        }
    }
    // Pixels off the picture are dropped here, so callers may pass negative or too large
    // coordinates. Opacity is alpha times coverage: 0.5 with 0.5 gives 0.25, which keeps three
    // quarters of the colour below.
    void blend(int x, int y, const Color& c, float coverage = 1.0f) {
        if (x < 0 || y < 0 || x >= w || y >= h) return;
        float a = std::clamp(c.a * coverage, 0.0f, 1.0f);
        float* p = &rgb[static_cast<std::size_t>((y * w + x) * 3)];
        p[0] = p[0] * (1 - a) + c.r * a;
        p[1] = p[1] * (1 - a) + c.g * a;
        p[2] = p[2] * (1 - a) + c.b * a;
    }
};

void drawImage(Picture& pic, const Image& image, const UiRect& rect) {
    const Rect r = rect.rectOnScreen();
    const Color c = image.drawColor();
    const Canvas* canvas = rect.canvas();
    // Visits every pixel the rect touches; the centre test then decides. A rect from 10.6 to 12.4
    // visits 10, 11 and 12 but paints only 11, whose centre 11.5 lies inside.
    for (int y = static_cast<int>(std::floor(r.min.y)); y < static_cast<int>(std::ceil(r.max.y)); ++y)
        for (int x = static_cast<int>(std::floor(r.min.x)); x < static_cast<int>(std::ceil(r.max.x)); ++x) {
            Vec2 screen(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
            if (!r.contains(screen)) continue;
            // The fill is tested in canvas coordinates, so an image without a canvas is drawn
            // whole.
            if (image.fill() < 1.0f && canvas && !image.filledAt(canvas->toCanvas(screen))) continue;
            pic.blend(x, y, c);
        }
}

void drawText(Picture& pic, const TextLayout& font, const Text& text, const UiRect& rect,
              LaidOutText& laid, std::vector<unsigned char>& bitmap) {
    font.layout(text, rect, laid);
    const Color c = text.drawColor();
    for (const PlacedGlyph& g : laid.glyphs) {
        // Resizes and zeroes the shared buffer, so nothing of the previous glyph remains.
        bitmap.assign(static_cast<std::size_t>(g.width * g.height), 0);
        font.renderGlyph(g.codepoint, laid.scale, bitmap.data(), g.width, g.height, g.width);
        for (int by = 0; by < g.height; ++by)
            for (int bx = 0; bx < g.width; ++bx)
                pic.blend(g.left + bx, g.top + by, c, bitmap[static_cast<std::size_t>(by * g.width + bx)] / 255.0f);
    }
}

}  // namespace

bool writeUiSnapshot(Engine& engine, const std::string& file, std::string& error) {
    const TextLayout& font = TextLayout::shared();
    LaidOutText laid;
    std::vector<unsigned char> bitmap;
    const Vec2 screen = Ui::screenSize();
    Picture pic(static_cast<int>(screen.x), static_cast<int>(screen.y));
    for (const UiElement& e : Ui::drawn(engine))
        for (const UiPart& p : e.parts) {
            if (p.image) drawImage(pic, *p.image, *e.rect);
            if (p.text) drawText(pic, font, *p.text, *e.rect, laid, bitmap);
        }
    std::vector<unsigned char> bytes(pic.rgb.size());
    // Clamped before scaling to stay within a byte; 0.5 becomes 127.5 and rounds to 128.
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<unsigned char>(std::lround(std::clamp(pic.rgb[i], 0.0f, 1.0f) * 255.0f));
    if (!stbi_write_png(file.c_str(), pic.w, pic.h, 3, bytes.data(), pic.w * 3)) {
        error = "cannot write " + file;
        return false;
    }
    // A missing font still yields a picture and true, with `error` set as a warning.
    if (!font.ok()) error = "no font at " + font.fontFile() + ": the text is missing";
    return true;
}

}  // namespace tg
