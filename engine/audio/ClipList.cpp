#include "engine/audio/ClipList.h"

#include <filesystem>

#include "engine/audio/AudioClips.h"
#include "engine/data/Value.h"

namespace tg {

void readClipList(const std::string& path, std::vector<std::string>& errors) {
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return;
    ParseResult parsed = readJsonFile(path);
    if (!parsed.value) {
        errors.push_back(path + ": " + parsed.error);
        return;
    }
    const Value* clips = parsed.value->find("clips");
    if (!clips || !clips->isArray()) {
        errors.push_back(path + ": a clip list is an object with a \"clips\" array");
        return;
    }
    int i = 0;
    for (const Value& c : clips->asArray()) {
        std::string where = path + ": clips[" + std::to_string(i++) + "]: ";
        const Value* name = c.find("name");
        const Value* seconds = c.find("seconds");
        const Value* file = c.find("file");
        if (!name || !name->isString() || name->asString().empty()) {
            errors.push_back(where + "needs a \"name\" string");
            continue;
        }
        if (!seconds || !seconds->isNumber() || seconds->asNumber() < 0) {
            errors.push_back(where + "needs \"seconds\", a length of 0 or more");
            continue;
        }
        if (file && !file->isString()) {
            errors.push_back(where + "\"file\" must be a string");
            continue;
        }
        AudioClips::add(name->asString(), seconds->asNumber(), file ? file->asString() : std::string());
    }
    AudioClips::setListed(true);
}

}  // namespace tg
