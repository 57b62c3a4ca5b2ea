// Software drawing of the interface for snapshots: alpha-blended rects and stb_truetype text, in
// the interface's drawing order.
#include "engine/render/UiSnapshot.h"

#include <stb_image_write.h>
#include <stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiSystem.h"

namespace tg {
namespace {

const char* const FontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

struct Picture {
    int w, h;
    std::vector<float> rgb;  // linear in 0..1, three a pixel
    Picture(int width, int height) : w(width), h(height), rgb(static_cast<std::size_t>(width * height * 3), 0.0f) {
        for (std::size_t i = 0; i < rgb.size(); i += 3) {
            rgb[i] = 0.16f;
            rgb[i + 1] = 0.17f;
            rgb[i + 2] = 0.19f;
        }
    }
    void blend(int x, int y, const Color& c, float coverage = 1.0f) {
        if (x < 0 || y < 0 || x >= w || y >= h) return;
        float a = std::clamp(c.a * coverage, 0.0f, 1.0f);
        float* p = &rgb[static_cast<std::size_t>((y * w + x) * 3)];
        p[0] = p[0] * (1 - a) + c.r * a;
        p[1] = p[1] * (1 - a) + c.g * a;
        p[2] = p[2] * (1 - a) + c.b * a;
    }
};

struct Font {
    std::vector<unsigned char> data;
    stbtt_fontinfo info{};
    bool ok = false;
    Font() {
        std::ifstream in(FontFile, std::ios::binary);
        data.assign(std::istreambuf_iterator<char>(in), {});
        ok = !data.empty() && stbtt_InitFont(&info, data.data(), stbtt_GetFontOffsetForIndex(data.data(), 0));
    }
};

// The code points of UTF-8 text ("·" is two bytes, one glyph); a byte that starts no valid
// sequence stands for itself, so that stray Latin-1 still shows as something.
std::vector<int> codepoints(const std::string& text) {
    std::vector<int> out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const int length = lead < 0x80           ? 1
                           : (lead >> 5) == 0x06 ? 2
                           : (lead >> 4) == 0x0E ? 3
                           : (lead >> 3) == 0x1E ? 4
                                                 : 0;
        int cp = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
        bool valid = length > 0 && i + static_cast<std::size_t>(length) <= text.size();
        for (int k = 1; valid && k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            if ((next & 0xC0) != 0x80) valid = false;
            cp = (cp << 6) | (next & 0x3F);
        }
        if (!valid) {
            out.push_back(lead);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += static_cast<std::size_t>(length);
    }
    return out;
}

float advanceOf(const Font& f, int cp, float scale) {
    int advance, lsb;
    stbtt_GetCodepointHMetrics(&f.info, cp, &advance, &lsb);
    return static_cast<float>(advance) * scale;
}

void drawImage(Picture& pic, const Image& image, const UiRect& rect) {
    const Rect r = rect.rectOnScreen();
    const Color c = image.drawColor();
    const Canvas* canvas = rect.canvas();
    for (int y = static_cast<int>(std::floor(r.min.y)); y < static_cast<int>(std::ceil(r.max.y)); ++y)
        for (int x = static_cast<int>(std::floor(r.min.x)); x < static_cast<int>(std::ceil(r.max.x)); ++x) {
            Vec2 screen(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
            if (!r.contains(screen)) continue;
            if (image.fill() < 1.0f && canvas && !image.filledAt(canvas->toCanvas(screen))) continue;
            pic.blend(x, y, c);
        }
}

// Breaks the text into lines that fit `width` pixels at `scale`.
std::vector<std::string> wrap(const Font& f, const std::string& text, float scale, float width) {
    auto measure = [&](const std::string& s) {
        float w = 0;
        for (int cp : codepoints(s)) w += advanceOf(f, cp, scale);
        return w;
    };
    std::vector<std::string> lines;
    std::string line, word;
    auto flushWord = [&] {
        std::string candidate = line.empty() ? word : line + " " + word;
        if (!line.empty() && measure(candidate) > width) {
            lines.push_back(line);
            line = word;
        } else {
            line = candidate;
        }
        word.clear();
    };
    for (char ch : text) {
        if (ch == ' ' || ch == '\n') {
            flushWord();
            if (ch == '\n') {
                lines.push_back(line);
                line.clear();
            }
        } else {
            word += ch;
        }
    }
    if (!word.empty() || !line.empty()) flushWord();
    if (!line.empty()) lines.push_back(line);
    return lines;
}

void drawText(Picture& pic, const Font& f, const Text& text, const UiRect& rect) {
    if (!f.ok || text.text.empty()) return;
    const Rect r = rect.rectOnScreen();
    const Canvas* canvas = rect.canvas();
    const float px = text.fontSize * (canvas ? canvas->scale() : 1.0f);
    const float scale = stbtt_ScaleForPixelHeight(&f.info, px);
    int ascent, descent, gap;
    stbtt_GetFontVMetrics(&f.info, &ascent, &descent, &gap);
    const float lineHeight = static_cast<float>(ascent - descent + gap) * scale;
    std::vector<std::string> lines = wrap(f, text.text, scale, r.size().x);
    const int col = static_cast<int>(text.alignment) % 3;  // left, centre, right
    const int row = static_cast<int>(text.alignment) / 3;  // top, middle, bottom
    const float block = lineHeight * static_cast<float>(lines.size());
    float y = row == 0 ? r.min.y : row == 1 ? r.center().y - block / 2 : r.max.y - block;
    const Color c = text.drawColor();
    for (const std::string& line : lines) {
        const std::vector<int> glyphs = codepoints(line);
        float width = 0;
        for (int cp : glyphs) width += advanceOf(f, cp, scale);
        float x = col == 0 ? r.min.x : col == 1 ? r.center().x - width / 2 : r.max.x - width;
        const float baseline = y + static_cast<float>(ascent) * scale;
        for (int cp : glyphs) {
            int w, h, xoff, yoff;
            unsigned char* bitmap = stbtt_GetCodepointBitmap(&f.info, scale, scale, cp, &w, &h, &xoff, &yoff);
            for (int by = 0; by < h; ++by)
                for (int bx = 0; bx < w; ++bx)
                    pic.blend(static_cast<int>(x) + xoff + bx, static_cast<int>(baseline) + yoff + by, c,
                              bitmap[by * w + bx] / 255.0f);
            stbtt_FreeBitmap(bitmap, nullptr);
            x += advanceOf(f, cp, scale);
        }
        y += lineHeight;
    }
}

}  // namespace

bool writeUiSnapshot(Engine& engine, const std::string& file, std::string& error) {
    static const Font font;
    const Vec2 screen = Ui::screenSize();
    Picture pic(static_cast<int>(screen.x), static_cast<int>(screen.y));
    Ui::forEachDrawn(engine, [&](GameObject& o, UiRect& rect) {
        for (auto& c : o.components()) {
            if (!c->alive() || !c->enabled()) continue;
            if (auto* image = dynamic_cast<Image*>(c.get())) drawImage(pic, *image, rect);
            if (auto* text = dynamic_cast<Text*>(c.get())) drawText(pic, font, *text, rect);
        }
    });
    std::vector<unsigned char> bytes(pic.rgb.size());
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<unsigned char>(std::lround(std::clamp(pic.rgb[i], 0.0f, 1.0f) * 255.0f));
    if (!stbi_write_png(file.c_str(), pic.w, pic.h, 3, bytes.data(), pic.w * 3)) {
        error = "cannot write " + file;
        return false;
    }
    if (!font.ok) error = "no font at " + std::string(FontFile) + ": the text is missing";
    return true;
}

}  // namespace tg
