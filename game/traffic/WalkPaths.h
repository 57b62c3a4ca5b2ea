// WalkPaths: the town's pavements as a graph people walk, as the town generator writes it. Each
// node stands on a pavement (or at the end of a crossing); `links` names the nodes a walker may
// go on to, both ways.
#pragma once

#include <vector>

#include "engine/core/Engine.h"

namespace tg::game {

struct WalkNode {
    Vec3 position{0.0f};
    std::vector<int> links;
    static void describe(RecordSchema<WalkNode>& s);
    bool operator==(const WalkNode&) const = default;
};

class WalkPaths : public Component {
    TG_COMPONENT(WalkPaths)
public:
    std::vector<WalkNode> nodes;

    bool valid(int node) const { return node >= 0 && static_cast<std::size_t>(node) < nodes.size(); }
    // The node nearest `point` on the ground, or -1 with none.
    int nearest(const Vec3& point) const;

private:
    void validate(std::vector<std::string>& faults) const;
};

}  // namespace tg::game
