// Scene changes: a new scene built aside (so that a refused one leaves the running scene alone),
// then the old one unloaded and the new one woken, at the start of a frame.
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace tg {

// ---- scenes ----

void Engine::requestSceneChange(std::string name, int buildIndex, std::string file, SceneBuilder builder) {
    pending_ = std::make_unique<PendingScene>(PendingScene{std::move(name), buildIndex, std::move(file), std::move(builder)});
}

void Engine::unloadScene() {
    eachSystem([&](EngineSystem& s) { s.sceneUnloading(); });
    destroyRoots(scene_->roots_);
    destroyQueue_.erase(std::remove_if(destroyQueue_.begin(), destroyQueue_.end(),
                                       [](auto& d) { return !Object::resolve(d.first); }),
                        destroyQueue_.end());
    releaseDead();
}

bool Engine::applyPendingSceneChange() {
    if (!pending_) return false;
    if (inFrame_) return false;  // mid-frame it would free objects the frame is walking: wait for step 1
    std::unique_ptr<PendingScene> p = std::move(pending_);
    Engine* outer = Engine::running_;
    Engine::running_ = this;

    // Build into a fresh scene first, so that a refused scene leaves the running one alone.
    auto next = std::make_unique<Scene>();
    next->name = p->name;
    next->buildIndex = p->buildIndex;
    next->file = p->file;
    std::unique_ptr<Scene> old = std::move(scene_);
    scene_ = std::move(next);
    building_ = true;
    bool ok = false;
    try {
        ok = p->builder(*this, *scene_);
    } catch (const std::exception& e) {
        Log::error("scene: building " + p->name + " failed: " + e.what());
    }
    building_ = false;
    if (!ok) {
        destroyRoots(scene_->roots_);
        releaseDead();
        scene_ = std::move(old);
        Engine::running_ = outer ? outer : this;
        return false;
    }

    // The new scene's objects exist and wait; the old ones go now.
    std::unique_ptr<Scene> built = std::move(scene_);
    scene_ = std::move(old);
    unloadScene();
    scene_ = std::move(built);
    structureChanged();
    Log::trace("scene " + scene_->name);
    eachSystem([&](EngineSystem& s) { s.sceneLoaded(); });
    // Wake in scene order: every onCreate and onEnable before any onStart (which comes in phase 2).
    for (GameObject* r : std::vector<GameObject*>(scene_->roots_))
        if (r->alive()) r->refreshActive(true);
    Engine::running_ = outer ? outer : this;
    return true;
}

}  // namespace tg
