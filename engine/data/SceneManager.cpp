// Scene changes and background loads.
#include "engine/data/SceneManager.h"

#include <filesystem>

#include "engine/core/Log.h"

namespace tg {
namespace {

// Finds which scene a name, a file path or a build number means and asks the engine to change to
// it. A plain load goes straight to request(), which hands the engine a callback that builds the
// objects later. A background load waits in async_ while run() takes it through its stages, and
// ends in the same request() with its document already parsed. Its SceneLoad is then held in
// activating_ until sceneLoaded() or a refusal marks it done.
bool looksLikeFile(std::string_view s) {
    return s.find('/') != std::string_view::npos ||
           (s.size() > 5 && s.substr(s.size() - 5) == ".json");
}
}  // namespace

// templates_ takes its directory from build_, not from the moved parameter, so build_ has to be
// declared before it in the class.
SceneManager::SceneManager(Engine& engine, BuildList build)
    : engine_(engine), build_(std::move(build)),
      templates_(engine, build_.contentDir().empty() ? "templates" : build_.contentDir() + "/templates") {}

SceneManager::~SceneManager() {
}

SceneManager* SceneManager::current() {
    Engine* e = Engine::current();
    return e ? e->get<SceneManager>() : nullptr;
}

// Names of the build come first, and a file path is tried only when none matches. A file outside
// the build keeps a negative index and is named after its stem: "scenes/Dock.json" becomes "Dock".
std::optional<SceneManager::Target> SceneManager::resolve(std::string_view nameOrFile) const {
    int index = build_.indexOf(nameOrFile);
    if (index >= 0) return resolve(index);
    if (looksLikeFile(nameOrFile)) {
        std::error_code ec;
        if (!std::filesystem::exists(std::string(nameOrFile), ec)) {
            Log::error("scene: no scene file " + std::string(nameOrFile));
            return std::nullopt;
        }
        Target t;
        t.file = std::string(nameOrFile);
        t.buildIndex = build_.indexOfFile(t.file);
        t.name = t.buildIndex >= 0 ? build_.at(t.buildIndex)->name()
                                   : std::filesystem::path(t.file).stem().string();
        return t;
    }
    Log::error("scene: no scene of the build is named \"" + std::string(nameOrFile) + "\"");
    return std::nullopt;
}

std::optional<SceneManager::Target> SceneManager::resolve(int buildIndex) const {
    const BuildEntry* e = build_.at(buildIndex);
    if (!e) {
        Log::error("scene: the build has no scene number " + std::to_string(buildIndex) + " (it has " +
                   std::to_string(build_.count()) + ")");
        return std::nullopt;
    }
    return Target{e->name(), buildIndex, e->file};
}

// With `parsed` null the file is read only when the callback runs. The target and the document are
// captured by value and outlive the caller, but `this` is a plain pointer, so the manager must
// still exist at that time.
void SceneManager::request(const Target& t, std::shared_ptr<Value> parsed) {
    engine_.requestSceneChange(t.name, t.buildIndex, t.file, [this, t, parsed](Engine& e, Scene&) {
        std::vector<std::string> errors;
        bool ok = parsed ? SceneFile::build(e, templates_, *parsed, t.file, errors)
                         : SceneFile::buildFile(e, templates_, t.file, errors);
        if (!ok) {
            Log::error("scene: refused " + t.name + " (" + std::to_string(errors.size()) + " faults)");
            for (auto& m : errors) Log::error("scene: " + m);
            // A refused scene ends the background load here. Without this its caller would wait
            // for `done` forever.
            if (activating_) {
                activating_->failed = activating_->done = true;
                activating_.reset();
            }
        }
        return ok;
    });
}

// True means that the scene was found and requested. Faults in its file turn up later, in the
// callback, and are only logged.
bool SceneManager::loadScene(std::string_view nameOrFile) {
    auto t = resolve(nameOrFile);
    if (!t) return false;
    request(*t, nullptr);
    return true;
}

bool SceneManager::loadScene(int buildIndex) {
    auto t = resolve(buildIndex);
    if (!t) return false;
    request(*t, nullptr);
    return true;
}

// The caller gets a SceneLoad even for an unknown scene, already marked failed and done, so there
// is no null to test for.
std::shared_ptr<SceneLoad> SceneManager::startAsync(std::optional<Target> t) {
    auto load = std::make_shared<SceneLoad>();
    if (!t) {
        load->failed = true;
        load->done = true;
        return load;
    }
    async_.push_back({*t, load, nullptr, 0});
    return load;
}

std::shared_ptr<SceneLoad> SceneManager::loadSceneAsync(std::string_view nameOrFile) {
    return startAsync(resolve(nameOrFile));
}

std::shared_ptr<SceneLoad> SceneManager::loadSceneAsync(int buildIndex) { return startAsync(resolve(buildIndex)); }

// A load reads its file in the first frame (progress 0.5), moves to 0.9 in the second and can be
// requested from the third on. While allowActivation is false it stays in the last stage.
void SceneManager::run(Phase) {
    // One stage a frame, on the main thread, so that a run stays repeatable frame for frame.
    for (auto it = async_.begin(); it != async_.end();) {
        Pending& p = *it;
        if (p.stage == 0) {
            ParseResult parsed = readJsonFile(p.target.file);
            if (!parsed.value) {
                Log::error("scene: " + p.target.file + ": " + parsed.error);
                p.load->failed = p.load->done = true;
                // erase returns the next entry, so the loop must go on without the increment at
                // its end.
                it = async_.erase(it);
                continue;
            }
            p.parsed = std::make_shared<Value>(std::move(*parsed.value));
            p.load->progress = 0.5f;
            p.stage = 1;
        } else if (p.stage == 1) {
            p.load->progress = 0.9f;
            p.stage = 2;
        } else if (p.load->allowActivation) {
            request(p.target, p.parsed);
            // `done` stays false for now, since the request may still be refused.
            activating_ = p.load;
            it = async_.erase(it);
            continue;
        }
        ++it;
    }
}

// Completes the background load being activated. After a plain loadScene there is normally none,
// and nothing happens.
void SceneManager::sceneLoaded() {
    if (activating_) {
        activating_->progress = 1.0f;
        activating_->done = true;
        activating_.reset();
    }
}

}  // namespace tg
