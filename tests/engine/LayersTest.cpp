// The layers of the code base: what each folder may include. A new include across a line fails
// here with the file and the line that crossed it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path Source = fs::path(TOWNGUARD_SOURCE_CONTENT).parent_path();

// Every include in `folder` that names a header under `forbidden`, as "file:line: include".
std::vector<std::string> crossings(const std::string& folder, const std::string& forbidden) {
    std::vector<std::string> out;
    const std::string needle = "#include \"" + forbidden;
    for (const auto& entry : fs::recursive_directory_iterator(Source / folder)) {
        if (!entry.is_regular_file()) continue;
        const std::string ext = entry.path().extension().string();
        if (ext != ".h" && ext != ".cpp") continue;
        std::ifstream in(entry.path());
        std::string line;
        for (int n = 1; std::getline(in, line); ++n) {
            const std::size_t start = line.find_first_not_of(" \t");  // an include indented inside an #if too
            if (start != std::string::npos && line.compare(start, needle.size(), needle) == 0)
                out.push_back(fs::relative(entry.path(), Source).string() + ":" + std::to_string(n) + ": " + line);
        }
    }
    return out;
}

TEST(Layers, EachFolderIncludesOnlyWhatItsLayerMay) {
    struct Rule {
        const char* folder;
        const char* mayNotInclude;
    } rules[] = {
        {"engine", "game/"},                 // the engine knows nothing of the game
        {"engine/core", "engine/data/"},     // the core owns its component registry
        {"engine/ads", "engine/app/"},       // the ad network needs nothing of the application
        {"game/mission", "game/screens/"},   // missions reach their panels through game/state
    };
    for (const Rule& r : rules) {
        std::vector<std::string> found = crossings(r.folder, r.mayNotInclude);
        EXPECT_TRUE(found.empty()) << r.folder << " includes " << r.mayNotInclude << ":\n" << [&] {
            std::string s;
            for (auto& f : found) s += "  " + f + "\n";
            return s;
        }();
    }
}

}  // namespace
