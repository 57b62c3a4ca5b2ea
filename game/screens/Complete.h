// Complete: the level-complete panel. When it opens it pays the level's coins (counted up), unlocks
// the next level, raises the reward rate and plays the win sound over the stopped music.
#pragma once

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/ui/Text.h"

namespace tg::game {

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

}  // namespace tg::game
