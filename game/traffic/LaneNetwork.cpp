/*
 * Holds the geometry of the lanes: their length and direction, the curves that join them, and the
 * search for the lane nearest a point. The curve and the search both build on `Lane::direction`,
 * which gives a usable unit vector even for a lane without length.
 */
#include "game/traffic/LaneNetwork.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include <glm/geometric.hpp>

namespace tg::game {

void Lane::describe(RecordSchema<Lane>& s) {
    s.field("start", &Lane::start);
    s.field("end", &Lane::end);
    s.field("next", &Lane::next);
}

float Lane::length() const { return glm::distance(start, end); }

Vec3 Lane::direction() const {
    const Vec3 d = end - start;
    const float l = glm::length(d);
    return l > 1e-5f ? d / l : Vec3(0, 0, 1);
}

// `t` runs from 0 at `from` to 1 at `to` and is not a distance: equal steps of `t` can cover
// unequal lengths.
Vec3 Connector::at(float t) const {
    const float u = 1.0f - t;
    return u * u * from + 2.0f * u * t * control + t * t * to;
}

Vec3 Connector::heading(float t) const { return 2.0f * (1.0f - t) * (control - from) + 2.0f * t * (to - control); }

Connector connector(const Lane& a, const Lane& b) {
    Connector c;
    c.from = a.end;
    c.to = b.start;
    const Vec3 da = a.direction(), db = b.direction();
    const Vec3 gap = c.to - c.from;
    // Where the two lines cross on the ground: from + da * s = to - db * u.
    const float cross = da.x * db.z - da.z * db.x;
    // For level lanes `cross` is the sine of the angle between them, so under about 6 degrees they
    // count as parallel and the division is avoided. With directions (1,0,0) and (0,0,1) and a gap
    // of (5,0,5), `cross` is 1 and `s` is 5, which puts the control point on the corner.
    if (std::fabs(cross) > 0.1f) {
        const float s = (gap.x * db.z - gap.z * db.x) / cross;
        // A crossing behind the lane's end would make the curve set off backwards, so `s` stops at
        // 0.
        c.control = c.from + da * std::max(0.0f, s);
        c.control.y = (c.from.y + c.to.y) * 0.5f;
    } else if (glm::dot(da, db) > 0.0f) {
        c.control = (c.from + c.to) * 0.5f;  // straight on
    } else {
        // Back the way it came: swing out ahead of the turn.
        c.control = (c.from + c.to) * 0.5f + da * (glm::length(gap) * 0.9f);
    }
    // The curve's length, near enough for driving along it at a steady speed.
    Vec3 prev = c.from;
    for (int i = 1; i <= 8; ++i) {
        const Vec3 p = c.at(static_cast<float>(i) / 8.0f);
        c.length += glm::distance(prev, p);
        prev = p;
    }
    return c;
}

void LaneNetwork::describe(Schema<LaneNetwork>& s) {
    s.field("lanes", &LaneNetwork::lanes);
    s.validate(&LaneNetwork::validate);
}

void LaneNetwork::validate(std::vector<std::string>& faults) const {
    for (std::size_t i = 0; i < lanes.size(); ++i) {
        if (lanes[i].length() < 0.5f) faults.push_back("lanes[" + std::to_string(i) + "]: shorter than half a metre");
        for (int n : lanes[i].next)
            if (!valid(n))
                faults.push_back("lanes[" + std::to_string(i) + "].next: lane " + std::to_string(n) + " is not one of the " +
                                 std::to_string(lanes.size()) + " lanes");
    }
}

int LaneNetwork::nearest(const Vec3& point, float* along) const {
    int best = -1;
    float bestDist = std::numeric_limits<float>::max(), bestAlong = 0.0f;
    for (std::size_t i = 0; i < lanes.size(); ++i) {
        const Lane& l = lanes[i];
        const float len = l.length();
        const Vec3 d = l.direction();
        const float s = std::clamp(glm::dot(point - l.start, d), 0.0f, len);
        Vec3 foot = l.start + d * s;
        const float dx = foot.x - point.x, dz = foot.z - point.z;
        const float dist = dx * dx + dz * dz;
        // Distances are squared and ignore height; on a tie the lower index wins. For a lane from
        // x = 0 to 10 and a point at x = 14, z = 3, `s` is clamped to 10 and `dist` is 16 + 9 =
        // 25.
        if (dist < bestDist) {
            bestDist = dist;
            best = static_cast<int>(i);
            bestAlong = s;
        }
    }
    // With no lanes this writes 0, so only the returned -1 tells that nothing was found.
    if (along) *along = bestAlong;
    return best;
}

}  // namespace tg::game
