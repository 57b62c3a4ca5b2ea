// SceneManager: changes scenes by name, by build number or by file, at once (at the start of
// the next frame) or in the background with a progress figure.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/data/BuildList.h"
#include "engine/data/SceneFile.h"

namespace tg {

// A background load. `progress` climbs to 0.9 while the file is read and checked, and reaches 1
// when the scene becomes active; with `allowActivation` false it waits at 0.9.
struct SceneLoad {
    float progress = 0.0f;
    bool done = false;
    bool failed = false;
    bool allowActivation = true;
};

class SceneManager : public EngineSystem {
public:
    SceneManager(Engine& engine, BuildList build);
    ~SceneManager() override;

    // The manager of the running engine; the game's components change scenes through it.
    static SceneManager* current();

    // False (with an error record) when no scene of the build answers to the name or number.
    bool loadScene(std::string_view nameOrFile);
    bool loadScene(int buildIndex);
    std::shared_ptr<SceneLoad> loadSceneAsync(std::string_view nameOrFile);
    std::shared_ptr<SceneLoad> loadSceneAsync(int buildIndex);

    int activeBuildIndex() const { return engine_.scene().buildIndex; }
    const std::string& activeName() const { return engine_.scene().name; }
    const BuildList& build() const { return build_; }
    TemplateLibrary& templates() { return templates_; }

    // Background loads move on a stage a frame, after the components' updates.
    PhaseSet phases() const override { return Phase::Update; }
    void run(Phase phase) override;
    void sceneLoaded() override;

private:
    struct Target {
        std::string name;
        int buildIndex = -1;
        std::string file;
    };
    std::optional<Target> resolve(std::string_view nameOrFile) const;
    std::optional<Target> resolve(int buildIndex) const;
    void request(const Target& t, std::shared_ptr<Value> parsed);
    std::shared_ptr<SceneLoad> startAsync(std::optional<Target> t);

    struct Pending {
        Target target;
        std::shared_ptr<SceneLoad> load;
        std::shared_ptr<Value> parsed;
        int stage = 0;
    };

    Engine& engine_;
    BuildList build_;
    TemplateLibrary templates_;
    std::vector<Pending> async_;
    std::shared_ptr<SceneLoad> activating_;
};

}  // namespace tg
