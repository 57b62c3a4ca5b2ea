#include "engine/app/EngineComponents.h"

#include "engine/app/LoadingScreen.h"
#include "engine/audio/AudioComponents.h"
#include "engine/physics/Rigidbody.h"
#include "engine/tween/TweenComponents.h"
#include "engine/ui/UiComponents.h"

namespace tg {

void registerEngineComponents() {
    registerPhysicsComponents();
    registerAudioComponents();
    registerTweenComponents();
    registerUiComponents();
    registerAppComponents();
}

}  // namespace tg
