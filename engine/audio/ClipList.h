// ClipList: the build's sounds, read from content/clips.json into AudioClips.
//   {"clips": [{"name": "CoinTick", "seconds": 0.12, "file": "audio/coin_tick.wav"}, ...]}
// A file is optional: the silent back end needs only the length.
#pragma once

#include <string>
#include <vector>

namespace tg {

// Adds every clip of the list; faults (file, entry, key) go to `errors`. A missing list is no
// fault: the build then has no named sounds.
void readClipList(const std::string& path, std::vector<std::string>& errors);

}  // namespace tg
