// ClipList: the build's sounds, read from content/clips.json into AudioClips.
//   {"clips": [{"name": "CoinTick", "seconds": 0.12, "file": "audio/coin_tick.wav"}, ...]}
// A file is optional (the silent back end needs only the length). When given, it is a plain
// relative path inside the content folder (no "..", not absolute), and a WAV file's length must
// be the clip's `seconds` to within 0.01 s, so that the silent back end and the mixer agree on
// when a clip ends. A file that is not there is left to the back end, which plays the clip
// silently and says so.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tg {

// Adds every clip of the list; faults (file, entry, key) go to `errors`. A missing list is no
// fault: the build then has no named sounds.
void readClipList(const std::string& path, std::vector<std::string>& errors);

// The length in seconds of a PCM WAV file, read from its header; empty, with the reason in
// `error`, when it cannot be read as one.
std::optional<double> wavFileSeconds(const std::string& path, std::string& error);

}  // namespace tg
