// ObjectiveHandler: the objective controller of a mission scene. It reads the level to play,
// places the player at its spawn point, runs the opening routine (the typed mission statement),
// then plays the level's objective steps one after another behind a full-screen fade, and asks
// the panel manager for the mission-complete panel after the last one.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/ui/Image.h"

namespace tg::game {

enum class ObjectiveTypes : std::int32_t { Secure = 0, Kill = 1, Rescue = 2 };

// One object that belongs to a step.
struct AssociatedObject {
    bool DisableOnNext = false;
    Ref<GameObject> AObject;        // a template (step 0, copied at Play) or an inactive scene object
    Ref<GameObject> SpawnPosition;  // where step 0's copy is placed
    static void describe(RecordSchema<AssociatedObject>& s);
};

// One step; its number of associated objects is also its kill count.
struct Objective {
    ObjectiveTypes type = ObjectiveTypes::Secure;
    std::vector<AssociatedObject> AsociatedObjects;
    static void describe(RecordSchema<Objective>& s);
};

struct Level {
    std::vector<Objective> All;
    std::string MissionStatement;
    Ref<GameObject> Levelobject;
    static void describe(RecordSchema<Level>& s);
};

class ObjectiveHandler : public Component {
    TG_COMPONENT(ObjectiveHandler)
public:
    static Ref<ObjectiveHandler> instance;

    std::vector<Level> AllObjectives;
    Ref<Image> toFade;
    int currentLevel = 0;
    Ref<GameObject> malestretcher;
    int Progress = 0;
    int Enemies = 0;
    Ref<GameObject> Player;
    std::vector<Ref<GameObject>> SpawnPointPlayer;
    std::vector<std::string> otherskybox;

    void onCreate() override;
    void onStart() override;
    void onUpdate() override;

    void Level_Base_Scenario();
    void Play();
    void InitObjeiveMech();
    void FadingIn();
    void FadingOut();
    void OutOfViewProcess();
    void Progressed();
    void EnemyKilled();
    void skyboxOn(int sky);
    Routine Tutorial();
    Routine TutorialForLevels();

    bool started() const { return Started; }
    bool isFading() const { return fading; }

private:
    // The level being played, or nullptr (with an error record) when the scene's data lacks it.
    Level* level(const char* why);
    void startStepChange();
    void holdPlayer(bool held);
    void typeLine(const std::string& line, float startDelay);
    void closeTutorial();
    void validate(std::vector<std::string>& faults) const;

    bool Started = false;
    bool fading = false;
    bool fadeIn = false;
    bool fadeOut = false;
    int FinalEnemyCounter = 2;
    int InitialEnemycounter = 0;
};

}  // namespace tg::game

TG_ENUM_NAMES(tg::game::ObjectiveTypes, "Secure", "Kill", "Rescue");
