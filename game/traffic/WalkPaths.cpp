/*
 * Describes the walking graph's data, checks its links, and finds the node closest to a point by
 * scanning them all.
 */
#include "game/traffic/WalkPaths.h"

#include <limits>
#include <string>

namespace tg::game {

void WalkNode::describe(RecordSchema<WalkNode>& s) {
    s.field("position", &WalkNode::position);
    s.field("links", &WalkNode::links);
}

void WalkPaths::describe(Schema<WalkPaths>& s) {
    s.field("nodes", &WalkPaths::nodes);
    s.validate(&WalkPaths::validate);
}

void WalkPaths::validate(std::vector<std::string>& faults) const {
    // Each bad link gets its own entry. With 3 nodes, a link to 3 or -1 is reported, and so is
    // node 1 linking to 1.
    for (std::size_t i = 0; i < nodes.size(); ++i)
        for (int n : nodes[i].links)
            if (!valid(n) || static_cast<std::size_t>(n) == i)
                faults.push_back("nodes[" + std::to_string(i) + "].links: " + std::to_string(n) +
                                 " is not another of the " + std::to_string(nodes.size()) + " nodes");
}

int WalkPaths::nearest(const Vec3& point) const {
    int best = -1;
    float bestDist = std::numeric_limits<float>::max();
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const float dx = nodes[i].position.x - point.x, dz = nodes[i].position.z - point.z;
        // Height is ignored, and squared distances order the same as real ones. On a tie the lower
        // index wins.
        const float d = dx * dx + dz * dz;
        if (d < bestDist) {
            bestDist = d;
            best = static_cast<int>(i);
        }
    }
    return best;
}

}  // namespace tg::game
