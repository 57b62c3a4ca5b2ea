// The input step: a frame whose only work is applying input with the build's bindings, idle and
// with a busy player's events (mouse motion, keys, two thumbs on the on-screen controls), and the
// cost of one read of the control set by name, as game code makes a dozen of a frame.
#include <benchmark/benchmark.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/OnScreenControls.h"
#include "engine/ui/UiComponents.h"
#include "engine/ui/UiSystem.h"

namespace {

struct InputScene {
    InputScene() {
        tg::Log::setConsole(false);
        std::vector<std::string> errors, warnings;
        input.setBindings(tg::InputBindings::load(std::string(TOWNGUARD_SOURCE_CONTENT) + "/input.json", "", errors, warnings));
        tg::GameObject& canvas = engine.createObject("Canvas");
        canvas.addComponent<tg::Canvas>();
        engine.createObject("Controls", &canvas).addComponent<tg::OnScreenControls>();
        engine.frame(1.0 / 60);
    }
    tg::Engine engine;
    tg::InputSystem& input = engine.add<tg::InputSystem>();
    tg::UiSystem& ui = engine.add<tg::UiSystem>();
};

void inputStepIdle(benchmark::State& state) {
    InputScene s;
    for (auto _ : state) s.engine.frame(1.0 / 60);
}

void inputStepBusy(benchmark::State& state) {
    InputScene s;
    // A thumb on the stick and one on the look pad, held all along.
    s.input.queue(tg::TouchEvent{1, tg::TouchPhase::Down, {210, 520}});
    s.input.queue(tg::TouchEvent{2, tg::TouchPhase::Down, {700, 400}});
    s.engine.frame(1.0 / 60);
    float t = 0;
    for (auto _ : state) {
        t += 1.0f;
        const float wobble = (static_cast<int>(t) % 2) ? 10.0f : -10.0f;
        for (int i = 0; i < 8; ++i) s.input.queue(tg::MouseMotionEvent{{640 + wobble, 360}, {wobble, 1}});
        s.input.queue(tg::KeyEvent{tg::KeyCode::W, wobble > 0});
        s.input.queue(tg::TouchEvent{1, tg::TouchPhase::Move, {210 + wobble * 4, 520}});
        s.input.queue(tg::TouchEvent{2, tg::TouchPhase::Move, {700 + wobble, 400}});
        s.engine.frame(1.0 / 60);
    }
}

void controlSetRead(benchmark::State& state) {
    InputScene s;
    for (auto _ : state) {
        benchmark::DoNotOptimize(tg::Controls::button("Sprint"));
        benchmark::DoNotOptimize(tg::Controls::axis("MY"));
    }
    state.counters["reads"] = 2;
}

}  // namespace

BENCHMARK(inputStepIdle)->Unit(benchmark::kMicrosecond);
BENCHMARK(inputStepBusy)->Unit(benchmark::kMicrosecond);
BENCHMARK(controlSetRead)->Unit(benchmark::kNanosecond);
BENCHMARK_MAIN();
