// The importer's preview pictures.
#include "Preview.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>
#include <stb_image_write.h>

namespace art {

namespace {

// Each primitive's world matrix: its node's chain of placements (identity for single-node models).
std::vector<glm::mat4> primitiveMatrices(const Model& m) {
    // A primitive that no node lists keeps the identity, so it is drawn where its own vertices
    // lie.
    std::vector<glm::mat4> out(m.primitives.size(), glm::mat4(1));
    std::vector<glm::mat4> world(m.nodes.size(), glm::mat4(1));
    for (std::size_t i = 0; i < m.nodes.size(); ++i) {
        const Node& n = m.nodes[i];
        // Read right to left: scale first, then rotate, then move. Another order would turn or
        // stretch the translation too.
        glm::mat4 local = glm::translate(glm::mat4(1), n.translation) * glm::mat4_cast(n.rotation) *
                          glm::scale(glm::mat4(1), n.scale);
        // A parent at a higher index would still hold the identity here, so the node order
        // matters.
        world[i] = n.parent >= 0 ? world[n.parent] * local : local;  // parents come first
        for (int p : n.primitives) out[p] = world[i];
    }
    return out;
}

}  // namespace

// With no vertices at all, lo stays at 1e30 and hi at -1e30; Model::bounds differs in returning a
// zero box.
void worldBounds(const Model& model, glm::vec3& lo, glm::vec3& hi) {
    const std::vector<glm::mat4> mats = primitiveMatrices(model);
    lo = glm::vec3(1e30f), hi = glm::vec3(-1e30f);
    for (std::size_t p = 0; p < model.primitives.size(); ++p)
        for (const Vertex& v : model.primitives[p].vertices) {
            glm::vec3 w = glm::vec3(mats[p] * glm::vec4(v.position, 1));
            lo = glm::min(lo, w), hi = glm::max(hi, w);
        }
}

// Frames the box of the placed vertices with an orthographic camera, then fills triangles one at a
// time against a depth buffer, so neither primitives nor triangles need sorting.
Image preview(const Model& model, int width, int height) {
    const std::vector<glm::mat4> mats = primitiveMatrices(model);
    glm::vec3 lo(1e30f), hi(-1e30f);
    for (std::size_t p = 0; p < model.primitives.size(); ++p)
        for (const Vertex& v : model.primitives[p].vertices) {
            glm::vec3 w = glm::vec3(mats[p] * glm::vec4(v.position, 1));
            lo = glm::min(lo, w), hi = glm::max(hi, w);
        }
    const glm::vec3 centre = (lo + hi) * 0.5f;
    // Half the box's diagonal, so the model fits the view's height from whatever angle it is seen.
    // The floor keeps a single-point model from giving a projection of zero size.
    const float radius = std::max(glm::length(hi - lo) * 0.5f, 1e-3f);
    // From three radii away the model lies between 2 and 4 radii deep, short of the far plane at
    // 6.
    const glm::vec3 eye = centre + glm::normalize(glm::vec3(-0.6f, 0.35f, 1.0f)) * radius * 3.0f;
    const glm::mat4 view = glm::lookAt(eye, centre, glm::vec3(0, 1, 0));
    const float aspect = static_cast<float>(width) / height;
    const glm::mat4 proj = glm::ortho(-radius * aspect, radius * aspect, -radius, radius, 0.01f, radius * 6.0f);
    const glm::vec3 light = glm::normalize(glm::vec3(-0.4f, 1.0f, 0.6f));

    Image img;
    img.width = width;
    img.height = height;
    img.rgba.assign(static_cast<std::size_t>(width) * height * 4, 0);
    for (std::size_t i = 0; i < img.rgba.size(); i += 4) img.rgba[i] = 70, img.rgba[i + 1] = 90, img.rgba[i + 2] = 110, img.rgba[i + 3] = 255;
    std::vector<float> depth(static_cast<std::size_t>(width) * height, 1e30f);

    for (std::size_t pi = 0; pi < model.primitives.size(); ++pi) {
        const Primitive& p = model.primitives[pi];
        const Material& mat = model.materials[p.material];
        // An orthographic projection leaves w at 1, which is why the corners below are used
        // without a perspective divide.
        const glm::mat4 mvp = proj * view * mats[pi];
        // Good for rotations and uniform scales; the change of length a scale brings is taken out
        // by the normalize at each pixel.
        const glm::mat3 nm = glm::mat3(mats[pi]);
        std::vector<glm::vec3> sp(p.vertices.size());
        for (std::size_t v = 0; v < p.vertices.size(); ++v) {
            glm::vec4 c = mvp * glm::vec4(p.vertices[v].position, 1);
            // Clip space -1..1 becomes pixels, with y turned over because row 0 is the top: at
            // width 200, c.x = 0.5 lands on x = 150.
            sp[v] = glm::vec3((c.x * 0.5f + 0.5f) * width, (0.5f - c.y * 0.5f) * height, c.z);
        }
        for (std::size_t t = 0; t + 2 < p.indices.size(); t += 3) {
            const std::uint32_t ia = p.indices[t], ib = p.indices[t + 1], ic = p.indices[t + 2];
            const glm::vec3 a = sp[ia], b = sp[ib], c = sp[ic];
            // Screen y runs down, so a front face (counter-clockwise in view) has a negative area here.
            const float area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
            // Zero area is dropped along with the back faces, so the divisions by `area` below
            // never divide by zero.
            if (area >= 0) continue;
            // The triangle's box is cut to the picture, so one wholly outside gives an empty loop
            // and no pixel is written out of range.
            const int x0 = std::max(0, static_cast<int>(std::floor(std::min({a.x, b.x, c.x}))));
            const int x1 = std::min(width - 1, static_cast<int>(std::ceil(std::max({a.x, b.x, c.x}))));
            const int y0 = std::max(0, static_cast<int>(std::floor(std::min({a.y, b.y, c.y}))));
            const int y1 = std::min(height - 1, static_cast<int>(std::ceil(std::max({a.y, b.y, c.y}))));
            for (int y = y0; y <= y1; ++y)
                for (int x = x0; x <= x1; ++x) {
                    const float px = x + 0.5f, py = y + 0.5f;
                    // Each weight is the area opposite a corner over the whole area. Both are
                    // negative for a point inside, so the weights come out positive and add up to
                    // 1.
                    float w0 = ((b.x - px) * (c.y - py) - (b.y - py) * (c.x - px)) / area;
                    float w1 = ((c.x - px) * (a.y - py) - (c.y - py) * (a.x - px)) / area;
                    float w2 = 1 - w0 - w1;
                    if (w0 < 0 || w1 < 0 || w2 < 0) continue;
                    const float z = w0 * a.z + w1 * b.z + w2 * c.z;
                    float& d = depth[static_cast<std::size_t>(y) * width + x];
                    // Smaller z is nearer. At equal depth the triangle drawn first keeps the
                    // pixel, which also settles pixels lying exactly on a shared edge.
                    if (z >= d) continue;
                    d = z;
                    const Vertex &va = p.vertices[ia], &vb = p.vertices[ib], &vc = p.vertices[ic];
                    glm::vec3 n = glm::normalize(nm * (va.normal * w0 + vb.normal * w1 + vc.normal * w2));
                    glm::vec3 col(mat.color[0], mat.color[1], mat.color[2]);
                    if (!mat.texture.empty()) {
                        glm::vec2 uv = va.uv * w0 + vb.uv * w1 + vc.uv * w2;
                        // Repeats the picture outside 0..1: u = -0.25 at width 256 gives 0.75 and
                        // so column 192. The remainder catches a tiny negative u, whose fraction
                        // can round up to 1 and would index one column too far.
                        int tx = static_cast<int>(std::floor((uv.x - std::floor(uv.x)) * mat.texture.width)) % mat.texture.width;
                        int ty = static_cast<int>(std::floor((uv.y - std::floor(uv.y)) * mat.texture.height)) % mat.texture.height;
                        const std::uint8_t* tp = &mat.texture.rgba[(static_cast<std::size_t>(ty) * mat.texture.width + tx) * 4];
                        col *= glm::vec3(tp[0], tp[1], tp[2]) / 255.0f;
                    }
                    // A face turned from the light keeps 0.35 of its colour; one facing it reaches
                    // 1.1, which the clamp below brings back into range.
                    col *= 0.35f + 0.75f * std::max(0.0f, glm::dot(n, light));
                    std::uint8_t* out = &img.rgba[(static_cast<std::size_t>(y) * width + x) * 4];
                    for (int k = 0; k < 3; ++k) out[k] = static_cast<std::uint8_t>(std::clamp(col[k], 0.0f, 1.0f) * 255.0f);
                }
        }
    }
    return img;
}

void writePng(const Image& img, const std::string& path) {
    // The last argument is the bytes from one row to the next; rows are packed without padding.
    stbi_write_png(path.c_str(), img.width, img.height, 4, img.rgba.data(), img.width * 4);
}

}  // namespace art
