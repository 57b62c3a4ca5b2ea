/*
 * Two of the operations set the passed object's active state outright; Flip sets the opposite of
 * activeSelf(), whatever the object's parents are set to.
 */
#include "engine/ui/ActiveSwitch.h"

namespace tg {

void ActiveSwitch::describe(Schema<ActiveSwitch>& s) {
    s.operation("Show", &ActiveSwitch::Show);
    s.operation("Hide", &ActiveSwitch::Hide);
    s.operation("Flip", &ActiveSwitch::Flip);
}

void ActiveSwitch::Show(Ref<GameObject> object) { object->setActive(true); }
void ActiveSwitch::Hide(Ref<GameObject> object) { object->setActive(false); }
void ActiveSwitch::Flip(Ref<GameObject> object) { object->setActive(!object->activeSelf()); }

}  // namespace tg
