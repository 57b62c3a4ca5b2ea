// Test components that write what happens to them into one shared journal, and the small engine
// fixture the engine tests share.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Engine.h"

namespace tgtest {

inline std::vector<std::string>& journal() {
    static std::vector<std::string> j;
    return j;
}

// The journal so far, emptied.
inline std::vector<std::string> takeJournal() {
    std::vector<std::string> j = std::move(journal());
    journal().clear();
    return j;
}

class Recorder;

// A described record holding references, for copies whose inner references must be remapped.
struct Link {
    std::string Note;
    tg::Ref<tg::GameObject> Target;
    tg::Ref<Recorder> Peer;
    static void describe(tg::RecordSchema<Link>& s);
};

// Records every callback, operation and routine step as "<Label>.<what>" (the object's name when
// Label is empty), then runs the hook the test set for that step, if any.
class Recorder : public tg::Component {
    TG_COMPONENT(Recorder)
public:
    std::string Label;
    int Calls = 0;
    tg::Ref<tg::GameObject> Other;
    std::vector<tg::Ref<tg::GameObject>> Others;
    std::vector<Link> Links;
    tg::Ref<Recorder> Peer;

    // Not described: neither read from files nor copied when spawned.
    int Secret = 0;
    std::map<std::string, std::function<void()>> on;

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
    void Pong() { note("Pong"); }
    void Count(int n) { note("Count" + std::to_string(n)); }
    void Hit(float damage) { note("Hit" + std::to_string(static_cast<int>(damage))); }
    void Named(const std::string& s) { note("Named " + s); }
    void Fail();
    void Halt() { stopRoutine("SelfStopper"); }
    void HaltNested() { stopRoutine("NestedSelfStopper"); }

    tg::Routine Waiter();            // 2 s of game time
    tg::Routine RealWaiter();        // 1 s of real time
    tg::Routine Looper();            // "tick" every frame
    tg::Routine Outer();             // awaits Inner, which waits 1 s
    tg::Routine Inner();
    tg::Routine Thrower();           // throws on its second frame
    tg::Routine SelfStopper();       // stops itself by name through Halt
    tg::Routine NestedSelfStopper(); // the same, from inside a routine it awaits
    tg::Routine NestedHalting();

    void note(const std::string& what);
};

// Records only the calls a test asks about, so journals stay short.
class Quiet : public tg::Component {
    TG_COMPONENT(Quiet)
public:
    std::string Label;
    void Ping() { journal().push_back(Label + ".Ping"); }
};

}  // namespace tgtest
