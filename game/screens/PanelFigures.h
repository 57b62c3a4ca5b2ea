// What the result and pause panels share: the kills and time figures written the same way on
// each, the count-up of a coin figure, and the three labels every panel describes.
#pragma once

#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/ui/Text.h"

namespace tg::game {

// The count-up of a panel: 0 to `target` over half a real second, written as whole numbers,
// the tick restarted at every step.
void countUp(Component& owner, Ref<Text> label, Ref<AudioSource> tick, int target);
std::string killsText();
std::string timeText();

template <class T>
void describePanel(Schema<T>& s) {
    s.field("killzombies", &T::killzombies);
    s.field("Time", &T::Time);
    s.field("EarningText", &T::EarningText);
}

}  // namespace tg::game
