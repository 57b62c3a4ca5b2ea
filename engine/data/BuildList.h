// BuildList: the build's scenes in order (content/build.json), each with its file and every name
// it answers to.
//   {"identifier": "com.example.game",
//    "scenes": [{"file": "scenes/MainMenu.json", "names": ["MainMenu", "Main Menu"]}, ...]}
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tg {

struct BuildEntry {
    std::string file;  // absolute, or as given when the list was read from a relative path
    std::vector<std::string> names;
    const std::string& name() const { return names.front(); }
};

class BuildList {
public:
    // Reads a build list; faults go to `errors` (file, entry and key named).
    static BuildList read(const std::string& path, std::vector<std::string>& errors);

    int count() const { return static_cast<int>(entries_.size()); }
    const BuildEntry* at(int index) const;
    int indexOf(std::string_view name) const;       // -1 when no scene answers to it
    int indexOfFile(std::string_view file) const;   // -1 when no entry has that file
    const std::vector<BuildEntry>& entries() const { return entries_; }
    const std::string& contentDir() const { return contentDir_; }
    // The application's identifier ("identifier" in the list), as store addresses use it; empty
    // when the list gives none.
    const std::string& identifier() const { return identifier_; }

private:
    std::vector<BuildEntry> entries_;
    std::string contentDir_;
    std::string identifier_;
};

// Where content/ is: beside the program's build tree, or the source tree it was built from.
std::string defaultContentDir();

}  // namespace tg
