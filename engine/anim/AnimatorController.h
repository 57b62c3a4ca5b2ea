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
    // in their order there: its own, and those from any state but the ones into it.
    const std::vector<int>& leaving(int state) const;

    // Reads a controller file; null, with every fault (file, entry and key named) in `errors`.
    static std::shared_ptr<const AnimatorController> read(const std::string& path, const std::string& name,
                                                          std::vector<std::string>& errors);
    // content/animators/<name>.json, read once per process (null, logged once, when it cannot be).
    static std::shared_ptr<const AnimatorController> get(const std::string& name);
    static void clearCache();

private:
    mutable std::vector<std::vector<int>> leaving_;  // by state, worked out at the first ask
    mutable std::size_t leavingFor_ = 0;             // the number of transitions it was for
};

}  // namespace tg
