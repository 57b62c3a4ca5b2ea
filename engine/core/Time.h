// Time: the frame's clock as components read it. deltaTime is the frame's real step times the
// global time scale; time sums it. The real figures ignore the scale.
//
// Fixed steps: the frame's scaled time is gathered, and every whole fixed step in it (1/50 s
// unless set) runs the systems' fixedStep once, so physics sees the same steps whatever the frame
// rate. Behind a 0.001 time scale almost no time gathers, so fixed steps stop as game time does.
// A frame longer than a step runs several; past MaxFixedSteps in one frame the backlog is dropped
// rather than letting a stall snowball.
#pragma once

#include <cstdint>

namespace tg {

struct Clock {
    static constexpr double DefaultFixedStep = 1.0 / 50.0;
    static constexpr double MinFixedStep = 1.0 / 1000.0;
    static constexpr double MaxFixedStep = 1.0;
    static constexpr int MaxFixedSteps = 8;
    // So that 120 steps of 1/60 s reach 2 s on the 120th frame, and a wait of 0.3f (a float a
    // scene gave) ends on the third step of 0.1 s: a microsecond is far below any frame.
    static constexpr double Epsilon = 1e-6;

    double realDelta = 0.0;
    float delta = 0.0f;
    double time = 0.0;
    double realTime = 0.0;
    float timeScale = 1.0f;
    std::uint64_t frame = 0;
    int targetFrameRate = -1;  // -1: as fast as the platform allows

    double fixedStep = DefaultFixedStep;
    double fixedTime = 0.0;         // the sum of the fixed steps run
    double fixedAccumulator = 0.0;  // scaled time gathered towards the next step
    std::uint64_t fixedSteps = 0;   // fixed steps run since the engine was made
    int fixedStepsThisFrame = 0;
};

class Time {
public:
    static float deltaTime();
    static double time();
    static float realDeltaTime();
    static double realTime();
    static std::uint64_t frameCount();
    static float timeScale();
    // Changes the global time scale (traced as "timescale V"); negative values are taken as 0.
    static void setTimeScale(float scale);
    static int targetFrameRate();
    static void setTargetFrameRate(int fps);

    // The length of a fixed step in seconds of scaled time (1/50 unless set).
    static double fixedDeltaTime();
    // Sets it, within 1/1000 s and 1 s (a value outside is logged and clamped).
    static void setFixedDeltaTime(double seconds);
    // The sum of the fixed steps run so far.
    static double fixedTime();
    // How far the frame stands between the last fixed step and the next, 0 to 1: what drawing
    // interpolates bodies by.
    static float fixedInterpolation();
};

}  // namespace tg
