// AnimatorController: the states, transitions and parameters of an animator, read from
// content/animators/<name>.json (the format is in the file's own reader below and in the
// project's notes). A controller is read once per process and shared by every Animator naming it.
//   {"parameters": [{"name": "Speed", "type": "float", "default": 0}, {"name": "Dead", "type": "bool"},
//                   {"name": "Shoot", "type": "trigger"}],
//    "start": "Locomotion",
//    "states": [{"name": "Locomotion", "blend": {"parameter": "Speed",
//                  "clips": [{"clip": "Idle", "at": 0}, {"clip": "Run", "at": 5}]}},
//               {"name": "Death", "clip": "Death", "loop": false}],
//    "transitions": [{"from": "Any", "to": "Death", "duration": 0.1,
//                     "when": [{"parameter": "Dead", "is": true}]}]}
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace tg {

enum class ParameterType { Float, Bool, Trigger };

struct AnimatorParameter {
    std::string name;
    ParameterType type = ParameterType::Float;
    float defaultValue = 0.0f;  // bools and triggers: 0 or 1
};

struct BlendClip {
    std::string clip;
    float at = 0.0f;  // the parameter's value where this clip plays alone
};

struct AnimatorState {
    std::string name;
    std::string clip;               // one clip, or
    std::vector<BlendClip> blend;   // a blend by `blendParameter` (thresholds ascending)
    int blendParameter = -1;
    bool loop = true;
    float speed = 1.0f;
    int speedParameter = -1;        // a float parameter multiplying the speed
};

enum class ConditionKind { IsTrue, IsFalse, Greater, Less, Trigger };

struct Condition {
    int parameter = 0;
    ConditionKind kind = ConditionKind::IsTrue;
    float value = 0.0f;
};

struct AnimatorTransition {
    int from = -1;  // -1: from any state (never into the state it starts from)
    int to = 0;
    float duration = 0.2f;  // seconds of cross-fade
    float exitTime = -1.0f;  // fraction of the state's length it waits for; below 0: none
    std::vector<Condition> conditions;
};

class AnimatorController {
public:
    std::string name;
    std::vector<AnimatorParameter> parameters;
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> transitions;
    int start = 0;

    int parameterIndex(const std::string& parameter) const;  // -1 when absent
    int stateIndex(const std::string& state) const;
    // The transitions that may leave `state` (an index into states), as places in `transitions`
    // in their order there: its own, and those from any state but the ones into it. Worked out
    // when the controller is read (or at the first ask for one made otherwise); made again by
    // indexTransitions() after the transitions change.
    const std::vector<int>& leaving(int state) const {
        if (leaving_.size() != states.size()) indexTransitions();
        return state >= 0 && static_cast<std::size_t>(state) < leaving_.size() ? leaving_[static_cast<std::size_t>(state)]
                                                                                : noTransitions();
    }
    void indexTransitions() const;

    // Reads a controller file; null, with every fault (file, entry and key named) in `errors`.
    static std::shared_ptr<const AnimatorController> read(const std::string& path, const std::string& name,
                                                          std::vector<std::string>& errors);
    // content/animators/<name>.json, read once per process (null, logged once, when it cannot be).
    static std::shared_ptr<const AnimatorController> get(const std::string& name);
    static void clearCache();

private:
    static const std::vector<int>& noTransitions();
    mutable std::vector<std::vector<int>> leaving_;  // by state
};

}  // namespace tg
