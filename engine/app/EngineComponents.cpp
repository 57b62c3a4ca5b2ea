#include "engine/app/EngineComponents.h"

#include "engine/audio/AudioComponents.h"
#include "engine/physics/Rigidbody.h"

namespace tg {

void registerEngineComponents() {
    registerPhysicsComponents();
    registerAudioComponents();
}

}  // namespace tg
