// AudioListener: the one pair of ears of the game. Its volume (0 to 1) scales every sound; 0
// silences everything while sources keep playing, so turning it back up brings them back where
// they are. The volume outlives scenes and audio systems.
#pragma once

namespace tg {

class AudioListener {
public:
    static float volume();
    // Taken into 0 to 1 (anything not a number is 0).
    static void setVolume(float volume);
};

}  // namespace tg
