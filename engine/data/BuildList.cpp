// Reading the build's scene list, and finding content/.
#include "engine/data/BuildList.h"

#include <filesystem>

#include "engine/data/Value.h"

#ifndef TOWNGUARD_SOURCE_CONTENT
#define TOWNGUARD_SOURCE_CONTENT "content"
#endif

namespace fs = std::filesystem;

namespace tg {

// Faults don't stop the reading unless the document or its scene array is unusable, so the result
// may be partial and callers need to look at errors.
BuildList BuildList::read(const std::string& path, std::vector<std::string>& errors) {
    BuildList list;
    // Set before parsing, so the directory is known even when the file can't be read. A bare file
    // name leaves it empty, and scene paths then stay relative to the working directory.
    list.contentDir_ = fs::path(path).parent_path().string();
    ParseResult parsed = readJsonFile(path);
    if (!parsed.value) {
        errors.push_back(path + ": " + parsed.error);
        return list;
    }
    if (const Value* id = parsed.value->find("identifier")) {
        if (id->isString())
            list.identifier_ = id->asString();
        else
            errors.push_back(path + ": \"identifier\" must be a string");
    }
    const Value* scenes = parsed.value->find("scenes");
    if (!scenes || !scenes->isArray()) {
        errors.push_back(path + ": a build list is an object with a \"scenes\" array");
        return list;
    }
    int i = 0;
    for (const Value& e : scenes->asArray()) {
        // The number counts rejected entries too, so it matches the file and not at(): if the
        // second of three is dropped, the third is reported as scenes[2] but stored at index 1.
        std::string where = path + ": scenes[" + std::to_string(i++) + "]: ";
        const Value* file = e.find("file");
        const Value* names = e.find("names");
        if (!file || !file->isString()) {
            errors.push_back(where + "needs a \"file\" string");
            continue;
        }
        BuildEntry entry;
        fs::path f(file->asString());
        // Normalising works on the text alone, so the scene file need not exist yet.
        entry.file = (f.is_absolute() ? f : fs::path(list.contentDir_) / f).lexically_normal().string();
        if (names && names->isArray())
            for (const Value& n : names->asArray())
                if (n.isString() && !n.asString().empty()) entry.names.push_back(n.asString());
        // Names that are empty or not strings were passed over silently; requiring one to remain
        // is what lets BuildEntry::name() take the front.
        if (entry.names.empty()) {
            errors.push_back(where + "needs a \"names\" array with at least one name");
            continue;
        }
        // A clash is reported but the entry is still added; indexOf() keeps answering with the
        // earlier one.
        for (auto& n : entry.names)
            if (list.indexOf(n) >= 0) errors.push_back(where + "the name \"" + n + "\" is already taken");
        list.entries_.push_back(std::move(entry));
    }
    return list;
}

const BuildEntry* BuildList::at(int index) const {
    // A -1 from indexOf() can be passed straight in and gives nullptr.
    if (index < 0 || index >= count()) return nullptr;
    return &entries_[static_cast<std::size_t>(index)];
}

int BuildList::indexOf(std::string_view name) const {
    for (int i = 0; i < count(); ++i)
        for (auto& n : entries_[static_cast<std::size_t>(i)].names)
            if (n == name) return i;
    return -1;
}

int BuildList::indexOfFile(std::string_view file) const {
    std::error_code ec;
    // Resolves symlinks and dots in whatever part of the path exists, so different spellings of
    // one file compare equal.
    fs::path want = fs::weakly_canonical(fs::path(file), ec);
    for (int i = 0; i < count(); ++i) {
        fs::path have = fs::weakly_canonical(fs::path(entries_[static_cast<std::size_t>(i)].file), ec);
        if (have == want) return i;
    }
    return -1;
}

std::string defaultContentDir() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        // build/bin/townguard -> content/ two levels up from bin/.
        fs::path candidate = exe.parent_path().parent_path().parent_path() / "content";
        // The directory counts only if it holds build.json; otherwise, or where /proc is absent,
        // the compiled-in path is used.
        if (fs::exists(candidate / "build.json", ec)) return candidate.string();
    }
    return TOWNGUARD_SOURCE_CONTENT;
}

}  // namespace tg
