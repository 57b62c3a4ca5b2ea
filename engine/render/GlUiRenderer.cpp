// The interface drawn with OpenGL 3.3 core: shaders, the frame's vertex buffer and runs, the
// glyph atlases.
#include "engine/render/GlUiRenderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/render/UiSnapshot.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiSystem.h"

namespace tg {
namespace {

// Positions come in screen pixels (y down) and go out in clip space. Atlas coordinates are whole
// texels, fetched without filtering: a glyph's quad sits on whole pixels, so each pixel shows
// exactly one texel of the glyph's bitmap, as the snapshot blends it.
const char* const VertexShader = R"(#version 330 core
uniform vec2 screen;
layout(location = 0) in vec2 position;
layout(location = 1) in vec2 texel;
layout(location = 2) in vec4 color;
out vec2 vTexel;
out vec4 vColor;
void main() {
    gl_Position = vec4(position.x / screen.x * 2.0 - 1.0, 1.0 - position.y / screen.y * 2.0, 0.0, 1.0);
    vTexel = texel;
    vColor = color;
}
)";

// A negative texel x marks solid colour: coverage is 1 and the atlas is not read. That lets image
// shapes and glyphs share one program and one draw call. Otherwise the red channel scales the
// vertex alpha.
const char* const FragmentShader = R"(#version 330 core
uniform sampler2D atlas;
in vec2 vTexel;
in vec4 vColor;
out vec4 fragColor;
void main() {
    float coverage = vTexel.x < 0.0 ? 1.0 : texelFetch(atlas, ivec2(floor(vTexel)), 0).r;
    fragColor = vec4(vColor.rgb, vColor.a * coverage);
}
)";

constexpr int AtlasWidth = 1024;
constexpr int AtlasStartHeight = 256;
// Empty texels left to the right of each glyph and below each shelf.
constexpr int GlyphPadding = 1;
// Sizes of text come and go (a label that tweens its scale makes a new one every frame); past
// this many atlases the one unused longest goes.
constexpr std::size_t MaxAtlases = 12;

}  // namespace

GlUiRenderer::GlUiRenderer() {
    ok_ = build();
}

// Only what was made goes: a renderer that found no context makes no GL call here either.
GlUiRenderer::~GlUiRenderer() = default;

// Only the first failure is kept and logged; later ones are dropped, so error_ names the root
// cause.
void GlUiRenderer::fail(const std::string& message) {
    if (error_.empty()) {
        error_ = "render: " + message;
        Log::error(error_);
    }
}

// The caller passes the flag, one for each sort of fault, so a fault that recurs every frame gives
// a single log line.
void GlUiRenderer::reportOnce(bool& reported, const std::string& message) {
    if (reported) return;
    reported = true;
    Log::error("render: " + message);
}

// Runs once from the constructor. Each failure goes through fail and returns false, which leaves
// ok_ false and turns draw into a no-op.
bool GlUiRenderer::build() {
    // Without a current context there is nothing to ask; glGetString answers null.
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    if (!version) {
        fail("no current OpenGL context to draw the interface with");
        return false;
    }
    // epoxy gives the version as ten times the major plus the minor, so 33 is 3.3. An OpenGL ES
    // context is turned down whatever its version.
    if (epoxy_gl_version() < 33 || epoxy_is_desktop_gl() == 0) {
        fail(std::string("the interface needs OpenGL 3.3; this context is ") + version);
        return false;
    }

    std::string why;
    if (!program_.build(VertexShader, FragmentShader, "interface's", why)) {
        fail(why);
        return false;
    }
    screenUniform_ = program_.uniform("screen");
    glUseProgram(program_.id());
    // The sampler reads unit 0, the unit draw binds atlases to. glUniform1i acts on the program in
    // use, hence the glUseProgram calls around it.
    glUniform1i(program_.uniform("atlas"), 0);
    glUseProgram(0);

    vertexArray_.create();
    vertexBuffer_.create();
    glBindVertexArray(vertexArray_.id());
    // The buffer must be bound before the glVertexAttribPointer calls, since each records the
    // buffer bound at that moment in the vertex array. Draw can then refill the same buffer
    // without describing the attributes again. Locations 0, 1 and 2 match the layout lines of the
    // vertex shader.
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_.id());
    const auto stride = static_cast<GLsizei>(sizeof(Vertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, x)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, u)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, r)));
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize_);

    if (GLenum e = glGetError(); e != GL_NO_ERROR) {
        char text[64];
        std::snprintf(text, sizeof text, "setting up the interface's drawing failed (GL error 0x%04X)", e);
        fail(text);
        return false;
    }
    return true;
}

// Works in two passes: the elements are first turned into vertices_ and runs_, filling atlases in
// memory on the way, then the textures and vertices are uploaded and drawn. Later elements cover
// earlier ones because the depth test is off and the runs keep their order.
void GlUiRenderer::draw(const Engine& engine, Vec2 framebufferPixels, bool backdrop) {
    // Written as a negated test so that a NaN size is refused too, along with a minimised window's
    // zero size.
    if (!ok_ || !(framebufferPixels.x >= 1.0f && framebufferPixels.y >= 1.0f)) return;
    ++frame_;
    vertices_.clear();
    runs_.clear();

    for (const UiElement& e : Ui::drawn(engine))
        for (const UiPart& p : e.parts) {
            if (p.image) drawImage(*p.image, *e.rect);
            if (p.text) drawText(*p.text, *e.rect);
        }

    const auto width = static_cast<GLsizei>(framebufferPixels.x);
    const auto height = static_cast<GLsizei>(framebufferPixels.y);
    glViewport(0, 0, width, height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    if (backdrop) {
        glClearColor(UiBackdropColor.r, UiBackdropColor.g, UiBackdropColor.b, UiBackdropColor.a);
        glClear(GL_COLOR_BUFFER_BIT);
    }

    // Uploads must come after all text is laid out and before the first draw call. Glyphs are
    // added only through atlasFor, which stamps lastFrame, so atlases with an older stamp have
    // nothing new.
    for (auto& atlas : atlases_)
        if (atlas->lastFrame == frame_) upload(*atlas);

    if (!vertices_.empty()) {
        glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_.id());
        const std::size_t bytes = vertices_.size() * sizeof(Vertex);
        // Capacity counts vertices and at least doubles when it grows: from 600, a need of 700
        // gives 1200, while a need of 1500 gives 1500. It does not shrink.
        if (vertices_.size() > bufferCapacity_) bufferCapacity_ = std::max(vertices_.size(), bufferCapacity_ * 2);
        // A fresh store each frame, so the driver need not wait for the last frame's draws.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bufferCapacity_ * sizeof(Vertex)), nullptr,
                     GL_STREAM_DRAW);
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), vertices_.data());

        glEnable(GL_BLEND);
        // Colour as the snapshot blends it; the framebuffer's alpha gathers coverage.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glUseProgram(program_.id());
        glUniform2f(screenUniform_, framebufferPixels.x, framebufferPixels.y);
        glBindVertexArray(vertexArray_.id());
        glActiveTexture(GL_TEXTURE0);
        for (const Run& run : runs_) {
            // A run of solid colour alone has texture 0, which is fine because its negative texels
            // keep the shader from fetching.
            glBindTexture(GL_TEXTURE_2D, run.texture);
            glDrawArrays(GL_TRIANGLES, static_cast<GLint>(run.first), static_cast<GLsizei>(run.count));
        }
        glBindTexture(GL_TEXTURE_2D, 0);
        glBindVertexArray(0);
        glUseProgram(0);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glDisable(GL_BLEND);
    }

    // Sizes of text no longer drawn give their atlases back, the longest unused first.
    while (atlases_.size() > MaxAtlases) {
        auto oldest = std::min_element(atlases_.begin(), atlases_.end(),
                                       [](const auto& a, const auto& b) { return a->lastFrame < b->lastFrame; });
        // If even the oldest was used this frame, so were the others, and the count may stay above
        // the limit until a later frame.
        if ((*oldest)->lastFrame == frame_) break;  // all in use this frame
        atlases_.erase(oldest);  // its texture goes with it
    }
}

// Must be called before the vertices are pushed, because a new run starts at the current
// vertices_.size(). A new run is needed only when two different atlases meet: solid, text A,
// solid, text B gives two runs, the first three parts sharing the one with A.
void GlUiRenderer::useTexture(unsigned texture) {
    if (runs_.empty() || (texture != 0 && runs_.back().texture != 0 && runs_.back().texture != texture)) {
        runs_.push_back({texture, vertices_.size(), 0});
        return;
    }
    // A run of solid colour so far takes the first texture it meets.
    if (texture != 0) runs_.back().texture = texture;
}

// Solid colour only: the texel of -1 tells the fragment shader to skip the atlas.
void GlUiRenderer::triangle(Vec2 a, Vec2 b, Vec2 c, const float* color) {
    useTexture(0);
    for (Vec2 p : {a, b, c}) vertices_.push_back({p.x, p.y, -1.0f, -1.0f, color[0], color[1], color[2], color[3]});
    runs_.back().count += 3;
}

void GlUiRenderer::quad(Vec2 min, Vec2 max, Vec2 uvMin, Vec2 uvMax, const float* color, unsigned texture) {
    useTexture(texture);
    const Vertex corners[4] = {
        {min.x, min.y, uvMin.x, uvMin.y, color[0], color[1], color[2], color[3]},
        {max.x, min.y, uvMax.x, uvMin.y, color[0], color[1], color[2], color[3]},
        {max.x, max.y, uvMax.x, uvMax.y, color[0], color[1], color[2], color[3]},
        {min.x, max.y, uvMin.x, uvMax.y, color[0], color[1], color[2], color[3]},
    };
    // The corners go round from the upper left, and the two triangles share the diagonal from
    // corner 0 to corner 2. Face culling is off, so winding does not matter.
    for (int i : {0, 1, 2, 0, 2, 3}) vertices_.push_back(corners[i]);
    runs_.back().count += 6;
}

// Draws the filled part of the rect in one flat colour: a full or horizontal fill is one quad,
// while a partial fill of another method becomes a fan of up to five triangles.
void GlUiRenderer::drawImage(const Image& image, const UiRect& rect) {
    const Rect r = rect.rectOnScreen();
    if (!(r.max.x > r.min.x && r.max.y > r.min.y)) return;  // inside out or empty: holds nothing
    const Color c = image.drawColor();
    if (c.a <= 0.0f) return;
    const float color[4] = {c.r, c.g, c.b, c.a};
    const float fill = image.fill();
    if (fill <= 0.0f) return;
    const Vec2 noTexel(-1.0f, -1.0f);
    if (fill >= 1.0f) {
        quad(r.min, r.max, noTexel, noTexel, color, 0);
        return;
    }
    if (image.fillMethod == FillMethod::Horizontal) {
        // The left edge stays put: a fill of 0.25 on a rect from x 100 to 300 ends at x 150.
        quad(r.min, {r.min.x + fill * r.size().x, r.max.y}, noTexel, noTexel, color, 0);
        return;
    }
    // Radial: a fan about the centre, clockwise from twelve o'clock, its rim on the rect's edge.
    // The canvas is the screen scaled evenly, so angles on the screen are those of Image::filledAt;
    // screen y runs down, so straight up is -y.
    const Vec2 centre = r.center();
    const Vec2 half = r.size() * 0.5f;
    const double end = fill * 2.0 * std::numbers::pi;
    // Finds where a ray from the centre, `turn` radians clockwise from straight up, leaves the
    // rect. The nearer of the vertical and horizontal sides wins. The 1e-12 checks skip a side the
    // ray runs parallel to, which would divide by zero; straight up, only half.y counts.
    auto rim = [&](double turn) {
        const double dx = std::sin(turn), dy = -std::cos(turn);
        double t = 1e30;
        if (std::abs(dx) > 1e-12) t = std::min(t, half.x / std::abs(dx));
        if (std::abs(dy) > 1e-12) t = std::min(t, half.y / std::abs(dy));
        return Vec2(centre.x + static_cast<float>(dx * t), centre.y + static_cast<float>(dy * t));
    };
    // The arguments are x then y because the angle is measured from the vertical. Half sizes of
    // 100 by 50 give about 63.4 degrees, so the corners lie at 63.4, 116.6, 243.4 and 296.6.
    const double corner = std::atan2(half.x, half.y);  // from up to the upper right corner
    const double corners[4] = {corner, std::numbers::pi - corner, std::numbers::pi + corner,
                               2.0 * std::numbers::pi - corner};
    const Vec2 cornerPoints[4] = {{r.max.x, r.min.y}, {r.max.x, r.max.y}, {r.min.x, r.max.y}, {r.min.x, r.min.y}};
    Vec2 previous(centre.x, r.min.y);
    // Each corner the sweep has passed closes one triangle, and the last one ends at the rim. For
    // the 100 by 50 case a fill of 0.5 ends at 180 degrees: top middle to upper right, on to lower
    // right, then to bottom middle. Without the corners the fan would cut them off.
    for (int i = 0; i < 4 && corners[i] < end; ++i) {
        triangle(centre, previous, cornerPoints[i], color);
        previous = cornerPoints[i];
    }
    triangle(centre, previous, rim(end), color);
}

// Lays the text out into laid_, a member used again for each text, and queues one quad per glyph
// from the atlas of its pixel height.
void GlUiRenderer::drawText(const Text& text, const UiRect& rect) {
    const TextLayout& font = TextLayout::shared();
    if (!font.ok()) {
        reportOnce(reportedNoFont_, "no font at " + font.fontFile() + ": the interface's text is missing");
        return;
    }
    if (text.text.empty()) return;
    const Color c = text.drawColor();
    if (c.a <= 0.0f) return;
    font.layout(text, rect, laid_);
    if (laid_.glyphs.empty()) return;
    const float color[4] = {c.r, c.g, c.b, c.a};
    Atlas& atlas = atlasFor(laid_.pixelHeight);
    for (const PlacedGlyph& g : laid_.glyphs) {
        // A glyph without area has nothing to draw and should take no atlas space.
        if (g.width <= 0 || g.height <= 0) continue;
        const AtlasGlyph* in = glyphIn(atlas, g, laid_.scale);
        // A glyph that found no room is left out; the rest of the text is still drawn.
        if (!in) continue;
        const Vec2 min(static_cast<float>(g.left), static_cast<float>(g.top));
        const Vec2 size(static_cast<float>(g.width), static_cast<float>(g.height));
        const Vec2 uv(static_cast<float>(in->x), static_cast<float>(in->y));
        // The texel rectangle has the same size as the screen one, which keeps one texel to one
        // pixel.
        quad(min, min + size, uv, uv + size, color, atlas.texture.id());
    }
}

// Heights are compared exactly, so any difference in size gets its own atlas. Stamping lastFrame
// both asks for the upload and protects the atlas from removal this frame. The reference outlives
// later additions, as the vector holds pointers and the atlases themselves do not move.
GlUiRenderer::Atlas& GlUiRenderer::atlasFor(float pixelHeight) {
    for (auto& atlas : atlases_)
        if (atlas->pixelHeight == pixelHeight) {
            atlas->lastFrame = frame_;
            return *atlas;
        }
    auto atlas = std::make_unique<Atlas>();
    atlas->pixelHeight = pixelHeight;
    atlas->width = std::min(AtlasWidth, maxTextureSize_);
    atlas->height = std::min(AtlasStartHeight, maxTextureSize_);
    // Zero is no coverage, so texels no glyph has written stay transparent.
    atlas->pixels.assign(static_cast<std::size_t>(atlas->width * atlas->height), 0);
    atlas->lastFrame = frame_;
    atlas->texture.create();
    glBindTexture(GL_TEXTURE_2D, atlas->texture.id());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glBindTexture(GL_TEXTURE_2D, 0);
    atlases_.push_back(std::move(atlas));
    return *atlases_.back();
}

// Returns the glyph's place in the atlas, rendering it there on first use, or null when it does
// not fit. The lookup inserts an entry for a new codepoint, so `placed` is what tells a finished
// glyph from a fresh one.
const GlUiRenderer::AtlasGlyph* GlUiRenderer::glyphIn(Atlas& atlas, const PlacedGlyph& g, float scale) {
    AtlasGlyph& slot = atlas.glyphs[g.codepoint];
    if (slot.placed) return &slot;
    // Shelves: glyphs left to right in rows as tall as their tallest; the atlas doubles in height
    // when the rows run out.
    if (atlas.shelfX + g.width + GlyphPadding > atlas.width) {
        atlas.shelfY += atlas.shelfHeight + GlyphPadding;
        atlas.shelfX = 0;
        atlas.shelfHeight = 0;
    }
    // Only the height grows, so resize keeps the rows already filled where they were. Vertices
    // queued earlier in the frame stay right as well, since they hold whole texels and not
    // fractions of the texture's height.
    while (atlas.shelfY + g.height > atlas.height && atlas.height * 2 <= maxTextureSize_) {
        atlas.height *= 2;
        atlas.pixels.resize(static_cast<std::size_t>(atlas.width * atlas.height), 0);
    }
    // Either the glyph is wider than the whole atlas, or another doubling would exceed the largest
    // texture GL allows.
    if (g.width + GlyphPadding > atlas.width || atlas.shelfY + g.height > atlas.height) {
        char text[128];
        std::snprintf(text, sizeof text, "the glyph atlas for %g px text is full; some letters are not drawn",
                      atlas.pixelHeight);
        reportOnce(reportedAtlasFull_, text);
        // Takes back the entry the lookup inserted. `slot` dangles from here on, so nothing may
        // use it before the return.
        atlas.glyphs.erase(g.codepoint);
        return nullptr;
    }
    slot.x = atlas.shelfX;
    slot.y = atlas.shelfY;
    slot.placed = true;
    // The address is taken only now because growing may have moved the pixels. The glyph is
    // written in place, its rows atlas.width bytes apart.
    TextLayout::shared().renderGlyph(g.codepoint, scale, &atlas.pixels[static_cast<std::size_t>(slot.y * atlas.width + slot.x)],
                       g.width, g.height, atlas.width);
    atlas.shelfX += g.width + GlyphPadding;
    atlas.shelfHeight = std::max(atlas.shelfHeight, g.height);
    // Equal bounds mean no rows are waiting. Otherwise the range widens to cover both: rows 0 to
    // 20 and then 21 to 45 become 0 to 45.
    if (atlas.dirtyTop == atlas.dirtyBottom) {
        atlas.dirtyTop = slot.y;
        atlas.dirtyBottom = slot.y + g.height;
    } else {
        atlas.dirtyTop = std::min(atlas.dirtyTop, slot.y);
        atlas.dirtyBottom = std::max(atlas.dirtyBottom, slot.y + g.height);
    }
    return &slot;
}

// Brings the texture in step with the pixels in memory. A changed height needs new storage and
// sends everything; otherwise just the dirty rows go, at full width.
void GlUiRenderer::upload(Atlas& atlas) {
    if (atlas.textureHeight == atlas.height && atlas.dirtyTop == atlas.dirtyBottom) return;
    glBindTexture(GL_TEXTURE_2D, atlas.texture.id());
    // Rows are packed at one byte a texel. GL's default alignment of 4 would misread them whenever
    // the width is not a multiple of four; the default is put back afterwards for other uploads.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (atlas.textureHeight != atlas.height) {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, atlas.width, atlas.height, 0, GL_RED, GL_UNSIGNED_BYTE,
                     atlas.pixels.data());
        atlas.textureHeight = atlas.height;
    } else {
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, atlas.dirtyTop, atlas.width, atlas.dirtyBottom - atlas.dirtyTop, GL_RED,
                        GL_UNSIGNED_BYTE, &atlas.pixels[static_cast<std::size_t>(atlas.dirtyTop * atlas.width)]);
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glBindTexture(GL_TEXTURE_2D, 0);
    // Empties the dirty range so that the next frame sends nothing unless a glyph is added.
    atlas.dirtyTop = atlas.dirtyBottom = 0;
}

}  // namespace tg
