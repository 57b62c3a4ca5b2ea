/*
 * Drives a mission level from the briefing to its last objective step. onStart places the player
 * and starts the opening routine, which ends in Play; Play frees the player and starts the first
 * fade. onUpdate then raises the fade image to full cover, where OutOfViewProcess brings in the
 * objects of step Progress, and lowers it again. EnemyKilled and Progressed move Progress on and
 * restart that fade, or ask the panel manager for completion after the last step. Started and the
 * three fade flags decide what a frame does.
 */
#include "game/mission/ObjectiveHandler.h"

#include "engine/core/Log.h"
#include "engine/physics/Rigidbody.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/RenderSettings.h"
#include "game/state/GlobalScripts.h"
#include "game/state/MissionPanels.h"
#include "game/state/PrefKeys.h"
#include "game/state/Typewriter.h"

namespace tg::game {

Ref<ObjectiveHandler> ObjectiveHandler::instance;

void AssociatedObject::describe(RecordSchema<AssociatedObject>& s) {
    s.field("DisableOnNext", &AssociatedObject::DisableOnNext);
    s.field("AObject", &AssociatedObject::AObject);
    s.field("SpawnPosition", &AssociatedObject::SpawnPosition);
}

void Objective::describe(RecordSchema<Objective>& s) {
    s.field("type", &Objective::type);
    s.field("AsociatedObjects", &Objective::AsociatedObjects);
}

void Level::describe(RecordSchema<Level>& s) {
    s.field("All", &Level::All);
    s.field("MissionStatement", &Level::MissionStatement);
    s.field("Levelobject", &Level::Levelobject);
}

void ObjectiveHandler::describe(Schema<ObjectiveHandler>& s) {
    s.field("AllObjectives", &ObjectiveHandler::AllObjectives);
    s.field("toFade", &ObjectiveHandler::toFade);
    s.field("malestretcher", &ObjectiveHandler::malestretcher);
    s.field("Player", &ObjectiveHandler::Player);
    s.field("SpawnPointPlayer", &ObjectiveHandler::SpawnPointPlayer);
    s.field("otherskybox", &ObjectiveHandler::otherskybox);
    s.operation("Level_Base_Scenario", &ObjectiveHandler::Level_Base_Scenario);
    s.operation("Play", &ObjectiveHandler::Play);
    s.operation("InitObjeiveMech", &ObjectiveHandler::InitObjeiveMech);
    s.operation("OutOfViewProcess", &ObjectiveHandler::OutOfViewProcess);
    s.operation("Progressed", &ObjectiveHandler::Progressed);
    s.operation("EnemyKilled", &ObjectiveHandler::EnemyKilled);
    s.operation("skyboxOn", &ObjectiveHandler::skyboxOn);
    // startRoutine and stopRoutine find the routines by these strings, so a name changed here must
    // change in Level_Base_Scenario, Play and the routines themselves.
    s.routine("Tutorial", &ObjectiveHandler::Tutorial);
    s.routine("TutorialForLevels", &ObjectiveHandler::TutorialForLevels);
    s.validate(&ObjectiveHandler::validate);
}

void ObjectiveHandler::validate(std::vector<std::string>& faults) const {
    for (std::size_t i = 0; i < AllObjectives.size(); ++i) {
        const Level& l = AllObjectives[i];
        std::string at = "AllObjectives[" + std::to_string(i) + "]";
        if (l.All.empty()) faults.push_back(at + ".All: a level needs at least one objective step");
        if (!l.Levelobject) faults.push_back(at + ".Levelobject: every level needs its root object");
        // Level i starts at SpawnPointPlayer[i], so the two lists run side by side; spawn points
        // beyond the last level are not reported.
        if (i >= SpawnPointPlayer.size() || !SpawnPointPlayer[i])
            faults.push_back("SpawnPointPlayer[" + std::to_string(i) + "]: level " + std::to_string(i) +
                             " has no spawn point");
    }
    if (!Player) faults.push_back("Player: the objective controller needs the player object");
    if (!toFade) faults.push_back("toFade: the objective controller needs the step-change fade image");
}

void ObjectiveHandler::onCreate() {
    instance = this;
    // Set early, but no fade runs yet: onUpdate also waits for Started, which InitObjeiveMech
    // sets.
    fading = true;
    // The level being played, counted from 0, for the components that read the level index
    // (the briefing and success typewriters among them).
    GlobalScripts::CurrLevelIndex = get(keys::Level);
    // Read here as well as before the first frame, so that the countdown, which reads it in its
    // own start, sees the level whichever of the two a scene lists first.
    currentLevel = get(keys::Level);
}

void ObjectiveHandler::onStart() {
    // The count is shared and EnemyKilled only adds to it, so without this reset it would carry on
    // from the value it held before.
    GlobalScript::Killed = 0;
    currentLevel = get(keys::Level);
    Level_Base_Scenario();
}

// With five levels, 0 to 4 are found and 5 gives nullptr. `why` ends the error text, so each
// caller passes what it had to give up, and must then cope with the nullptr.
Level* ObjectiveHandler::level(const char* why) {
    if (currentLevel >= 0 && currentLevel < static_cast<int>(AllObjectives.size()))
        return &AllObjectives[static_cast<std::size_t>(currentLevel)];
    Log::error("ObjectiveHandler: level " + std::to_string(currentLevel) + " is not in this scene's data (it has " +
               std::to_string(AllObjectives.size()) + " levels): " + why);
    return nullptr;
}

void ObjectiveHandler::Level_Base_Scenario() {
    if (currentLevel >= 0 && currentLevel < static_cast<int>(SpawnPointPlayer.size()) &&
        SpawnPointPlayer[static_cast<std::size_t>(currentLevel)]) {
        GameObject& spawn = *SpawnPointPlayer[static_cast<std::size_t>(currentLevel)];
        Player->transform().setPosition(spawn.transform().position());
        Player->transform().setLocalRotation(spawn.transform().localRotation());
    } else {
        Log::error("ObjectiveHandler: no spawn point for level " + std::to_string(currentLevel) +
                   "; the player stays where the scene put it");
    }
    // Only levels 0 to 14 get the briefing and its routine. For a higher level nothing here goes
    // on to Play, so it has to be called from elsewhere.
    if (currentLevel >= 0 && currentLevel <= 14) {
        MissionPanels& ui = MissionPanels::get();
        ui.briefingPanel().setActive(true);
        ui.briefingLabel().gameObject().setActive(true);
        ui.ClearUI();
        if (currentLevel == 0) Log::info("Enemy :" + std::to_string(Enemies));
        startRoutine("TutorialForLevels");
    }
}

// Reached at the end of either routine, or directly to cut the opening short. Stopping both
// routines matters in the second case: one left running would reach its own Play later and set the
// level up again. Started is cleared first, so if the level's data is missing it stays false and
// no fade runs.
void ObjectiveHandler::Play() {
    Started = false;
    fadeIn = true;
    stopRoutine("Tutorial");
    stopRoutine("TutorialForLevels");
    holdPlayer(false);
    InitObjeiveMech();
    MissionPanels::get().showUI();
}

// Puts the level back to step 0 and copies only that step's objects into the scene; later steps
// use objects that are already there, switched on by OutOfViewProcess.
void ObjectiveHandler::InitObjeiveMech() {
    Level* l = level("the objectives cannot start");
    if (!l) return;
    Started = true;
    Progress = 0;
    if (l->Levelobject) l->Levelobject->setActive(true);
    if (l->All.empty()) return;
    for (AssociatedObject& a : l->All.front().AsociatedObjects) {
        if (!a.AObject) continue;
        // Without a SpawnPosition the copy takes the position and rotation of the template itself.
        Vec3 pos = a.SpawnPosition ? a.SpawnPosition->transform().position() : a.AObject->transform().position();
        Quat rot = a.SpawnPosition ? a.SpawnPosition->transform().rotation() : a.AObject->transform().rotation();
        GameObject& copy = engine().spawn(*a.AObject, pos, rot);
        // The template may be inactive, so the copy is switched on explicitly.
        copy.setActive(true);
    }
}

void ObjectiveHandler::onUpdate() {
    if (Started && fading) {
        if (fadeIn)
            FadingIn();
        else if (fadeOut)
            FadingOut();
    }
}

// Alpha rises by the seconds passed, so going from 0 to 1 takes about one second. The step changes
// on the frame after alpha reaches 1, so the full cover has been set before any object appears:
// 0.99 plus a 0.02 second frame gives 1.01, and the next frame takes the else branch.
void ObjectiveHandler::FadingIn() {
    Color c = toFade->color;
    if (c.a < 1.0f) {
        c.a += Time::deltaTime();
        toFade->color = c;
    } else {
        fadeIn = false;
        fadeOut = true;
        OutOfViewProcess();
    }
}

void ObjectiveHandler::FadingOut() {
    Color c = toFade->color;
    if (c.a > 0.0f) {
        c.a -= Time::deltaTime();
        toFade->color = c;
    } else {
        // Clearing `fading` stops the fade work in onUpdate until startStepChange sets it again.
        fadeOut = fading = fadeIn = false;
        toFade->gameObject().setActive(false);
    }
}

void ObjectiveHandler::OutOfViewProcess() {
    Level* l = level("no step to show at the fade's peak");
    if (!l || Progress < 0 || Progress >= static_cast<int>(l->All.size())) {
        // Only reachable after the last step is done (a late report): nothing is left to show.
        if (l) Log::warn("ObjectiveHandler: the fade peaked after the last step; no step to show");
        return;
    }
    Objective& step = l->All[static_cast<std::size_t>(Progress)];
    // n counts the entries of the step, so a Kill step with four entries needs four calls of
    // EnemyKilled.
    const int n = static_cast<int>(step.AsociatedObjects.size());
    for (AssociatedObject& a : step.AsociatedObjects)
        if (a.AObject) a.AObject->setActive(true);
    // A Kill step takes its count before the log line; for the other types the log still shows the
    // former count, and Enemies becomes n further down.
    if (step.type == ObjectiveTypes::Kill) Enemies = n;
    Log::info("Enemy :" + std::to_string(Enemies));
    MissionPanels& ui = MissionPanels::get();
    ui.killsTotalLabel().text = std::to_string(n);
    Enemies = n;
    ui.killsLeftLabel().text = std::to_string(Enemies);
}

// The image must be switched on again because FadingOut turned it off. Clearing fadeOut lets a
// change that arrives during a fade-out turn it round from where it is: at alpha 0.4 it climbs
// from 0.4. During a fade-in it simply carries on, and the peak shows the newest step.
void ObjectiveHandler::startStepChange() {
    toFade->gameObject().setActive(true);
    fading = true;
    fadeIn = true;
    fadeOut = false;
}

// A kill counts only while the current step is of type Kill; otherwise it is just logged. With
// three enemies the count goes 2, 1, 0, and the third kill moves on to the next step.
void ObjectiveHandler::EnemyKilled() {
    Level* l = level("a kill cannot be counted");
    if (!l) return;
    const int steps = static_cast<int>(l->All.size());
    if (Progress < 0 || Progress >= steps) {
        // The level is already won; its completion was requested when the last step ended.
        Log::info("kill");
        return;
    }
    if (l->All[static_cast<std::size_t>(Progress)].type != ObjectiveTypes::Kill) {
        Log::info("kill");
        return;
    }
    Enemies -= 1;
    GlobalScript::Killed += 1;
    MissionPanels::get().killsLeftLabel().text = std::to_string(Enemies);
    if (Enemies > 0) return;
    Progress += 1;
    // Progress now equals the number of steps, which makes EnemyKilled and Progressed ignore later
    // reports, so completion is not asked for again.
    if (Progress >= steps)
        MissionPanels::get().Complete_On_Delay();
    else
        startStepChange();
}

// Ends the current step whatever its type, a Kill step included. In a level of three steps the
// first two calls start a fade and the third asks for completion.
void ObjectiveHandler::Progressed() {
    Level* l = level("a step cannot be advanced");
    if (!l) return;
    const int steps = static_cast<int>(l->All.size());
    if (Progress >= steps) {
        Log::info("prog" + std::to_string(Progress) + " ignored: the level is already won");
        return;
    }
    Progress += 1;
    Log::info("prog" + std::to_string(Progress));
    if (Progress < steps) {
        startStepChange();
    } else {
        Log::error("Level Complete");
        Log::info("proggg" + std::to_string(Progress));
        MissionPanels::get().Complete_On_Delay();
    }
}

void ObjectiveHandler::skyboxOn(int sky) {
    Log::info("sky" + std::to_string(sky));
    // A number outside the list leaves the present sky in place.
    if (sky < 0 || sky >= static_cast<int>(otherskybox.size())) {
        Log::error("ObjectiveHandler: no sky " + std::to_string(sky) + " (otherskybox has " +
                   std::to_string(otherskybox.size()) + ")");
        return;
    }
    RenderSettings::of(engine()).skybox = otherskybox[static_cast<std::size_t>(sky)];
}

// A kinematic body does not respond to forces or gravity, which keeps the player in place while
// text is typed. Both routines hold the player and Play lets go.
void ObjectiveHandler::holdPlayer(bool held) {
    if (auto* body = Player->getComponent<Rigidbody>())
        body->isKinematic = held;
    else
        Log::error("ObjectiveHandler: the player " + Player->path() + " has no Rigidbody to hold");
}

void ObjectiveHandler::typeLine(const std::string& line, float startDelay) {
    auto* typing = MissionPanels::get().briefingLabel().getComponent<Typewriter>();
    if (!typing) {
        Log::error("ObjectiveHandler: the tutorial label has no Typing");
        return;
    }
    typing->clear();
    typing->Typer(line, startDelay);
}

// Only clears the screen; the player stays held until Play.
void ObjectiveHandler::closeTutorial() {
    MissionPanels& ui = MissionPanels::get();
    ui.briefingPanel().setActive(false);
    ui.briefingLabel().gameObject().setActive(false);
    ui.skipButton().setActive(false);
}

Routine ObjectiveHandler::TutorialForLevels() {
    holdPlayer(true);
    Level* l = level("no mission statement to type");
    typeLine(l ? l->MissionStatement : std::string(), 1.0f);
    // The wait does not depend on the length of the statement, and the one second start delay is
    // part of it, so about seven seconds remain for typing and reading.
    co_await seconds(8);
    closeTutorial();
    // Tested after the wait because Play uses Player without checking it.
    if (Player) Play();
    stopRoutine("TutorialForLevels");
}

// Types five lines at fixed times, 6 + 4 + 3 + 4 + 4 = 21 seconds in all, then goes on to Play
// just as TutorialForLevels does.
Routine ObjectiveHandler::Tutorial() {
    holdPlayer(true);
    const std::vector<std::string>& lines = MissionPanels::get().tutorialLines();
    // A missing line is logged and typed as empty text, so the timing of the remaining lines does
    // not shift.
    auto line = [&](std::size_t i) {
        if (i < lines.size()) return lines[i];
        Log::error("ObjectiveHandler: the panel manager has no tutorial line " + std::to_string(i));
        return std::string();
    };
    typeLine(line(0), 1.0f);
    co_await seconds(6);
    typeLine(line(1), 0.1f);
    co_await seconds(4);
    typeLine(line(2), 0.1f);
    co_await seconds(3);
    typeLine(line(3), 0.1f);
    co_await seconds(4);
    typeLine(line(4), 0.1f);
    co_await seconds(4);
    closeTutorial();
    if (Player) Play();
    stopRoutine("Tutorial");
}

}  // namespace tg::game
