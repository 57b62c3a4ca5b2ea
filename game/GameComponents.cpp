// Registers every component of the game with the engine's component registry.
#include "game/GameComponents.h"

#include "engine/data/Schema.h"
#include "game/ads/TovrelAds.h"
#include "game/ads/adsmanager.h"
#include "game/characters/AIController.h"
#include "game/characters/CharacterHealth.h"
#include "game/characters/CharacterMotor.h"
#include "game/characters/ChosenGun.h"
#include "game/characters/FaceCamera.h"
#include "game/characters/Gun.h"
#include "game/characters/HudControls.h"
#include "game/characters/PlayerController.h"
#include "game/characters/Rocket.h"
#include "game/characters/ThirdPersonCamera.h"
#include "game/characters/WeaponController.h"
#include "game/body/HelicopterController.h"
#include "game/body/Lightflicker.h"
#include "game/body/MouseLock.h"
#include "game/body/MovementCamera.h"
#include "game/body/ObjectRotation.h"
#include "game/body/TweenMovers.h"
#include "game/menus/GameSettingsManager.h"
#include "game/menus/GunSelection.h"
#include "game/menus/LevelSelection.h"
#include "game/menus/MainMenu.h"
#include "game/menus/MainMenuAnimationHolder.h"
#include "game/menus/MainMenuScript.h"
#include "game/menus/ModeSelection.h"
#include "game/menus/SceneLoader.h"
#include "game/menus/Splash.h"
#include "game/menus/VehicleSelection.h"
#include "game/mission/GamePlayManager.h"
#include "game/mission/ObjectiveHandler.h"
#include "game/mission/TimeController.h"
#include "game/mission/CivilainHealthManager.h"
#include "game/mission/Explosion.h"
#include "game/mission/MapMarker.h"
#include "game/mission/Pickups.h"
#include "game/mission/RocketColisionChecker.h"
#include "game/mission/ZoomBargManager.h"
#include "game/sandbox/Beacon.h"
#include "game/sandbox/SandboxDrill.h"
#include "game/screens/BubbleFast.h"
#include "game/screens/BriefingKey.h"
#include "game/screens/DeadHides.h"
#include "game/screens/FailReason.h"
#include "game/screens/Complete.h"
#include "game/screens/GameOver.h"
#include "game/screens/LevelFailed.h"
#include "game/screens/LevelIntro.h"
#include "game/screens/MiniMap.h"
#include "game/screens/Numberrotater.h"
#include "game/screens/Pause.h"
#include "game/screens/PauseKey.h"
#include "game/screens/StepCaption.h"
#include "game/screens/TextReading.h"
#include "game/screens/Typing.h"
#include "game/screens/TypingText.h"
#include "game/screens/UIManager.h"
#include "game/traffic/Civilian.h"
#include "game/traffic/CivilianAttacker.h"
#include "game/traffic/LaneNetwork.h"
#include "game/traffic/StreetLife.h"
#include "game/traffic/TrafficCar.h"
#include "game/traffic/WalkPaths.h"

namespace tg::game {

// Adds the game's component types one by one to the engine's shared registry, the table through
// which scene files find a component by name. A type has to be added before a scene that names it
// is read. A new component needs both its header among the includes and its own add line here,
// since the template call works on the complete type.
void registerGameComponents() {
    // Bound by reference, so that the adds below reach the one shared registry and not a local
    // copy.
    auto& r = ComponentRegistry::instance();
    r.add<SandboxDrill>();
    r.add<Beacon>();
    // Autoplay reads this one through its static instance and lets go of its controls while the
    // toFade image is active with an alpha above 0.05.
    r.add<ObjectiveHandler>();
    r.add<TimeController>();
    r.add<ZoomBargManager>();
    r.add<Antidote>();
    r.add<skullcomplete>();
    // Autoplay heads for the nearest of these when hurt with no enemy in sight, and gives one up
    // after 12 seconds of heading for it.
    r.add<POWERUPS>();
    r.add<CheckPoint>();
    // Autoplay looks for this on the object it would hit and on each parent above, so one at the
    // top of a hierarchy marks all its parts as civilian.
    r.add<CivilainHealthManager>();
    r.add<RocketColisionChecker>();
    r.add<LaneNetwork>();
    r.add<WalkPaths>();
    r.add<TrafficCar>();
    r.add<StreetLife>();
    r.add<Civilian>();
    r.add<CivilianAttacker>();
    r.add<MapMarker>();
    r.add<Explosion>();
    r.add<MiniMap>();
    r.add<UIManager>();
    r.add<Complete>();
    r.add<Pause>();
    r.add<PauseKey>();
    r.add<BriefingKey>();
    r.add<DeadHides>();
    r.add<StepCaption>();
    r.add<LevelFailed>();
    r.add<FailReason>();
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
    r.add<CharacterHealth>();
    r.add<CharacterMotor>();
    r.add<Gun>();
    r.add<Rocket>();
    r.add<ChosenGun>();
    r.add<WeaponController>();
    // Autoplay steers only when the object holding this also has a living CharacterMotor;
    // otherwise it releases its controls.
    r.add<PlayerController>();
    r.add<ThirdPersonCamera>();
    r.add<AIController>();
    r.add<HudControls>();
    r.add<FaceCamera>();
    r.add<SceneLoader>();
    r.add<Splash>();
    r.add<MainMenuScript>();
    r.add<MainMenuAnimationHolder>();
    r.add<MainMenu>();
    r.add<ModeSelection>();
    r.add<LevelSelection>();
    r.add<GunSelection>();
    r.add<VehicleSelection>();
    r.add<GameSettingsManager>();
    r.add<CheckQualitySettingsOnGamePlay>();
    r.add<GamePlayManager>();
    // Its point is a described field, yet onStart overwrites it with the target's position, so a
    // value given in a scene does not last. At speedMove 1 a full circle takes 360 / 20 = 18
    // seconds, at 2 it takes 9.
    r.add<MovementCamera>();
    // Speed starts at 0 and the axis flags at false, so a scene must set both for a turn.
    r.add<ObjectRotation>();
    r.add<HelicopterController>();
    r.add<Lightflicker>();
    r.add<MouseLock>();
    // The four movers are added singly because their base, TweenMover, carries no TG_COMPONENT; it
    // only shares the fields and the axis check through describeMover.
    r.add<HorizontalMovement>();
    r.add<VerticalMovement>();
    r.add<VerticalRotation>();
    // The one mover that overrides rotates() to true, which makes its value an angle and not a
    // position.
    r.add<HorizontalRotation>();
}

}  // namespace tg::game
