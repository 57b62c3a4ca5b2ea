/*
 * Hands its object to the engine on creation; describe() lists no fields.
 */
#include "engine/app/KeepAcrossScenes.h"

namespace tg {

void KeepAcrossScenes::describe(Schema<KeepAcrossScenes>&) {}

void KeepAcrossScenes::onCreate() { engine().keepAcrossScenes(gameObject()); }

}  // namespace tg
