/*
 * Passes scene requests to the loading screen, as a build number or as a name, and finds the
 * loader on an object for callers.
 */
#include "game/menus/SceneLoader.h"

#include <algorithm>
#include <cctype>

#include "engine/app/LoadingScreen.h"
#include "engine/core/Log.h"

namespace tg::game {

void SceneLoader::describe(Schema<SceneLoader>& s) { s.operation("LoadScene", &SceneLoader::LoadSceneOp); }

bool SceneLoader::LoadScene(const std::string& scene) {
    const bool number = !scene.empty() && std::all_of(scene.begin(), scene.end(), [](unsigned char c) {
        return std::isdigit(c) != 0;
    });
    // Eight digits always fit an int, so std::stoi cannot overflow: "12" becomes build 12, while
    // nine digits or more go on as a name.
    if (number && scene.size() < 9) return LoadingScreen::show(std::stoi(scene));
    return LoadingScreen::show(scene);
}

SceneLoader* SceneLoader::on(const Ref<GameObject>& object, const char* who) {
    GameObject* o = object.get();
    SceneLoader* loader = o ? o->getComponent<SceneLoader>() : nullptr;
    if (!loader) Log::error(std::string(who) + ": no scene loader was given");
    return loader;
}

}  // namespace tg::game
