// Test components that write what happens to them into one shared journal.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Engine.h"

namespace tgtest {

inline std::vector<std::string>& journal() {
    static std::vector<std::string> j;
    return j;
}

// Records every callback as "<Label>.<callback>".
class Recorder : public tg::Component {
    TG_COMPONENT(Recorder)
public:
    std::string Label;
    int Calls = 0;
    tg::Ref<tg::GameObject> Other;
    std::vector<tg::Ref<tg::GameObject>> Others;

    void onCreate() override { note("create"); }
    void onEnable() override { note("enable"); }
    void onStart() override { note("start"); }
    void onUpdate() override { note("update"); }
    void onLateUpdate() override { note("late"); }
    void onDisable() override { note("disable"); }
    void onDestroy() override { note("destroy"); }

    void Ping() {
        ++Calls;
        note("Ping");
    }
    void Count(int n) { note("Count" + std::to_string(n)); }
    void Hit(float damage) { note("Hit" + std::to_string(static_cast<int>(damage))); }
    tg::Routine Waiter();
    tg::Routine RealWaiter();

    void note(const std::string& what) { journal().push_back((Label.empty() ? gameObject().name : Label) + "." + what); }
};

// Records only the calls a test asks about, so journals stay short.
class Quiet : public tg::Component {
    TG_COMPONENT(Quiet)
public:
    std::string Label;
    void Ping() { journal().push_back(Label + ".Ping"); }
};

}  // namespace tgtest
