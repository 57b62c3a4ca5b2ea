// What the gun and vehicle stores share: showing one entry of a list of display objects, browsing
// round the ends of a list, which positions can be owned at all, and the player's sound setting.
#pragma once

#include <cstddef>
#include <vector>

#include "engine/core/Engine.h"

namespace tg::game {

// Switches off every object of the list, then on the one at `index` (when there is one).
void showOnly(const std::vector<Ref<GameObject>>& list, std::size_t index);
// `index` taken round into 0..count-1; 0 for an empty list.
int wrapIndex(int index, std::size_t count);
// Positions 0 to 9 have an ownership key; any other is never owned.
bool ownable(int position);
// The listener volume as the "Sound" preference says: full when it is 0, silent otherwise.
void applySoundSetting();

}  // namespace tg::game
