// GlUiRenderer: draws the interface with OpenGL 3.3 core into the bound framebuffer, the same
// picture the software snapshot makes: the backdrop, then every element in the interface's
// drawing order, images as coloured quads (a horizontal fill shortened, a radial fill as a fan)
// and labels as glyph quads laid out by TextLayout, all alpha-blended.
//
// Glyphs come from an atlas texture per pixel size, baked with stb_truetype when a glyph is first
// met. A frame's vertices go into one vertex buffer, drawn with one call per run of one texture.
//
// Every call, the constructor and the destructor included, needs the same GL context current.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Transform.h"
#include "engine/render/Gl.h"
#include "engine/render/TextLayout.h"

namespace tg {

class Engine;
class Image;
class Text;
class UiRect;

class GlUiRenderer {
public:
    // Compiles the shaders and makes the buffers. On a context that cannot run them (none
    // current, older than 3.3, a shader that does not compile) ok() is false, error() says why
    // and draw() does nothing.
    GlUiRenderer();
    ~GlUiRenderer();
    GlUiRenderer(const GlUiRenderer&) = delete;
    GlUiRenderer& operator=(const GlUiRenderer&) = delete;

    bool ok() const { return ok_; }
    const std::string& error() const { return error_; }

    // Draws one frame of the interface over the whole framebuffer, which is `framebufferPixels`
    // in size; the interface's screen points are taken as its pixels, so the window keeps the
    // UiSystem's screen size at the framebuffer's. Leaves GL with the viewport over the
    // framebuffer, the clear colour at the backdrop, blending, depth test, culling and scissor
    // off, and no program, vertex array, buffer or texture bound (texture unit 0 active).
    // Without `backdrop` it draws over what the framebuffer holds (the world, drawn first).
    void draw(const Engine& engine, Vec2 framebufferPixels, bool backdrop = true);

private:
    struct Vertex {
        float x, y;  // screen pixels, y down
        float u, v;  // atlas texels; u below 0 for a solid colour
        float r, g, b, a;
    };
    struct AtlasGlyph {
        int x = 0, y = 0;  // top left texel
        bool placed = false;
    };
    struct Atlas {
        float pixelHeight = 0.0f;
        gl::Texture texture;
        int width = 0, height = 0;  // of `pixels`; the texture follows at the next upload
        int textureHeight = 0;      // what the texture holds now
        std::vector<unsigned char> pixels;
        int shelfX = 0, shelfY = 0, shelfHeight = 0;
        int dirtyTop = 0, dirtyBottom = 0;  // rows changed since the upload; empty when equal
        std::unordered_map<int, AtlasGlyph> glyphs;
        std::uint64_t lastFrame = 0;
    };
    struct Run {
        unsigned texture = 0;  // 0: solid colour only, so far
        std::size_t first = 0, count = 0;
    };

    bool build();
    void fail(const std::string& message);
    // Faults met while drawing are logged the first time only, not every frame.
    static void reportOnce(bool& reported, const std::string& message);
    void drawImage(const Image& image, const UiRect& rect);
    void drawText(const Text& text, const UiRect& rect);
    Atlas& atlasFor(float pixelHeight);
    const AtlasGlyph* glyphIn(Atlas& atlas, const PlacedGlyph& glyph, float scale);
    void upload(Atlas& atlas);
    void triangle(Vec2 a, Vec2 b, Vec2 c, const float* color);
    void quad(Vec2 min, Vec2 max, Vec2 uvMin, Vec2 uvMax, const float* color, unsigned texture);
    void useTexture(unsigned texture);

    bool ok_ = false;
    std::string error_;
    gl::Program program_;
    gl::VertexArray vertexArray_;
    gl::Buffer vertexBuffer_;
    int screenUniform_ = -1;
    std::size_t bufferCapacity_ = 0;  // vertices
    int maxTextureSize_ = 0;
    std::uint64_t frame_ = 0;
    bool reportedNoFont_ = false, reportedAtlasFull_ = false;

    std::vector<std::unique_ptr<Atlas>> atlases_;
    std::vector<Vertex> vertices_;
    std::vector<Run> runs_;
    LaidOutText laid_;
};

}  // namespace tg
