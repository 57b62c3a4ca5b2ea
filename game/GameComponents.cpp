// Registers every component of the game with the engine's component registry.
#include "game/GameComponents.h"

#include "engine/data/Schema.h"
#include "game/ads/TovrelAds.h"
#include "game/ads/adsmanager.h"
#include "game/characters/AIController.h"
#include "game/characters/CharacterHealth.h"
#include "game/characters/CharacterMotor.h"
#include "game/characters/FaceCamera.h"
#include "game/characters/Gun.h"
#include "game/characters/HudControls.h"
#include "game/characters/PlayerController.h"
#include "game/characters/ThirdPersonCamera.h"
#include "game/characters/WeaponController.h"
#include "game/menus/QuickPlay.h"
#include "game/mission/ObjectiveHandler.h"
#include "game/mission/TimeController.h"
#include "game/sandbox/Beacon.h"
#include "game/sandbox/SandboxDrill.h"
#include "game/screens/BubbleFast.h"
#include "game/screens/Complete.h"
#include "game/screens/GameOver.h"
#include "game/screens/LevelFailed.h"
#include "game/screens/LevelIntro.h"
#include "game/screens/Numberrotater.h"
#include "game/screens/Pause.h"
#include "game/screens/TextReading.h"
#include "game/screens/Typing.h"
#include "game/screens/TypingText.h"
#include "game/screens/UIManager.h"

namespace tg::game {

void registerGameComponents() {
    auto& r = ComponentRegistry::instance();
    r.add<SandboxDrill>();
    r.add<Beacon>();
    r.add<ObjectiveHandler>();
    r.add<TimeController>();
    r.add<UIManager>();
    r.add<Complete>();
    r.add<Pause>();
    r.add<LevelFailed>();
    r.add<LevelIntro>();
    r.add<GameOver>();
    r.add<BubbleFast>();
    r.add<Numberrotater>();
    r.add<Typing>();
    r.add<TypingText>();
    r.add<TextReading>();
    r.add<TextReading_Success>();
    r.add<TovrelAds>();
    r.add<adsmanager>();
    r.add<QuickPlay>();
    r.add<CharacterHealth>();
    r.add<CharacterMotor>();
    r.add<Gun>();
    r.add<WeaponController>();
    r.add<PlayerController>();
    r.add<ThirdPersonCamera>();
    r.add<AIController>();
    r.add<HudControls>();
    r.add<FaceCamera>();
}

}  // namespace tg::game
