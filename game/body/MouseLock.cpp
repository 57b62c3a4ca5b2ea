/*
 * Hides the cursor again each frame, overriding code that showed it.
 */
#include "game/body/MouseLock.h"

#include "engine/input/Cursor.h"

namespace tg::game {

void MouseLock::describe(Schema<MouseLock>&) {}

void MouseLock::onUpdate() { Cursor::setVisible(false); }

}  // namespace tg::game
