// InputProbe: a component that writes down, in its onUpdate, what the control set reads this
// frame: each named button that is held ("F"), went down ("F+") or up ("F-"), each axis away from
// 0 ("H=0.7"), and each key of `Keys` that is held. A frame with anything to say is kept in
// `frames` and logged as "probe <frame's readings>", so a whole run's log shows what components
// saw and when. Its operation Clicked logs "probe clicked", for buttons to call.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/data/Schema.h"

namespace tgtest {

class InputProbe : public tg::Component {
    TG_COMPONENT(InputProbe)
public:
    std::vector<std::string> Buttons{"Jump", "C", "0", "1", "2", "3", "R", "F", "Z", "Sprint"};
    std::vector<std::string> Axes{"H", "V", "MX", "MY"};
    std::vector<std::string> Keys{"Escape"};

    void onUpdate() override;
    void Clicked();

    // (frame, readings) of every frame with something to say.
    std::vector<std::pair<std::uint64_t, std::string>> frames;
    // The readings of the frame given, or "" if it said nothing.
    std::string at(std::uint64_t frame) const;
    std::string last() const { return frames.empty() ? "" : frames.back().second; }
};

}  // namespace tgtest
