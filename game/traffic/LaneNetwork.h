// LaneNetwork: the town's traffic lanes, as the town generator writes them. Each lane is a
// straight run of one side of a street, driven from `start` to `end`; `next` lists the lanes a
// car may take on from its end (straight on, a turn, or back the other way at the town's edge).
// Between the end of one lane and the start of the next a car follows a curve through the
// junction (`connector`), so the lanes themselves stay straight.
#pragma once

#include <vector>

#include "engine/core/Engine.h"

namespace tg::game {

struct Lane {
    Vec3 start{0.0f};
    Vec3 end{0.0f};
    std::vector<int> next;
    static void describe(RecordSchema<Lane>& s);
    bool operator==(const Lane&) const = default;
    float length() const;
    Vec3 direction() const;  // unit, start to end
};

// A quadratic curve from the end of one lane to the start of the next, through the point where
// the two lanes' lines cross (or, for lanes that run side by side, a point ahead of the turn).
struct Connector {
    Vec3 from{0.0f}, control{0.0f}, to{0.0f};
    float length = 0.0f;
    Vec3 at(float t) const;
    Vec3 heading(float t) const;  // not unit
};
Connector connector(const Lane& from, const Lane& to);

class LaneNetwork : public Component {
    TG_COMPONENT(LaneNetwork)
public:
    std::vector<Lane> lanes;

    bool valid(int lane) const { return lane >= 0 && static_cast<std::size_t>(lane) < lanes.size(); }
    // The lane whose line passes nearest `point` (-1 with no lanes), and how far along it the
    // point's foot lies, clamped to the lane.
    int nearest(const Vec3& point, float* along = nullptr) const;

private:
    void validate(std::vector<std::string>& faults) const;
};

}  // namespace tg::game
