// AudioClips: the registry of sounds the game knows, by name, each with its length in seconds.
// Scene files and components name clips; the name is resolved here when a clip is played.
#pragma once

#include <map>
#include <string>
#include <string_view>

namespace tg {

struct AudioClipInfo {
    std::string name;
    double length = 0.0;  // seconds
    std::string file;     // the sound file a mixing back end reads, relative to the content folder; may be empty
};

class AudioClips {
public:
    // Adds a clip, or replaces the one of that name. A negative length is taken as 0.
    static void add(std::string name, double lengthSeconds, std::string file = "");
    // The clip of that name, or nullptr. The pointer stays good until that clip is removed.
    static const AudioClipInfo* find(std::string_view name);
    static void remove(std::string_view name);
    static void clear();
    // Whether the build's clip list has been read: from then on a scene that names an unknown clip
    // is refused when it loads (and by `townguard check`).
    static bool listed();
    static void setListed(bool on);

private:
    static std::map<std::string, AudioClipInfo, std::less<>>& clips();
};

}  // namespace tg
