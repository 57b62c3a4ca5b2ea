// The importer's model operations.
#include "Process.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

#include <meshoptimizer.h>

#include "Readers.h"

namespace art {

// Works in the primitives' own space and leaves node placements as they are. `m` must be
// invertible, since normals go through its inverse transpose: that keeps them at right angles to
// the surface when the axes are scaled unequally.
void transform(Model& model, const glm::mat3& m, glm::vec3 offset) {
    const glm::mat3 nm = glm::transpose(glm::inverse(m));
    auto n = [&](glm::vec3 v) {
        glm::vec3 r = nm * v;
        float l = glm::length(r);
        // A zero normal stays zero instead of becoming NaN.
        return l > 0 ? r / l : r;
    };
    for (Primitive& p : model.primitives) {
        for (Vertex& v : p.vertices) v.position = m * v.position + offset, v.normal = n(v.normal);
        for (Pose& pose : p.poses) {
            for (glm::vec3& q : pose.positions) q = m * q + offset;
            for (glm::vec3& q : pose.normals) q = n(q);
        }
        // A mirror reverses the winding, so corners (0, 1, 2) become (0, 2, 1). The coarser lists
        // hold their own indices and need the same swap.
        if (glm::determinant(m) < 0) {
            for (std::size_t i = 0; i + 2 < p.indices.size(); i += 3) std::swap(p.indices[i + 1], p.indices[i + 2]);
            for (auto& lod : p.lods)
                for (std::size_t i = 0; i + 2 < lod.size(); i += 3) std::swap(lod[i + 1], lod[i + 2]);
        }
    }
    for (Marker& mk : model.markers) mk.position = m * mk.position + offset;
}

void faceOutwards(Model& model) {
    for (Primitive& p : model.primitives) {
        // Each cross product is as long as twice its triangle's area, so large triangles count for
        // more. The vote is over the whole primitive, which is turned as a whole or not at all.
        double agree = 0;
        for (std::size_t i = 0; i + 2 < p.indices.size(); i += 3) {
            const Vertex& a = p.vertices[p.indices[i]];
            const Vertex& b = p.vertices[p.indices[i + 1]];
            const Vertex& c = p.vertices[p.indices[i + 2]];
            glm::vec3 face = glm::cross(b.position - a.position, c.position - a.position);
            agree += glm::dot(face, a.normal + b.normal + c.normal);
        }
        // Coarser lists are not turned here, so this belongs before makeLods.
        if (agree < 0)
            for (std::size_t i = 0; i + 2 < p.indices.size(); i += 3) std::swap(p.indices[i + 1], p.indices[i + 2]);
        // Then each vertex's normal on the side its triangles face: some sources point a few the wrong
        // way, which lights them as if from inside (dark bands down a lamp post).
        if (!p.poses.empty()) continue;
        // Summed from the winding as just settled; doing this before the swap would turn good
        // normals the wrong way.
        std::vector<glm::vec3> faces(p.vertices.size(), glm::vec3(0));
        for (std::size_t i = 0; i + 2 < p.indices.size(); i += 3) {
            const glm::vec3& a = p.vertices[p.indices[i]].position;
            const glm::vec3 n = glm::cross(p.vertices[p.indices[i + 1]].position - a, p.vertices[p.indices[i + 2]].position - a);
            for (int k = 0; k < 3; ++k) faces[p.indices[i + k]] += n;
        }
        for (std::size_t v = 0; v < p.vertices.size(); ++v)
            if (glm::dot(faces[v], p.vertices[v].normal) < 0) p.vertices[v].normal = -p.vertices[v].normal;
    }
}

// The factor must not be zero, as transform inverts the matrix. A negative one counts as a mirror
// and turns the triangles over.
void scaleBy(Model& model, float factor) { transform(model, glm::mat3(factor)); }

// Measures the raw vertices, then scales and moves in one step. From y = -1..3 to height 2, s is
// 0.5 and offset.y 0.5, so the feet land on 0 and the top on 2.
void fitHeight(Model& model, float height, bool keepOrigin) {
    glm::vec3 lo, hi;
    model.bounds(lo, hi);
    const float h = hi.y - lo.y;
    if (h <= 0) throw ImportError("a model with no height cannot be sized");
    const float s = height / h;
    // The offset is multiplied by s because transform adds it after scaling.
    glm::vec3 offset(-(lo.x + hi.x) * 0.5f * s, -lo.y * s, -(lo.z + hi.z) * 0.5f * s);
    if (keepOrigin) offset.x = offset.z = 0;
    transform(model, glm::mat3(s), offset);
}

void limitTextures(Model& model, int maxSide) {
    for (Material& m : model.materials)
        if (!m.texture.empty()) m.texture = downscale(m.texture, maxSide);
}


// Two passes: the first finds the mean brightness of the lighter pixels, the second blends towards
// the new colour relative to that mean. Alpha is left alone.
void repaint(Image& img, glm::vec3 color, float mix) {
    // The paint is every pixel that is neither dark (glass, tyres, shadow lines) nor a grey metal
    // highlight; its light and shade are kept and its hue becomes `color`.
    double sum = 0;
    std::size_t count = 0;
    // Brightness as the strongest channel, so that a deep magenta counts as paint as much as white does.
    auto lum = [&](std::size_t i) { return std::max({img.rgba[i], img.rgba[i + 1], img.rgba[i + 2]}) / 255.0f; };
    for (std::size_t i = 0; i < img.rgba.size(); i += 4)
        if (float l = lum(i); l > 0.3f) sum += l, ++count;
    // The fallback avoids dividing by zero for a picture with no pixel above 0.3.
    const float mean = count ? static_cast<float>(sum / count) : 0.5f;
    for (std::size_t i = 0; i < img.rgba.size(); i += 4) {
        const float l = lum(i);
        // Full paint above luminance 0.35, none below 0.2.
        const float w = std::clamp((l - 0.2f) / 0.15f, 0.0f, 1.0f) * mix;
        // The ramp avoids a hard edge between paint and trim: at brightness 0.275 half of `mix`
        // applies.
        if (w <= 0) continue;
        glm::vec3 c(img.rgba[i] / 255.0f, img.rgba[i + 1] / 255.0f, img.rgba[i + 2] / 255.0f);
        // Decals and numbers keep a softened contrast against the new paint.
        glm::vec3 painted = color * (0.75f + 0.25f * l / mean) * 1.1f;
        // A pixel of mean brightness is painted 1.1 times `color`, one at half the mean 0.9625
        // times. The clamp catches what goes over 1 before it is stored in a byte.
        glm::vec3 out = glm::clamp(glm::mix(c, painted, w), 0.0f, 1.0f);
        for (int k = 0; k < 3; ++k) img.rgba[i + k] = static_cast<std::uint8_t>(std::lround(out[k] * 255.0f));
    }
}

void grade(Image& img, float saturation, glm::vec3 tint) {
    for (std::size_t i = 0; i < img.rgba.size(); i += 4) {
        glm::vec3 c(img.rgba[i] / 255.0f, img.rgba[i + 1] / 255.0f, img.rgba[i + 2] / 255.0f);
        // Weighted grey of the pixel. Saturation 0 would give this grey, 1 keeps the colour and
        // values between pull towards it; the tint multiplies afterwards.
        float l = glm::dot(c, glm::vec3(0.299f, 0.587f, 0.114f));
        glm::vec3 out = glm::clamp((glm::vec3(l) + (c - glm::vec3(l)) * saturation) * tint, 0.0f, 1.0f);
        for (int k = 0; k < 3; ++k) img.rgba[i + k] = static_cast<std::uint8_t>(std::lround(out[k] * 255.0f));
    }
}

void optimiseOrder(Model& model) {
    for (Primitive& p : model.primitives) {
        if (p.indices.empty()) continue;
        // Reorders the triangles in place; the vertices and the shape stay the same.
        meshopt_optimizeVertexCache(p.indices.data(), p.indices.data(), p.indices.size(), p.vertices.size());
    }
}

// Each level is simplified from the finest list, not from the level before, so errors do not add
// up. Levels are index lists into the same vertices, so changing the vertices afterwards makes
// them stale.
void makeLods(Model& model, const std::vector<float>& ratios, bool sloppy) {
    optimiseOrder(model);
    for (Primitive& p : model.primitives) {
        p.lods.clear();
        std::vector<float> pos;
        for (const Vertex& v : p.vertices) pos.insert(pos.end(), {v.position.x, v.position.y, v.position.z});
        for (const float& r : ratios) {
            // Rounded down to whole triangles before going back to indices: 1000 triangles at 0.25
            // give 250, so 750 indices.
            std::size_t target = static_cast<std::size_t>(static_cast<float>(p.indices.size() / 3) * r) * 3;
            // The simplifier needs room for the full index count, whatever the target; the list is
            // cut to its real length afterwards.
            std::vector<std::uint32_t> out(p.indices.size());
            float err = 0;
            // The error bound of 0.05 is relative to the mesh's size, so it suits small and large
            // models alike. It can stop the simplifier short of the target.
            std::size_t n = meshopt_simplify(out.data(), p.indices.data(), p.indices.size(), pos.data(), p.vertices.size(),
                                             sizeof(float) * 3, std::max<std::size_t>(target, 3), 0.05f, 0, &err);
            if (n > target) {
                // Where the shape resists within the error bound, allow a coarser one rather than keep it all.
                n = meshopt_simplify(out.data(), p.indices.data(), p.indices.size(), pos.data(), p.vertices.size(),
                                     sizeof(float) * 3, std::max<std::size_t>(target, 3), 0.2f, 0, &err);
            }
            // Taken when the result is over one and a half times the target, for instance above
            // 1125 indices when 750 were asked for.
            if (sloppy && n > target + target / 2) {
                // Many separate pieces (a lamp's glass, its bolts) keep their borders: merge across them.
                n = meshopt_simplifySloppy(out.data(), p.indices.data(), p.indices.size(), pos.data(), p.vertices.size(),
                                           sizeof(float) * 3, std::max<std::size_t>(target, 3), 0.05f, &err);
            }
            out.resize(n);
            if (!out.empty()) meshopt_optimizeVertexCache(out.data(), out.data(), out.size(), p.vertices.size());
            // A coarser level never has more triangles than the one before it.
            if (!p.lods.empty() && out.size() > p.lods.back().size()) out = p.lods.back();
            // One list is added for each ratio, so lods[i] belongs to ratios[i] in each primitive.
            p.lods.push_back(std::move(out));
        }
    }
}

void weld(Model& model, float degrees) {
    // Cosine falls as the angle grows, so a dot product of at least this means an angle of at most
    // `degrees`; 60 gives 0.5.
    const float minDot = std::cos(glm::radians(degrees));
    for (Primitive& p : model.primitives) {
        // Poses hold their own positions and normals, which the remapping below does not touch;
        // welding would leave them out of step with the vertices.
        if (!p.poses.empty()) continue;
        std::map<std::tuple<float, float, float>, std::vector<std::uint32_t>> at;  // position to kept vertices
        std::vector<Vertex> kept;
        std::vector<glm::vec3> sums;
        std::vector<std::uint32_t> remap(p.vertices.size());
        for (std::size_t v = 0; v < p.vertices.size(); ++v) {
            const Vertex& x = p.vertices[v];
            // Positions must be equal to the last bit to share a list; nearly equal ones stay
            // apart.
            auto& list = at[{x.position.x, x.position.y, x.position.z}];
            std::uint32_t found = UINT32_MAX;
            // Compares with the direction summed so far, not with the first normal, so the
            // grouping depends on vertex order. Where several groups match, the last one wins.
            for (std::uint32_t k : list)
                if (glm::dot(glm::normalize(sums[k]), x.normal) >= minDot) found = k;
            if (found == UINT32_MAX) {
                found = static_cast<std::uint32_t>(kept.size());
                // The first vertex of a group lends its other values to all that join it.
                kept.push_back(x);
                sums.push_back(x.normal);
                list.push_back(found);
            } else {
                sums[found] += x.normal;
            }
            remap[v] = found;
        }
        for (std::size_t k = 0; k < kept.size(); ++k) kept[k].normal = glm::normalize(sums[k]);
        for (std::uint32_t& i : p.indices) i = remap[i];
        p.vertices = std::move(kept);
    }
}

void simplifyTo(Model& model, std::size_t triangles) {
    // One ratio serves all primitives, so each shrinks by the same share: from 10000 triangles to
    // 2000, a primitive of 6000 aims for 1200.
    const std::size_t total = model.triangleCount();
    if (total <= triangles) return;
    // Only the shape-keeping simplifier here: the finest level is seen close up.
    makeLods(model, {static_cast<float>(triangles) / static_cast<float>(total)}, false);
    for (Primitive& p : model.primitives) {
        // A primitive that would simplify to nothing keeps its full list rather than vanish.
        if (!p.lods.empty() && !p.lods[0].empty()) p.indices = p.lods[0];
        // Any levels made earlier are gone after this, so makeLods must come later.
        p.lods.clear();
    }
}

Model lodLevel(const Model& model, std::size_t level) {
    Model out = model;
    for (Primitive& p : out.primitives) {
        // Level 0 wraps round to a huge number here, so it and levels past the last keep the
        // finest list. The vertices are copied whole, including those the coarser list does not
        // use.
        if (level - 1 < p.lods.size()) p.indices = p.lods[level - 1];
        p.lods.clear();
    }
    return out;
}

}  // namespace art
