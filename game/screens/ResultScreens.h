// The panels the panel manager opens, each filled the moment it becomes active:
//   Complete     pays the level's coins, unlocks the next level, counts the coins up
//   Pause        shows kills, time left and the coin balance (counted up)
//   LevelFailed  shows kills and time left, zero coins, plays the failure sound
// and the small components used around them: LevelIntro, GameOver (the stand-alone result scene),
// BubbleFast (a pulsing button) and Numberrotater (a counter that writes debug lines).
#pragma once

#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Text.h"

namespace tg::game {

// The count-up of a panel: 0 to `target` over half a real second, written as whole numbers,
// the tick restarted at every step.
void countUp(Component& owner, Ref<Text> label, Ref<AudioSource> tick, int target);
std::string killsText();
std::string timeText();

class Complete : public Component {
    TG_COMPONENT(Complete)
public:
    Ref<Text> killzombies;
    Ref<Text> Time;
    Ref<Text> EarningText;
    AudioClip completesound;
    AudioClip coinsounds;

    void onEnable() override;
    int earning() const { return Earning; }

private:
    Ref<GameObject> Coinscountingobject;
    Ref<AudioSource> sourcecoins;
    int Earning = 0;
};

class Pause : public Component {
    TG_COMPONENT(Pause)
public:
    Ref<Text> killzombies;
    Ref<Text> Time;
    Ref<Text> EarningText;
    AudioClip coinsounds;

    void onEnable() override;

private:
    Ref<AudioSource> source;
};

class LevelFailed : public Component {
    TG_COMPONENT(LevelFailed)
public:
    Ref<Text> killzombies;
    Ref<Text> Time;
    Ref<Text> EarningText;
    AudioClip failedsound;

    void onEnable() override;
};

class LevelIntro : public Component {
    TG_COMPONENT(LevelIntro)
public:
    std::vector<Ref<GameObject>> ToEnable;
    void onEnable() override;
};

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

class BubbleFast : public Component {
    TG_COMPONENT(BubbleFast)
public:
    void onEnable() override;
    void onDisable() override;

private:
    void shrink();
    void grow();
    // One leg: the scale times `factor` over 0.2 real seconds, then `next`.
    void pulse(float factor, TweenId& id, void (BubbleFast::*next)());
    TweenId id1;
    TweenId id2;
};

class Numberrotater : public Component {
    TG_COMPONENT(Numberrotater)
public:
    void onEnable() override;
};

}  // namespace tg::game
