// The reader fuzzing's one input: scene, templates and script readers, with their invariants.
#include "fuzz/SceneFuzz.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "engine/app/EngineComponents.h"
#include "engine/app/Scenario.h"
#include "engine/audio/ClipList.h"
#include "engine/data/BuildList.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/data/SceneFile.h"
#include "game/GameComponents.h"

namespace tg::fuzz {
namespace {

// Aborts rather than throws, so no handler on the way out can turn a broken invariant into an
// ordinary refusal. A refused input is a normal result and must return instead of coming here.
[[noreturn]] void broken(const std::string& what) {
    std::fprintf(stderr, "fuzz: %s\n", what.c_str());
    std::abort();
}

struct Parts {
    std::string scene;
    std::map<std::string, std::string> templates;
};

// Cuts the input into the scene's text and the templates by moving one pointer, into, from text to
// text. The pointer into the map stays good while further templates are added, since std::map
// never moves its values. Text before the first marker line belongs to the scene, so input without
// markers is all scene.
Parts split(std::string_view input) {
    Parts parts;
    std::string* into = &parts.scene;
    while (!input.empty()) {
        std::size_t end = input.find('\n');
        // The newline stays with its line, so the texts are copied byte for byte. A last line
        // without one takes the rest of the input; either way at least one byte goes each turn,
        // which ends the loop.
        std::string_view line = input.substr(0, end == std::string_view::npos ? input.size() : end + 1);
        input.remove_prefix(line.size());
        if (line.starts_with("==== ")) {
            // "==== Gun\r\n" loses its five leading characters here and its line end below,
            // leaving "Gun".
            std::string_view name = line.substr(5);
            while (!name.empty() && (name.back() == '\n' || name.back() == '\r')) name.remove_suffix(1);
            into = &parts.templates[std::string(name)];
            // A name given twice starts over, so the last text under it wins.
            into->clear();
        } else {
            into->append(line);
        }
    }
    return parts;
}

void readScene(const Parts& parts, Outcome& out) {
    ParseResult parsed = parseJson(parts.scene);
    if (!parsed.value) {
        if (parsed.error.empty()) broken("a refused document gave no reason");
        return;
    }
    out.sceneRead = true;
    // What is read is what is written: the text of the value reads back to the same text.
    std::string text = parsed.value->toJson();
    // Text is compared with text, not with the input, whose spacing may rightly differ from what
    // toJson writes.
    ParseResult again = parseJson(text);
    if (!again.value || again.value->toJson() != text) broken("a value's text does not read back: " + text);

    Engine scratch;
    // Templates come from the input alone. Inside this lambda, out is the template's text and
    // hides the Outcome of the same name.
    TemplateLibrary templates(scratch, [&](const std::string& name, std::string& file, std::string& out) {
        auto it = parts.templates.find(name);
        if (it == parts.templates.end()) return false;
        file = name + ".json";
        out = it->second;
        return true;
    });
    std::vector<std::string> errors;
    bool built = false, ran = false;
    scratch.requestSceneChange("fuzz", -1, "fuzz.json", [&](Engine& e, Scene&) {
        built = SceneFile::build(e, templates, *parsed.value, "fuzz.json", errors);
        ran = true;
        return false;  // as a check: no component code runs
    });
    scratch.applyPendingSceneChange();
    if (!ran) broken("the scene change never built the scene");
    // Breaks on both contradictions: built with faults listed, or refused with none.
    if (built != errors.empty()) broken("the verdict and the list of faults disagree");
    for (const std::string& e : errors)
        if (e.empty()) broken("a fault without a message");
    out.sceneSound = built;
}

void readScript(std::string_view input, Outcome& out) {
    std::string error;
    auto script = Scenario::parse(std::string(input), "fuzz.txt", error);
    if (!script) {
        if (error.rfind("fuzz.txt:", 0) != 0) broken("a refused script line is not named: " + error);
        return;
    }
    double last = 0;
    for (const ScenarioAction& a : script->actions) {
        // The finite test is needed because NaN compares false with both bounds. Equal times pass
        // the order check below; 2 followed by 1 does not.
        if (!std::isfinite(a.at) || a.at < 0 || a.at > Scenario::MaxTime)
            broken("a script action was accepted at an impossible time");
        if (a.at < last) broken("script actions out of time order");
        last = a.at;
    }
    out.scriptRead = true;
}

}  // namespace

void prepare() {
    // The static's initialiser runs once, so later calls do not register the types again.
    static const bool ready = [] {
        registerEngineComponents();
        game::registerGameComponents();
        // The build's sounds, so that the game's own scenes read as sound.
        std::vector<std::string> faults;
        readClipList(defaultContentDir() + "/clips.json", faults);
        Log::setConsole(false);
        Log::setTracing(false);
        return true;
    }();
    (void)ready;
}

// The script reader gets the whole input, marker lines included, not the split scene.
Outcome runInput(std::string_view input) {
    prepare();
    Outcome out;
    readScene(split(input), out);
    readScript(input, out);
    return out;
}

}  // namespace tg::fuzz
