// OcclusionBuffer: a small depth picture of the view's big boxes (a town's building walls), drawn on
// the CPU each frame, that tells which objects stand wholly behind them and need not be drawn.
//
// Only the faces a box turns towards the eye are drawn, as the world's own back-face culling draws
// it (where the near plane cuts a box open, what lies behind shows through). Each box is drawn at
// pixel centres into a scratch picture, which then keeps at each pixel the farthest depth of itself
// and its eight neighbours: a box's faces turned to the eye are convex together, so a pixel that
// keeps a depth is covered whole by that box, at that depth or nearer. Boxes are shrunk one by one,
// so that a gap narrower than a pixel between two of them is never closed. Depth is kept as
// 1 / (distance along the view), which is linear across the screen.
//
//   OcclusionBuffer buffer;
//   buffer.begin(viewProj, eye, nearClip);
//   buffer.addBox(wall.localToWorld());   // the unit cube (-0.5..0.5) under that matrix
//   if (buffer.hidden(center, radius)) ...  // behind the boxes everywhere it could show
#pragma once

#include <vector>

#include "engine/core/Transform.h"

namespace tg {

class OcclusionBuffer {
public:
    static constexpr int Width = 160, Height = 90;

    void begin(const glm::mat4& viewProj, const Vec3& eye, float nearClip);
    // Adds a box; one that is flat or not a number, or that the eye stands inside, hides nothing.
    void addBox(const glm::mat4& unitCubeToWorld);
    // True when a sphere lies wholly behind what was added, over the part of it inside the
    // picture; never for one that reaches the near plane or lies wholly outside the picture.
    bool hidden(const Vec3& center, float radius) const;
    int boxes() const { return boxes_; }

private:
    // The scratch picture runs a pixel past the picture on every side: a box that leaves the
    // picture is still shrunk only from its own edges.
    static constexpr int ScratchWidth = Width + 2, ScratchHeight = Height + 2;
    void triangle(const Vec4& a, const Vec4& b, const Vec4& c);
    void fill(const Vec3& a, const Vec3& b, const Vec3& c);  // screen x, y and 1 / w
    float& scratch(int x, int y) { return scratch_[static_cast<std::size_t>((y + 1) * ScratchWidth + x + 1)]; }

    glm::mat4 viewProj_{1.0f};
    Vec3 eye_{0.0f};
    float near_ = 0.1f;
    int boxes_ = 0;
    int x0_ = 0, y0_ = 0, x1_ = -1, y1_ = -1;  // what the box being added filled of the scratch picture
    std::vector<float> depth_;    // 1 / w of the nearest box that covers the pixel whole; 0 where none does
    std::vector<float> scratch_;  // the box being added, before it is shrunk
};

}  // namespace tg
