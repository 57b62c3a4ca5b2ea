// Time as components read it (the running engine's clock), and the fixed steps that physics and
// anything else that must repeat run in.
#include <algorithm>
#include <cstdio>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace tg {
namespace {

// Gives components the running engine's clock through static calls, and cuts frame time into fixed
// steps. Without a running engine the reads return fixed defaults and the setters do nothing.
// runFixedSteps adds the frame's delta to an accumulator and takes whole steps out of it, calling
// the systems and then the contact phase after each. What is left carries over to the next frame,
// and fixedInterpolation reports it as a fraction of a step.
std::string formatScale(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
    return buf;
}

}  // namespace

// ---- Time ----

float Time::deltaTime() { return Engine::current() ? Engine::current()->clock().delta : 0.0f; }
double Time::time() { return Engine::current() ? Engine::current()->clock().time : 0.0; }
float Time::realDeltaTime() { return Engine::current() ? static_cast<float>(Engine::current()->clock().realDelta) : 0.0f; }
double Time::realTime() { return Engine::current() ? Engine::current()->clock().realTime : 0.0; }
std::uint64_t Time::frameCount() { return Engine::current() ? Engine::current()->clock().frame : 0; }
float Time::timeScale() { return Engine::current() ? Engine::current()->clock().timeScale : 1.0f; }
int Time::targetFrameRate() { return Engine::current() ? Engine::current()->clock().targetFrameRate : -1; }
void Time::setTargetFrameRate(int fps) {
    if (Engine::current()) Engine::current()->clock().targetFrameRate = fps;
}
double Time::fixedDeltaTime() { return Engine::current() ? Engine::current()->clock().fixedStep : Clock::DefaultFixedStep; }
void Time::setFixedDeltaTime(double seconds) {
    if (!Engine::current()) return;
    double step = seconds;
    // Written as a negated range test so that NaN, which fails every comparison, is caught too; it
    // ends up at MinFixedStep, as a value that is too small does.
    if (!(step >= Clock::MinFixedStep && step <= Clock::MaxFixedStep)) {
        step = !(seconds >= Clock::MinFixedStep) ? Clock::MinFixedStep : Clock::MaxFixedStep;
        Log::warn("time: a fixed step of " + std::to_string(seconds) + " s is out of range; using " +
                  std::to_string(step));
    }
    Engine::current()->clock().fixedStep = step;
}
double Time::fixedTime() { return Engine::current() ? Engine::current()->clock().fixedTime : 0.0; }
float Time::fixedInterpolation() {
    if (!Engine::current()) return 0.0f;
    const Clock& c = Engine::current()->clock();
    // With a step of 0.02 and 0.005 left over this gives 0.25, a quarter of the way to the next
    // step.
    double a = c.fixedAccumulator / c.fixedStep;
    return static_cast<float>(a < 0.0 ? 0.0 : (a > 1.0 ? 1.0 : a));
}
void Time::setTimeScale(float scale) {
    if (!Engine::current()) return;
    // Catches NaN as well as negative scales, and turns both into a pause.
    if (!(scale >= 0.0f)) scale = 0.0f;
    if (Engine::current()->clock().timeScale == scale) return;
    Engine::current()->clock().timeScale = scale;
    Log::trace("timescale " + formatScale(scale));
}

void Engine::runFixedSteps() {
    Clock& c = clock_;
    c.fixedAccumulator += c.delta;
    c.fixedStepsThisFrame = 0;
    auto& steppers = phaseSystems_[static_cast<int>(Phase::FixedStep)];
    // With a step of 0.02, a delta of 0.05 on an empty accumulator runs two steps and leaves 0.01.
    // Epsilon lets a step run when rounding leaves the sum a hair short.
    while (c.fixedAccumulator + Clock::Epsilon >= c.fixedStep) {
        if (c.fixedStepsThisFrame == Clock::MaxFixedSteps) {
            c.fixedAccumulator = 0.0;  // a long stall: drop the backlog rather than spiral
            break;
        }
        c.fixedAccumulator -= c.fixedStep;
        c.fixedTime += c.fixedStep;
        c.fixedSteps += 1;
        c.fixedStepsThisFrame += 1;
        // Read by index with the size checked each time, so a system added during a step does not
        // upset the loop; empty slots are skipped.
        for (std::size_t i = 0; i < steppers.size(); ++i)
            if (EngineSystem* s = steppers[i]) s->fixedStep(c.fixedStep);
        runSystems(Phase::Contacts);
    }
    if (c.fixedAccumulator < 0.0) c.fixedAccumulator = 0.0;  // the epsilon's overshoot
}

}  // namespace tg
