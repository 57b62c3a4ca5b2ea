// The quality levels, their list file and their listeners.
#include "engine/app/QualitySettings.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <utility>

#include "engine/core/Log.h"
#include "engine/data/Value.h"

namespace tg {
namespace {

// Each row fills QualityLevel by position, so the values follow its member order. "Medium" reads
// as 1024 texels, 35 m of shadows, 220 m of drawing, a LOD bias of 0.75, full resolution, no
// antialiasing and 2 pixel lights.
std::vector<QualityLevel> builtInLevels() {
    return {
        {"Low", 0, 0.0f, 120.0f, 0.5f, 0.75f, 0, 1},
        {"Medium", 1024, 35.0f, 220.0f, 0.75f, 1.0f, 0, 2},
        {"High", 1536, 45.0f, 400.0f, 1.0f, 1.0f, 0, 4},
        {"Ultra", 4096, 80.0f, 800.0f, 1.5f, 1.0f, 4, 4},
    };
}
// An index into the rows above (0 "Low", 2 "High"); it has to move with them when they are
// reordered.
constexpr int BuiltInDefault = 2;

// Both indices must stay within `levels`, which is never empty: the built-in list has four entries
// and read() refuses an empty one.
struct State {
    std::vector<QualityLevel> levels = builtInLevels();
    int defaultLevel = BuiltInDefault;
    int current = BuiltInDefault;
    std::vector<std::pair<int, QualitySettings::Listener>> listeners;
    // Ids only grow, even across reset(), so a removed listener's id is never handed out again.
    int nextId = 1;
};

State& state() {
    static State s;
    return s;
}

void notify() {
    State& s = state();
    // A listener may add or remove listeners; call a copy of the list.
    auto listeners = s.listeners;
    // The level is looked up anew for each call: if a listener switches levels, those after it in
    // this round get the newer one.
    for (auto& [id, fn] : listeners) fn(s.levels[static_cast<std::size_t>(s.current)]);
}

// With four levels, -1 becomes 0 and 9 becomes 3. std::clamp needs its upper bound not below the
// lower, which holds because the list is never empty.
int clampIndex(int index) {
    return std::clamp(index, 0, static_cast<int>(state().levels.size()) - 1);
}

// One level of the list; faults go to `errors` prefixed with `where`.
bool readLevel(const Value& v, const std::string& where, QualityLevel& out, std::vector<std::string>& errors) {
    if (!v.isObject()) {
        errors.push_back(where + ": must be an object, not " + v.kindName());
        return false;
    }
    // From here a fault is noted and reading goes on, so one pass reports every bad key of the
    // level.
    bool ok = true;
    const Value* name = v.find("name");
    if (!name || !name->isString() || name->asString().empty()) {
        errors.push_back(where + ": \"name\" must be a non-empty string");
        ok = false;
    } else {
        out.name = name->asString();
    }
    // An absent key keeps the member initializer of QualityLevel, not the value of a built-in
    // level with the same name: a "Low" without shadowMapSize gets 1536, not 0.
    auto number = [&](const char* key, double lo, double hi, auto& field) {
        const Value* f = v.find(key);
        if (!f) return;  // the built-in default stands
        // The finite test is needed because NaN compares false with both bounds and would pass the
        // range check.
        if (!f->isNumber() || !std::isfinite(f->asNumber()) || f->asNumber() < lo || f->asNumber() > hi) {
            errors.push_back(where + ": \"" + key + "\" must be a number from " + Value(lo).toJson() + " to " +
                             Value(hi).toJson());
            ok = false;
            return;
        }
        // The range check above keeps this cast defined for int fields; a fraction is dropped, so
        // 1024.9 becomes 1024.
        field = static_cast<std::remove_reference_t<decltype(field)>>(f->asNumber());
    };
    number("shadowMapSize", 0, 8192, out.shadowMapSize);
    number("shadowDistance", 0, 10000, out.shadowDistance);
    number("drawDistance", 1, 100000, out.drawDistance);
    number("lodBias", 0.05, 20, out.lodBias);
    number("resolutionScale", 0.25, 1, out.resolutionScale);
    number("antiAliasing", 0, 8, out.antiAliasing);
    number("pixelLights", 0, 4, out.pixelLights);
    for (const auto& member : v.members()) {
        const std::string& key = member.first;  // clang 14 cannot capture a structured binding
        // A key read above must be listed here too, or a file that uses it is refused.
        static const char* known[] = {"name", "shadowMapSize", "shadowDistance", "drawDistance",
                                      "lodBias", "resolutionScale", "antiAliasing", "pixelLights"};
        if (std::none_of(std::begin(known), std::end(known), [&](const char* k) { return key == k; })) {
            errors.push_back(where + ": unknown key \"" + key + "\"");
            ok = false;
        }
    }
    return ok;
}

}  // namespace

void QualitySettings::read(const std::string& path, std::vector<std::string>& errors) {
    if (!std::filesystem::exists(path)) return;
    ParseResult parsed = readJsonFile(path);
    if (!parsed.value) {
        errors.push_back(path + ": " + parsed.error);
        return;
    }
    const Value& root = *parsed.value;
    const Value* levels = root.isObject() ? root.find("levels") : nullptr;
    if (!levels || !levels->isArray() || levels->asArray().empty()) {
        errors.push_back(path + ": \"levels\" must be a non-empty array");
        return;
    }
    std::vector<QualityLevel> read;
    // The caller's list may already hold entries, so only growth from here on counts as a fault of
    // this file.
    const std::size_t before = errors.size();
    for (std::size_t i = 0; i < levels->asArray().size(); ++i) {
        QualityLevel level;
        // A faulty level is still added to `read`, so later checks cover the whole list; nothing
        // is installed until the count is compared below.
        readLevel(levels->asArray()[i], path + ": levels[" + std::to_string(i) + "]", level, errors);
        for (const QualityLevel& other : read)
            if (other.name == level.name && !level.name.empty())
                errors.push_back(path + ": levels[" + std::to_string(i) + "]: \"" + level.name + "\" is named twice");
        read.push_back(std::move(level));
    }
    // Without a "default" key the last level is used: index 2 in a list of three.
    int defaultLevel = static_cast<int>(read.size()) - 1;
    if (const Value* d = root.find("default")) {
        // A "default" that is not a string takes the same path as an unknown name.
        auto it = d->isString() ? std::find_if(read.begin(), read.end(), [&](auto& l) { return l.name == d->asString(); })
                                : read.end();
        if (it == read.end())
            errors.push_back(path + ": \"default\" must be the name of one of the levels");
        else
            defaultLevel = static_cast<int>(it - read.begin());
    }
    if (errors.size() != before) return;
    State& s = state();
    // The list and both indices change together before anyone is notified; an old index of 3 would
    // be out of range in a new list of two.
    s.levels = std::move(read);
    s.defaultLevel = defaultLevel;
    s.current = defaultLevel;
    notify();
}

// Listeners stay registered and are told of the built-in default.
void QualitySettings::reset() {
    State& s = state();
    s.levels = builtInLevels();
    s.defaultLevel = BuiltInDefault;
    s.current = BuiltInDefault;
    notify();
}

std::vector<std::string> QualitySettings::names() {
    std::vector<std::string> out;
    for (const QualityLevel& l : state().levels) out.push_back(l.name);
    return out;
}

int QualitySettings::count() { return static_cast<int>(state().levels.size()); }
int QualitySettings::getQualityLevel() { return state().current; }
int QualitySettings::defaultLevel() { return state().defaultLevel; }

// Listeners are called even when the level is already the current one.
void QualitySettings::setQualityLevel(int index) {
    const int clamped = clampIndex(index);
    if (clamped != index)
        Log::warn("quality: there is no level " + std::to_string(index) + " (0 to " + std::to_string(count() - 1) +
                  "); using " + std::to_string(clamped) + " \"" + level(clamped).name + "\"");
    state().current = clamped;
    notify();
}

// The reference points into the list that read() and reset() replace, so copy the level to keep it
// across them.
const QualityLevel& QualitySettings::current() { return state().levels[static_cast<std::size_t>(state().current)]; }

const QualityLevel& QualitySettings::level(int index) {
    return state().levels[static_cast<std::size_t>(clampIndex(index))];
}

// The new listener is not called here; it first hears of the next change, and current() gives the
// level until then.
int QualitySettings::addListener(Listener listener) {
    State& s = state();
    s.listeners.emplace_back(s.nextId, std::move(listener));
    return s.nextId++;
}

void QualitySettings::removeListener(int id) {
    auto& l = state().listeners;
    // An id that is not in the list removes nothing, and the remaining listeners keep their order.
    l.erase(std::remove_if(l.begin(), l.end(), [id](auto& e) { return e.first == id; }), l.end());
}

}  // namespace tg
