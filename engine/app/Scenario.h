// Scenario scripts: timed actions that drive a headless run, one per line, `#` starting a comment.
//   at 2.0  call  ObjectiveHandler.EnemyKilled         an operation of the first active component of that type
//   at 2.0  call  Zone2 ZoomBargManager.EnemyDead      ... or of that type on the named object
//   at 2.5  call  LevelSelection.LoadLevel 3           ... with an argument
//   at 3.0  press UIManager.SkipTutorial               the first active, interactable button bound to it
//   at 3.0  click PauseButton                          the button on the first active object of that name
//   at 3.0  key Escape down
//   at 3.0  control F down                             a button of the control set held (or `up`)
//   at 3.0  axis H 0.7                                 an axis of the control set set, until set again
//   at 3.1  mouse 12 -4                                the mouse moved by so many pixels (y down)
//   at 3.1  mouse Left down 640 360                    a mouse button at a point (or where it is)
//   at 3.2  touch 1 down 200 600                       a finger (a number) goes down, moves, comes up
//   at 3.3  pad A down                                 a pad's button (or `pad LeftX -0.5`, an axis)
//   at 4.0  dump                                       time scale, active objects' paths, their texts and
//                                                      the positions of their bodies ("dump body PATH x y z")
//   at 4.5  snapshot shots/pause.png                   the interface as a player sees it, as a PNG
//   at 9.0  quit
// Times are seconds of real run time, from 0 to a day. An action that cannot be carried out ends the run with exit
// status 3 and an error record saying why.
//
// Keys, the mouse, touches and the pad go the way the devices' own events go: queued for the input step
// (in a window run, through the window's event queue), applied after this frame's actions.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/input/InputEvent.h"

namespace tg {

struct ScenarioAction {
    double at = 0.0;
    std::string verb;
    std::vector<std::string> args;
    int line = 0;
};

struct Scenario {
    // The latest time an action may name: a day of run time.
    static constexpr double MaxTime = 86400.0;

    std::string file;
    std::vector<ScenarioAction> actions;  // in time order
    double lastTime() const { return actions.empty() ? 0.0 : actions.back().at; }
    bool quits() const;

    // A script's text; a bad line is `error` ("FILE:LINE: what is wrong") and no scenario.
    static std::optional<Scenario> parse(const std::string& text, const std::string& file, std::string& error);
    static std::optional<Scenario> read(const std::string& file, std::string& error);
};

class ScenarioRunner : public EngineSystem {
public:
    ScenarioRunner(Engine& engine, Scenario scenario);
    ~ScenarioRunner() override;

    // Due actions run in the Events phase, before the input is applied.
    PhaseSet phases() const override { return Phase::Events; }
    void run(Phase phase) override;
    bool failed() const { return failed_; }
    bool finished() const { return next_ >= scenario_.actions.size(); }
    // In a window, `snapshot` takes the picture the window shows: the taker is handed the file
    // and writes it once the frame is drawn. Without one, the interface is drawn in software.
    void setSnapshotTaker(std::function<void(const std::string&)> taker) { snapshotTaker_ = std::move(taker); }
    // In a window, keys, the mouse and touches are handed to the device (the window's own event
    // queue). Without one, they go straight to the input system's queue.
    void setDevice(std::function<void(const InputEvent&)> device) { device_ = std::move(device); }

private:
    bool perform(const ScenarioAction& a);
    bool call(const ScenarioAction& a);
    bool press(const ScenarioAction& a);
    bool click(const ScenarioAction& a);
    bool input(const ScenarioAction& a);
    void dump();
    bool fail(const ScenarioAction& a, const std::string& why);

    Engine& engine_;
    Scenario scenario_;
    std::size_t next_ = 0;
    bool failed_ = false;
    std::function<void(const std::string&)> snapshotTaker_;
    std::function<void(const InputEvent&)> device_;
    std::optional<Vec2> mouseAt_;  // where this script's mouse is, once it has moved it
};

}  // namespace tg
