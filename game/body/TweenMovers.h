// The tween movers: each starts, before its first frame, one endless there-and-back tween of its
// own object: the local coordinate named by `axis` ("x", "y" or "z") goes to `value` over `time`
// seconds after `delay`, along `easeType`. HorizontalMovement, VerticalMovement and
// VerticalRotation move the local position (the names carry no behaviour); HorizontalRotation
// turns the local Euler angle about `axis` to `value` degrees.
#pragma once

#include <optional>
#include <string>

#include "engine/core/Engine.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Tween.h"

namespace tg::game {

class TweenMover : public Component {
public:
    std::string axis;
    float value = 0.0f;
    float time = 0.0f;
    float delay = 0.0f;
    Ease easeType = Ease::EaseInQuad;

    void onStart() override;
    TweenId tween() const { return tween_; }

protected:
    template <class T>
    static void describeMover(Schema<T>& s) {
        s.field("axis", static_cast<std::string T::*>(&TweenMover::axis));
        s.field("value", static_cast<float T::*>(&TweenMover::value));
        s.field("time", static_cast<float T::*>(&TweenMover::time));
        s.field("delay", static_cast<float T::*>(&TweenMover::delay));
        s.field("easeType", static_cast<Ease T::*>(&TweenMover::easeType));
        s.validate(&T::validateAxis);
    }
    // The coordinate `axis` names: 0, 1 or 2, or none for anything else.
    std::optional<int> axisIndex() const;
    virtual bool rotates() const { return false; }

public:
    void validateAxis(std::vector<std::string>& faults) const;

private:
    TweenId tween_;
};

class HorizontalMovement : public TweenMover {
    TG_COMPONENT(HorizontalMovement)
};

class VerticalMovement : public TweenMover {
    TG_COMPONENT(VerticalMovement)
};

class VerticalRotation : public TweenMover {
    TG_COMPONENT(VerticalRotation)
};

class HorizontalRotation : public TweenMover {
    TG_COMPONENT(HorizontalRotation)
protected:
    bool rotates() const override { return true; }
};

}  // namespace tg::game
