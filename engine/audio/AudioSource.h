// AudioSource: a component that plays one clip (play, pause, unpause, stop) and any number of
// one-shots over it. Scene files set clip, volume, pitch, loop, mute and playOnAwake; changes to
// these fields reach the sound by the end of the frame they are made in. The sounding itself lives
// in the audio system; a source without one running plays nothing.
//
// Behaviour a scene designer can rely on:
//  - playOnAwake (on by default) plays the clip whenever the source becomes enabled on an active
//    object; disabling the source or deactivating its object stops its sounds;
//  - a disabled source does not play (a warning says so);
//  - isPlaying and time are about the clip only; one-shots never count;
//  - assigning another clip stops the one playing; the new one starts with the next play();
//  - mute and the listener volume silence the source but keep it playing;
//  - stop, pause and unpause act on the clip and the one-shots alike.
#pragma once

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/data/Schema.h"

namespace tg {

class AudioSource : public Component {
    TG_COMPONENT(AudioSource)
public:
    AudioClip clip;
    float volume = 1.0f;  // 0 to 1
    float pitch = 1.0f;
    bool loop = false;
    bool mute = false;
    bool playOnAwake = true;

    // Plays the clip from its start, even when it is already playing or paused.
    void play();
    void pause();
    void unpause();
    void stop();
    // Plays `clip` once over whatever the source plays, at the source's volume times `volumeScale`.
    void playOneShot(const AudioClip& clip, float volumeScale = 1.0f);

    // The clip is playing (not paused, not stopped, not run to its end).
    bool isPlaying() const;
    // Seconds into the clip (while playing or paused); 0 otherwise.
    double time() const;
    // One-shots of this source still sounding.
    int oneShotsPlaying() const;
    // How loud the clip is heard when it plays: the volume, 0 when muted, times the listener volume.
    float effectiveVolume() const;

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;
};

}  // namespace tg
