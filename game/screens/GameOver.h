// GameOver: the stand-alone result scene. It shows the crash or level-complete face from the saved
// outcome, unlocks the next level on a win, banks the level's earning, and leads home or back in.
#pragma once

#include <string>
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"

namespace tg::game {

class GameOver : public Component {
    TG_COMPONENT(GameOver)
public:
    Ref<GameObject> crash;
    Ref<GameObject> levelComplete;
    Ref<GameObject> rateUs;
    Ref<GameObject> loading;
    Ref<GameObject> nextButton;
    Ref<GameObject> restart;
    Ref<AudioSource> source;

    void onCreate() override;
    void onStart() override;
    void onUpdate() override;
    void NextBtnFun();
    void HomeBtnFun();
    void RestartBtnFun();
    void RateUs(std::string address);
};

}  // namespace tg::game
