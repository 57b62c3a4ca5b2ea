/*
 * Each update gathers one space-separated line from buttons, then axes, then keys, and stores it
 * with the engine's frame number, which at() later searches for from the oldest entry on.
 */
#include "support/InputProbe.h"

#include <cstdio>

#include "engine/core/Log.h"
#include "engine/input/Input.h"

namespace tgtest {

void InputProbe::describe(tg::Schema<InputProbe>& s) {
    s.field("Buttons", &InputProbe::Buttons);
    s.field("Axes", &InputProbe::Axes);
    s.field("Keys", &InputProbe::Keys);
    s.operation("Clicked", &InputProbe::Clicked);
}

void InputProbe::onUpdate() {
    std::string said;
    auto add = [&](const std::string& word) { said += (said.empty() ? "" : " ") + word; };
    for (const std::string& b : Buttons) {
        // The three tests are independent, so one button can add several words to the same frame.
        if (tg::Controls::buttonDown(b)) add(b + "+");
        if (tg::Controls::button(b)) add(b);
        if (tg::Controls::buttonUp(b)) add(b + "-");
    }
    for (const std::string& a : Axes)
        if (const float v = tg::Controls::axis(a); v != 0.0f) {
            char text[64];
            // Four significant digits turn 0.70000 into 0.7, and snprintf cuts an over-long axis
            // name at 63 characters instead of running past the buffer.
            std::snprintf(text, sizeof text, "%s=%.4g", a.c_str(), static_cast<double>(v));
            add(text);
        }
    // A name that keyFromName does not know is skipped.
    for (const std::string& k : Keys)
        if (auto key = tg::keyFromName(k); key && tg::Input::getKey(*key)) add("key:" + k);
    if (said.empty()) return;
    frames.emplace_back(engine().clock().frame, said);
    tg::Log::info("probe " + said);
}

void InputProbe::Clicked() { tg::Log::info("probe clicked"); }

std::string InputProbe::at(std::uint64_t frame) const {
    for (const auto& [f, s] : frames)
        if (f == frame) return s;
    return "";
}

}  // namespace tgtest
