// Time: the frame's clock as components read it. deltaTime is the frame's real step times the
// global time scale; time sums it. The real figures ignore the scale.
#pragma once

#include <cstdint>

namespace tg {

struct Clock {
    double realDelta = 0.0;
    float delta = 0.0f;
    double time = 0.0;
    double realTime = 0.0;
    float timeScale = 1.0f;
    std::uint64_t frame = 0;
    int targetFrameRate = -1;  // -1: as fast as the platform allows
    static constexpr double FixedStep = 1.0 / 50.0;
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
    static constexpr double fixedDeltaTime() { return Clock::FixedStep; }
};

}  // namespace tg
