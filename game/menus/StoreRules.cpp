/*
 * Stateless helpers that switch display objects, do index arithmetic and turn the sound preference
 * into a listener volume.
 */
#include "game/menus/StoreRules.h"

#include "engine/audio/AudioListener.h"
#include "game/state/PrefKeys.h"

namespace tg::game {

void showOnly(const std::vector<Ref<GameObject>>& list, std::size_t index) {
    for (const Ref<GameObject>& o : list)
        if (GameObject* g = o.get()) g->setActive(false);
    if (index < list.size())
        if (GameObject* g = list[index].get()) g->setActive(true);
}

int wrapIndex(int index, std::size_t count) {
    if (count == 0) return 0;
    const int n = static_cast<int>(count);
    // In C++ % keeps the sign, so n is added before the second %: with 5 entries, -1 gives -1,
    // then 4, and 5 gives 0.
    return ((index % n) + n) % n;
}

bool ownable(int position) { return position >= 0 && position < keys::OwnedPositions; }

void applySoundSetting() { AudioListener::setVolume(get(keys::Sound) != 0 ? 0.0f : 1.0f); }

}  // namespace tg::game
