// Pause: the pause panel. When it opens it shows kills, time left and the coin balance, counted up.
#pragma once

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/ui/Text.h"

namespace tg::game {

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

}  // namespace tg::game
