// TextLayout: where the glyphs of a label go. It holds the interface's font (DejaVu Sans through
// stb_truetype), decodes the label's UTF-8, breaks it into lines that fit the element's width,
// aligns the lines in the rect and places each glyph's bitmap on whole screen pixels. The software
// snapshot and the OpenGL renderer both draw from it, so the two show the same lines with every
// glyph at the same pixel.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/ui/Rect.h"
#include "engine/ui/Text.h"

struct stbtt_fontinfo;

namespace tg {

class UiRect;

// One glyph's bitmap, placed: its top left corner in screen pixels and its size. A glyph with no
// ink (a space) has a width or height of 0 and is still listed.
struct PlacedGlyph {
    int codepoint = 0;
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

// One line of a label: a run of its glyphs and how wide the line is, in pixels.
struct TextLine {
    std::size_t firstGlyph = 0;
    std::size_t glyphCount = 0;
    float width = 0.0f;
};

// A label laid out. The vectors are cleared and refilled by each layout, so one held across
// frames keeps its storage.
struct LaidOutText {
    float pixelHeight = 0.0f;  // the font's size on the screen
    float scale = 0.0f;        // font units to pixels at that size
    std::vector<TextLine> lines;
    std::vector<PlacedGlyph> glyphs;
    std::vector<int> codepoints;  // the whole text, decoded: working space of the layout
};

class TextLayout {
public:
    static const char* const DefaultFontFile;

    // The interface's font, loaded on first use and kept for the run.
    static const TextLayout& shared();

    explicit TextLayout(const std::string& fontFile);
    ~TextLayout();
    TextLayout(const TextLayout&) = delete;
    TextLayout& operator=(const TextLayout&) = delete;

    // False when the font file is missing or not a font; every layout is then empty.
    bool ok() const { return ok_; }
    const std::string& fontFile() const { return fontFile_; }

    // The code points of UTF-8 text ("·" is two bytes, one glyph); a byte that starts no valid
    // sequence stands for itself, so that stray Latin-1 still shows as something.
    static void decodeUtf8(const std::string& text, std::vector<int>& out);

    // Font units to pixels for a font `pixelHeight` pixels tall.
    float scaleFor(float pixelHeight) const;
    float advance(int codepoint, float scale) const;
    // The glyph's bitmap box at `scale`, relative to the pen on the baseline (y down).
    void glyphBox(int codepoint, float scale, int& x0, int& y0, int& x1, int& y1) const;
    // Renders the glyph's coverage (0 to 255, one byte a pixel) into `out`, `width` by `height`
    // pixels as glyphBox gives them, rows `stride` bytes apart.
    void renderGlyph(int codepoint, float scale, unsigned char* out, int width, int height, int stride) const;

    // Lays `text` out in a screen rect (pixels, y down) with a font `pixelHeight` pixels tall.
    void layout(const std::string& text, float pixelHeight, const Rect& screenRect, TextAlignment alignment,
                LaidOutText& out) const;
    // A label in its element's rect, at its font size scaled with the element's canvas.
    void layout(const Text& text, const UiRect& rect, LaidOutText& out) const;

private:
    std::string fontFile_;
    std::vector<unsigned char> data_;
    std::unique_ptr<stbtt_fontinfo> info_;
    bool ok_ = false;
    int ascent_ = 0, descent_ = 0, lineGap_ = 0;
};

}  // namespace tg
