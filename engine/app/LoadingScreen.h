// LoadingScreen: changes scenes behind a full-screen loading overlay whose bar follows the
// background load. The overlay is built here (no scene file needed), survives the change and goes
// away on the first frame of the new scene.
//
//   LoadingScreen::show("LevelSelection");   from a splash, a menu button, ...
#pragma once

#include <memory>
#include <string_view>

#include "engine/core/Engine.h"
#include "engine/data/SceneManager.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace tg {

class LoadingScreen : public Component {
    TG_COMPONENT(LoadingScreen)
public:
    Ref<Image> Bar;
    Ref<Text> Label;

    // Starts loading the scene (by name, file or build number) behind a new overlay; false when
    // no scene answers to it (the error is logged and no overlay appears).
    static bool show(std::string_view nameOrFile);
    static bool show(int buildIndex);

    // After the frame's background-load step, so the bar shows this frame's progress.
    void onLateUpdate() override;
    float progress() const { return load_ ? load_->progress : 0.0f; }

private:
    static bool begin(std::shared_ptr<SceneLoad> load);
    std::shared_ptr<SceneLoad> load_;
    bool shownFull_ = false;  // the full bar stays up for one frame of the new scene
};

}  // namespace tg
