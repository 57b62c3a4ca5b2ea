#include "engine/app/EngineComponents.h"

#include "engine/physics/Rigidbody.h"

namespace tg {

void registerEngineComponents() { registerPhysicsComponents(); }

}  // namespace tg
