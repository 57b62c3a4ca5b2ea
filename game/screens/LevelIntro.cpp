/*
 * Activates the listed objects in list order; entries are used unchecked, so each must be set.
 */
#include "game/screens/LevelIntro.h"

namespace tg::game {

void LevelIntro::describe(Schema<LevelIntro>& s) { s.field("ToEnable", &LevelIntro::ToEnable); }

void LevelIntro::onEnable() {
    for (Ref<GameObject>& o : ToEnable) o->setActive(true);
}

}  // namespace tg::game
