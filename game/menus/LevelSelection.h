// LevelSelection: the mission and level selection screen. The player picks one of the two
// missions, sees which of its levels are open (levels 0 to the mission's unlock counter), may
// pick an open one, and plays: the selected mission's scene loads behind the loading screen at
// its highest open level. A mission has as many levels as the scene gives it level buttons.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

namespace tg::game {

class LevelSelection : public Component {
    TG_COMPONENT(LevelSelection)
public:
    Ref<GameObject> loading;
    std::vector<Ref<Button>> Mission1levelsHolder;
    std::vector<Ref<Button>> Mission2levelsHolder;
    std::vector<Ref<GameObject>> Mission1levelsHover;
    std::vector<Ref<GameObject>> Mission2levelsHover;
    std::vector<Ref<Button>> MissionHolder;
    std::vector<Ref<GameObject>> MissionHover;
    std::vector<Ref<GameObject>> LevelObjHolder;
    std::string Mission1;
    std::string Mission2;
    Ref<Text> EarningText;

    static Ref<LevelSelection> instance;
    int unlockLevelNum = 0;
    int unlockMissionNum = 0;
    int levelNumber = 0;
    bool isRateUS = false;

    void onCreate() override;
    void onStart() override;

    void SelectMission(int mission);
    void LoadLevel(int levelNum);
    void Play(Ref<GameObject> Loader);
    void BackButton();
    void LoadingMainMenu();
    void FreeCash();
    void Earning_Reward();
    void UnlockMission(int num);
    void UnlockLevels(int num);

    void validate(std::vector<std::string>& faults) const;

private:
    // The level buttons and markers of mission 0 or 1.
    const std::vector<Ref<Button>>& levelButtons(int mission) const;
    const std::vector<Ref<GameObject>>& levelMarkers(int mission) const;
    void highlightLevel(int mission, int level);
};

}  // namespace tg::game
