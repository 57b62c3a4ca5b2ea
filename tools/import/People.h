// Turning an OpenArena player (lower, upper and head MD3 files hung from one another's tags) into
// one glTF model of parts: each part a mesh whose MD3 frames are its morph targets, the tags plain
// nodes (the torso under tag_torso, the head under tag_head, the weapon tag as hand_r), and each of
// the game's clips an animation of the parts' weights and the tags' placements.
#pragma once

#include <string>
#include <vector>

#include "ModelData.h"

namespace art {

struct PersonClip {
    std::string name;                 // the clip's name in the .glb
    std::string legs;                 // the lower body's sequence (LEGS_..., BOTH_...); empty: standing still
    std::vector<std::string> torso;   // the upper body's sequences, played one after the other
    bool loop;                        // looping clips end on their first key again
    int maxKeys;                      // long sequences are thinned to this many keys
};

// The clips every person gets: Idle, Walk, Run, Back, CrouchIdle, CrouchWalk, Jump, Land, Aim, Shoot,
// Reload, Death, Gesture.
const std::vector<PersonClip>& personClips();

// `root` is the unpacked game data (holding models/players/<player>/); `skin` the skin's name
// ("default", "red", "blue"...); the person is made `height` metres tall, feet on the ground.
Model bakePerson(const std::string& root, const std::string& player, const std::string& skin,
                 const std::vector<PersonClip>& clips, float height);

}  // namespace art
