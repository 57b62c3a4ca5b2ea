/*
 * Keeps one current panel manager as a component; a later registration replaces it.
 */
#include "game/state/MissionPanels.h"

namespace tg::game {

Ref<Component> MissionPanels::current_;

void MissionPanels::becomeCurrent(Component& self) { current_ = &self; }

// Also null when the registered component does not implement MissionPanels.
MissionPanels* MissionPanels::find() { return dynamic_cast<MissionPanels*>(current_.get()); }

MissionPanels& MissionPanels::get() {
    MissionPanels* p = find();
    if (!p) throwMissingReference(typeid(MissionPanels));
    return *p;
}

}  // namespace tg::game
