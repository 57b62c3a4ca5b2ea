// MissionPanels: what a mission's own components (the objectives, the countdown, the civilians) ask
// of the scene's panel manager, without knowing the screens that implement it. The panel manager of
// the running mission scene registers itself when it is made; mission code finds it through
// MissionPanels::get() (throws MissingReference when the scene has none, as an empty Ref does) or
// MissionPanels::find() (null when it has none).
#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Text.h"

namespace tg::game {

class MissionPanels {
public:
    // Which result the level came to first, if any: a later request of the other is ignored.
    enum class Result { None, Complete, Failed };

    static MissionPanels& get();
    static MissionPanels* find();

    virtual Result result() const = 0;
    // The complete panel after its delay; the failed panel (time out, the soldier or a civilian dead).
    virtual void Complete_On_Delay() = 0;
    virtual void FailedFunction() = 0;
    // The heads-up display hidden for the briefing, and shown when play starts.
    virtual void ClearUI() = 0;
    virtual void showUI() = 0;

    // The briefing: its panel, its label (which carries a Typewriter), its skip button, and the
    // training level's lines.
    virtual GameObject& briefingPanel() = 0;
    virtual Text& briefingLabel() = 0;
    virtual GameObject& skipButton() = 0;
    virtual const std::vector<std::string>& tutorialLines() const = 0;

    // The kill counter of the heads-up display: enemies left in the step, and the step's total.
    virtual Text& killsLeftLabel() = 0;
    virtual Text& killsTotalLabel() = 0;

protected:
    MissionPanels() = default;
    MissionPanels(const MissionPanels&) = default;
    MissionPanels& operator=(const MissionPanels&) = default;
    ~MissionPanels() = default;
    // Called by the implementing component when it is made: it is the running scene's manager.
    static void becomeCurrent(Component& self);

private:
    static Ref<Component> current_;
};

}  // namespace tg::game
