// QualitySettings: the build's quality levels (content/quality.json) and the one in force. A
// change applies at once: everything that draws listens and adapts before the next frame.
//   {"default": "High",
//    "levels": [{"name": "Low", "shadowMapSize": 0, "shadowDistance": 0, "drawDistance": 120,
//                "lodBias": 0.5, "resolutionScale": 0.75, "antiAliasing": 0, "pixelLights": 1}, ...]}
// shadowMapSize 0 means no shadows; antiAliasing is a sample count (0, 2, 4 or 8); lodBias
// stretches (above 1) or shrinks the distances at which models switch to simpler versions.
// Until a list is read, the four built-in levels below are in force, "High" by default.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace tg {

struct QualityLevel {
    std::string name;
    int shadowMapSize = 1536;      // texels on a side; 0: no shadows
    float shadowDistance = 45.0f;  // metres from the camera that shadows reach
    float drawDistance = 400.0f;   // metres; farther objects are not drawn
    float lodBias = 1.0f;
    float resolutionScale = 1.0f;  // of the window's drawing surface, 0.25..1
    int antiAliasing = 0;          // samples a pixel; 0: none
    int pixelLights = 4;           // point and spot lights on one object, 0..4
};

class QualitySettings {
public:
    // Replaces the levels with those of a list; faults (file, level and key named) go to
    // `errors`, and the levels in force are then left as they were. A missing file is no fault.
    static void read(const std::string& path, std::vector<std::string>& errors);
    // Back to the built-in levels, at their default (for tests and a fresh run).
    static void reset();

    static std::vector<std::string> names();
    static int count();
    static int getQualityLevel();
    // Switches to level `index` at once; an index outside the list is clamped to it, with a
    // warning naming the index asked for.
    static void setQualityLevel(int index);
    static const QualityLevel& current();
    static const QualityLevel& level(int index);  // clamped like setQualityLevel
    static int defaultLevel();

    // Called with the new level after every change (and after a list is read). Returns an id
    // for removeListener; a listener must be removed before what it captures goes away.
    using Listener = std::function<void(const QualityLevel&)>;
    static int addListener(Listener listener);
    static void removeListener(int id);
};

}  // namespace tg
