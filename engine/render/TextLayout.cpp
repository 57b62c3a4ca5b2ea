// The interface's font, UTF-8 decoding, word wrap, alignment and glyph placement.
#include "engine/render/TextLayout.h"

#include <stb_truetype.h>

#include <fstream>
#include <iterator>

#include "engine/ui/Canvas.h"
#include "engine/ui/UiRect.h"

namespace tg {

const char* const TextLayout::DefaultFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

const TextLayout& TextLayout::shared() {
    static const TextLayout font(DefaultFontFile);
    return font;
}

TextLayout::TextLayout(const std::string& fontFile) : fontFile_(fontFile), info_(std::make_unique<stbtt_fontinfo>()) {
    std::ifstream in(fontFile, std::ios::binary);
    data_.assign(std::istreambuf_iterator<char>(in), {});
    const int offset = data_.empty() ? -1 : stbtt_GetFontOffsetForIndex(data_.data(), 0);
    ok_ = offset >= 0 && stbtt_InitFont(info_.get(), data_.data(), offset);
    if (ok_) stbtt_GetFontVMetrics(info_.get(), &ascent_, &descent_, &lineGap_);
}

TextLayout::~TextLayout() = default;

void TextLayout::decodeUtf8(const std::string& text, std::vector<int>& out) {
    out.clear();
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
}

float TextLayout::scaleFor(float pixelHeight) const {
    return ok_ ? stbtt_ScaleForPixelHeight(info_.get(), pixelHeight) : 0.0f;
}

float TextLayout::advance(int codepoint, float scale) const {
    if (!ok_) return 0.0f;
    int advance, lsb;
    stbtt_GetCodepointHMetrics(info_.get(), codepoint, &advance, &lsb);
    return static_cast<float>(advance) * scale;
}

void TextLayout::glyphBox(int codepoint, float scale, int& x0, int& y0, int& x1, int& y1) const {
    x0 = y0 = x1 = y1 = 0;
    if (ok_) stbtt_GetCodepointBitmapBox(info_.get(), codepoint, scale, scale, &x0, &y0, &x1, &y1);
}

void TextLayout::renderGlyph(int codepoint, float scale, unsigned char* out, int width, int height,
                             int stride) const {
    if (ok_ && width > 0 && height > 0)
        stbtt_MakeCodepointBitmap(info_.get(), out, width, height, stride, scale, scale, codepoint);
}

void TextLayout::layout(const Text& text, const UiRect& rect, LaidOutText& out) const {
    const Canvas* canvas = rect.canvas();
    layout(text.text, text.fontSize * (canvas ? canvas->scale() : 1.0f), rect.rectOnScreen(), text.alignment, out);
}

void TextLayout::layout(const std::string& text, float pixelHeight, const Rect& r, TextAlignment alignment,
                        LaidOutText& out) const {
    out.lines.clear();
    out.glyphs.clear();
    out.pixelHeight = pixelHeight;
    out.scale = scaleFor(pixelHeight);
    if (!ok_ || text.empty()) return;
    const float scale = out.scale;
    const float maxWidth = r.size().x;
    std::vector<int>& cps = out.codepoints;
    decodeUtf8(text, cps);

    // Word wrap. Words are split at spaces and newlines; a word joins the line, with the space
    // before it, unless the line would then be wider than the rect, in which case the line ends
    // and the word starts the next one. A line always takes at least one word, however long.
    // Lines are runs of the decoded text (first code point and count); the width is summed left
    // to right, glyph by glyph, the same way placement sums it below.
    std::size_t lineBegin = 0, lineEnd = 0;
    float lineWidth = 0.0f;
    auto lineEmpty = [&] { return lineEnd == lineBegin; };
    auto pushLine = [&] { out.lines.push_back({lineBegin, lineEnd - lineBegin, lineWidth}); };
    auto wordWidth = [&](float w, std::size_t begin, std::size_t end) {
        for (std::size_t k = begin; k < end; ++k) w += advance(cps[k], scale);
        return w;
    };
    // The word is [begin, end); on a non-empty line the code point at lineEnd is the space before it.
    auto flushWord = [&](std::size_t begin, std::size_t end) {
        if (lineEmpty()) {
            lineBegin = begin;
            lineEnd = end;
            lineWidth = wordWidth(0.0f, begin, end);
            return;
        }
        const float candidate = wordWidth(lineWidth + advance(' ', scale), begin, end);
        if (candidate > maxWidth) {
            pushLine();
            lineBegin = begin;
            lineEnd = end;
            lineWidth = wordWidth(0.0f, begin, end);
        } else {
            lineEnd = end;
            lineWidth = candidate;
        }
    };
    std::size_t wordBegin = 0;
    for (std::size_t i = 0; i < cps.size(); ++i) {
        if (cps[i] != ' ' && cps[i] != '\n') continue;
        flushWord(wordBegin, i);
        if (cps[i] == '\n') {
            pushLine();
            lineBegin = lineEnd = i + 1;
            lineWidth = 0.0f;
        }
        wordBegin = i + 1;
    }
    if (wordBegin < cps.size() || !lineEmpty()) flushWord(wordBegin, cps.size());
    if (!lineEmpty()) pushLine();

    // Placement: the lines stacked as one block, aligned in the rect; each glyph's bitmap on whole
    // pixels from the pen, which moves by the unrounded advance.
    const float lineHeight = static_cast<float>(ascent_ - descent_ + lineGap_) * scale;
    const int col = static_cast<int>(alignment) % 3;  // left, centre, right
    const int row = static_cast<int>(alignment) / 3;  // top, middle, bottom
    const float block = lineHeight * static_cast<float>(out.lines.size());
    float y = row == 0 ? r.min.y : row == 1 ? r.center().y - block / 2 : r.max.y - block;
    for (TextLine& line : out.lines) {
        float x = col == 0 ? r.min.x : col == 1 ? r.center().x - line.width / 2 : r.max.x - line.width;
        const float baseline = y + static_cast<float>(ascent_) * scale;
        const std::size_t first = line.firstGlyph;
        line.firstGlyph = out.glyphs.size();
        for (std::size_t k = first; k < first + line.glyphCount; ++k) {
            int x0, y0, x1, y1;
            glyphBox(cps[k], scale, x0, y0, x1, y1);
            out.glyphs.push_back({cps[k], static_cast<int>(x) + x0, static_cast<int>(baseline) + y0, x1 - x0, y1 - y0});
            x += advance(cps[k], scale);
        }
        y += lineHeight;
    }
}

}  // namespace tg
