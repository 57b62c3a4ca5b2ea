// MainMenuAnimationHolder: the main menu's intro. The header objects spring into place, then the
// side objects slide in pair by pair (right and left together). Each object's final spot is its
// anchored position (0, 0): the scene places it off that spot inside a slot of its own.
#pragma once

#include <vector>

#include "engine/core/Engine.h"
#include "engine/ui/UiRect.h"

namespace tg::game {

class MainMenuAnimationHolder : public Component {
    TG_COMPONENT(MainMenuAnimationHolder)
public:
    std::vector<Ref<UiRect>> objects_Right;
    std::vector<Ref<UiRect>> objects_Left;
    std::vector<Ref<UiRect>> headerObjects;

    void onStart() override;
    Routine Animate_Objects();
    void validate(std::vector<std::string>& faults) const;
};

}  // namespace tg::game
