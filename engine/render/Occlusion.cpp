// The occlusion buffer: each box's faces turned to the eye, clipped at the near plane, rasterised
// at pixel centres into the scratch picture, shrunk by a pixel and kept where nearer than before.
#include "engine/render/Occlusion.h"

#include <algorithm>
#include <cmath>

namespace tg {

void OcclusionBuffer::begin(const glm::mat4& viewProj, const Vec3& eye, float nearClip) {
    viewProj_ = viewProj;
    eye_ = eye;
    near_ = std::max(nearClip, 1e-3f);
    boxes_ = 0;
    depth_.assign(static_cast<std::size_t>(Width * Height), 0.0f);
    scratch_.assign(static_cast<std::size_t>(ScratchWidth * ScratchHeight), 0.0f);
}

void OcclusionBuffer::addBox(const glm::mat4& m) {
    const float det = glm::determinant(m);
    if (!(std::abs(det) > 1e-9f)) return;  // flat, or not a number
    const Vec3 eye = Vec3(glm::inverse(m) * Vec4(eye_, 1.0f));
    // The corners in clip space: the centre plus or minus half of each of the box's axes.
    const glm::mat4 clip = viewProj_ * m;
    const Vec4 half[3] = {clip[0] * 0.5f, clip[1] * 0.5f, clip[2] * 0.5f};
    Vec4 corner[8];
    bool allInFront = true;
    float loX = 1e30f, hiX = -1e30f, loY = 1e30f, hiY = -1e30f;
    for (int c = 0; c < 8; ++c) {
        corner[c] = clip[3] + ((c & 1) ? half[0] : -half[0]) + ((c & 2) ? half[1] : -half[1]) + ((c & 4) ? half[2] : -half[2]);
        if (!(corner[c].w >= near_)) {
            allInFront = false;
            continue;
        }
        const float sx = corner[c].x / corner[c].w, sy = corner[c].y / corner[c].w;
        loX = std::min(loX, sx);
        hiX = std::max(hiX, sx);
        loY = std::min(loY, sy);
        hiY = std::max(hiY, sy);
    }
    // What covers less than three pixels either way keeps no pixel once shrunk; what lies wholly
    // off the picture covers none of it.
    if (allInFront && ((hiX - loX) * Width < 6.0f || (hiY - loY) * Height < 6.0f || hiX < -1.0f || loX > 1.0f ||
                       hiY < -1.0f || loY > 1.0f))
        return;
    // The faces -x, +x, -y, +y, -z, +z, each a loop of corners; a face is turned to the eye when
    // the eye stands beyond its plane.
    static constexpr int Faces[6][4] = {{0, 2, 6, 4}, {1, 3, 7, 5}, {0, 1, 5, 4}, {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 5, 7, 6}};
    x0_ = y0_ = 1 << 20;
    x1_ = y1_ = -(1 << 20);
    bool any = false;
    for (int f = 0; f < 6; ++f) {
        const float side = eye[f / 2];
        if (!((f % 2 == 0) ? side < -0.5f : side > 0.5f)) continue;
        const int* q = Faces[f];
        triangle(corner[q[0]], corner[q[1]], corner[q[2]]);
        triangle(corner[q[0]], corner[q[2]], corner[q[3]]);
        any = true;
    }
    if (!any || x1_ < x0_) return;
    // Shrink: each pixel of the picture keeps the farthest of its 3 x 3 neighbourhood, which the
    // scratch picture's margin always holds.
    for (int y = std::max(y0_, 0); y <= std::min(y1_, Height - 1); ++y)
        for (int x = std::max(x0_, 0); x <= std::min(x1_, Width - 1); ++x) {
            float d = scratch(x, y);
            for (int dy = -1; dy <= 1 && d > 0.0f; ++dy)
                for (int dx = -1; dx <= 1; ++dx) d = std::min(d, scratch(x + dx, y + dy));
            float& kept = depth_[static_cast<std::size_t>(y * Width + x)];
            kept = std::max(kept, d);
        }
    for (int y = y0_; y <= y1_; ++y) std::fill_n(&scratch(x0_, y), x1_ - x0_ + 1, 0.0f);
    ++boxes_;
}

// Clips against the near plane (w >= near) and fills what is left, a triangle or a quad.
void OcclusionBuffer::triangle(const Vec4& a, const Vec4& b, const Vec4& c) {
    const Vec4 in[3] = {a, b, c};
    Vec4 out[4];
    int n = 0;
    for (int i = 0; i < 3; ++i) {
        const Vec4& p = in[i];
        const Vec4& q = in[(i + 1) % 3];
        const bool pIn = p.w >= near_, qIn = q.w >= near_;
        if (pIn) out[n++] = p;
        if (pIn != qIn) out[n++] = p + (q - p) * ((near_ - p.w) / (q.w - p.w));
    }
    if (n < 3) return;
    Vec3 s[4];
    for (int i = 0; i < n; ++i)
        s[i] = Vec3((out[i].x / out[i].w * 0.5f + 0.5f) * Width, (out[i].y / out[i].w * 0.5f + 0.5f) * Height, 1.0f / out[i].w);
    fill(s[0], s[1], s[2]);
    if (n == 4) fill(s[0], s[2], s[3]);
}

void OcclusionBuffer::fill(const Vec3& a, const Vec3& b, const Vec3& c) {
    const float area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    if (!(std::abs(area) > 1e-8f)) return;  // edge on, or not a number
    // Pixel centres from -1 to Width (and Height): the picture and its margin.
    const float loX = std::min({a.x, b.x, c.x}), hiX = std::max({a.x, b.x, c.x});
    const float loY = std::min({a.y, b.y, c.y}), hiY = std::max({a.y, b.y, c.y});
    if (!(hiX >= -1.0f && loX <= Width + 1.0f && hiY >= -1.0f && loY <= Height + 1.0f)) return;
    const int x0 = std::max(-1, static_cast<int>(std::floor(loX))), x1 = std::min(Width, static_cast<int>(std::ceil(hiX)));
    const int y0 = std::max(-1, static_cast<int>(std::floor(loY))), y1 = std::min(Height, static_cast<int>(std::ceil(hiY)));
    // Barycentric weights as planes over the screen, wa = ax * x + ay * y + a0 and so on, each
    // nonnegative inside (for either winding); depth is the weights' blend of the corners'.
    const float inv = 1.0f / area;
    const float ax = (b.y - c.y) * inv, ay = (c.x - b.x) * inv, a0 = (b.x * c.y - b.y * c.x) * inv;
    const float bx = (c.y - a.y) * inv, by = (a.x - c.x) * inv, b0 = (c.x * a.y - c.y * a.x) * inv;
    const float dx = ax * a.z + bx * b.z + (-ax - bx) * c.z, dy = ay * a.z + by * b.z + (-ay - by) * c.z;
    const float d0 = a0 * a.z + b0 * b.z + (1.0f - a0 - b0) * c.z;
    bool any = false;
    for (int y = y0; y <= y1; ++y) {
        const float py = static_cast<float>(y) + 0.5f;
        // The row's run of centres inside all three edges: each weight is linear along the row.
        float from = static_cast<float>(x0) + 0.5f, to = static_cast<float>(x1) + 0.5f;
        const float rows[3][2] = {{ax, ay * py + a0}, {bx, by * py + b0}, {-ax - bx, (-ay - by) * py + 1.0f - a0 - b0}};
        for (const auto& e : rows) {
            if (e[0] > 0.0f) from = std::max(from, -e[1] / e[0]);
            else if (e[0] < 0.0f) to = std::min(to, -e[1] / e[0]);
            else if (e[1] < 0.0f) to = from - 1.0f;
        }
        if (!(to >= from)) continue;
        const int first = std::max(x0, static_cast<int>(std::ceil(from - 0.5f))), last = std::min(x1, static_cast<int>(std::floor(to - 0.5f)));
        for (int x = first; x <= last; ++x) {
            const float px = static_cast<float>(x) + 0.5f;
            // The ends of the run, where rounding may put a centre a hair outside, are tested again.
            const float wa = ax * px + ay * py + a0, wb = bx * px + by * py + b0;
            if (wa < 0.0f || wb < 0.0f || 1.0f - wa - wb < 0.0f) continue;
            float& d = scratch(x, y);
            d = std::max(d, dx * px + dy * py + d0);
            any = true;
        }
    }
    if (!any) return;
    x0_ = std::min(x0_, x0);
    x1_ = std::max(x1_, x1);
    y0_ = std::min(y0_, y0);
    y1_ = std::max(y1_, y1);
}

bool OcclusionBuffer::hidden(const Vec3& center, float radius) const {
    if (boxes_ == 0) return false;
    const Vec4 mid = viewProj_ * Vec4(center, 1.0f);
    const float nearest = mid.w - radius;  // w is the distance along the view
    if (!(nearest > near_)) return false;
    // The corners of the cube around the sphere, in clip space: the centre's plus or minus the
    // radius times each of the view's columns.
    const Vec4 ex = viewProj_[0] * radius, ey = viewProj_[1] * radius, ez = viewProj_[2] * radius;
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    for (int c = 0; c < 8; ++c) {
        const Vec4 p = mid + ((c & 1) ? ex : -ex) + ((c & 2) ? ey : -ey) + ((c & 4) ? ez : -ez);
        if (!(p.w > near_)) return false;
        const float sx = (p.x / p.w * 0.5f + 0.5f) * Width, sy = (p.y / p.w * 0.5f + 0.5f) * Height;
        x0 = std::min(x0, sx);
        x1 = std::max(x1, sx);
        y0 = std::min(y0, sy);
        y1 = std::max(y1, sy);
    }
    // Every pixel the sphere's square touches, one more all round; what lies off the picture
    // is not drawn whatever stands before it.
    if (x1 < 0.0f || y1 < 0.0f || x0 >= static_cast<float>(Width) || y0 >= static_cast<float>(Height)) return false;
    const int px0 = std::max(0, static_cast<int>(std::floor(x0)) - 1), px1 = std::min(Width - 1, static_cast<int>(std::floor(x1)) + 1);
    const int py0 = std::max(0, static_cast<int>(std::floor(y0)) - 1), py1 = std::min(Height - 1, static_cast<int>(std::floor(y1)) + 1);
    const float limit = 1.0f / nearest;
    for (int y = py0; y <= py1; ++y)
        for (int x = px0; x <= px1; ++x)
            if (!(depth_[static_cast<std::size_t>(y * Width + x)] > limit)) return false;
    return true;
}

}  // namespace tg
