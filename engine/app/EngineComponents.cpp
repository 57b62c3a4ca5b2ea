/*
 * Each subsystem registers its own component types through one function called here; the two types
 * that belong to the app layer, LoadingScreen and KeepAcrossScenes, are added to the registry
 * directly, after all the others.
 */
#include "engine/app/EngineComponents.h"

#include "engine/anim/Animator.h"
#include "engine/app/KeepAcrossScenes.h"
#include "engine/app/LoadingScreen.h"
#include "engine/audio/AudioComponents.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/RenderComponents.h"
#include "engine/tween/TweenComponents.h"
#include "engine/data/Schema.h"
#include "engine/ui/UiComponents.h"

namespace tg {

void registerEngineComponents() {
    registerPhysicsComponents();
    registerAudioComponents();
    registerTweenComponents();
    registerUiComponents();
    registerRenderComponents();
    registerAnimComponents();
    ComponentRegistry::instance().add<LoadingScreen>();
    ComponentRegistry::instance().add<KeepAcrossScenes>();
}

}  // namespace tg
