/*
 * Shows a progress bar while a scene loads in the background. Both show() overloads start the load
 * through the current scene manager and pass it to begin(), which builds the widgets in code and
 * gives the component a share of the load. From then on onLateUpdate() polls that load each frame,
 * and removes the whole screen once it is done.
 */
#include "engine/app/LoadingScreen.h"

#include <cstdio>

#include "engine/core/Log.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiRect.h"

namespace tg {

void LoadingScreen::describe(Schema<LoadingScreen>& s) {
    s.field("Bar", &LoadingScreen::Bar);
    s.field("Label", &LoadingScreen::Label);
}

namespace {
UiRect& place(GameObject& o, Vec2 anchorMin, Vec2 anchorMax, Vec2 size, Vec2 position) {
    UiRect& r = o.addComponent<UiRect>();
    r.anchorMin = anchorMin;
    r.anchorMax = anchorMax;
    r.size = size;
    r.anchoredPosition = position;
    return r;
}
}  // namespace

bool LoadingScreen::begin(std::shared_ptr<SceneLoad> load) {
    // A load that has already failed builds no objects; the caller learns of it from the false.
    if (load->failed) return false;
    Engine& e = *Engine::current();
    // Drawn over everything the old scene shows: a canvas of its own, last in the scene order.
    GameObject& root = e.createObject("LoadingScreen");
    root.addComponent<Canvas>();
    GameObject& backdrop = e.createObject("Backdrop", &root);
    place(backdrop, {0, 0}, {1, 1}, {0, 0}, {0, 0});
    backdrop.addComponent<Image>().color = Color::black();
    GameObject& frame = e.createObject("BarFrame", &root);
    place(frame, {0.5f, 0.5f}, {0.5f, 0.5f}, {600, 24}, {0, -60});
    frame.addComponent<Image>().color = Color{0.25f, 0.25f, 0.25f, 1};
    GameObject& bar = e.createObject("Bar", &frame);
    place(bar, {0, 0}, {1, 1}, {-6, -6}, {0, 0});
    Image& fill = bar.addComponent<Image>();
    fill.color = Color{0.85f, 0.65f, 0.1f, 1};
    fill.fillFraction = 0.0f;
    GameObject& label = e.createObject("Label", &root);
    place(label, {0.5f, 0.5f}, {0.5f, 0.5f}, {600, 60}, {0, 0});
    Text& text = label.addComponent<Text>();
    text.text = "Loading... 0%";
    text.color = Color::white();
    text.fontSize = 36;
    text.alignment = TextAlignment::Center;

    LoadingScreen& screen = root.addComponent<LoadingScreen>();
    screen.Bar = fill;
    screen.Label = text;
    screen.load_ = std::move(load);
    // The scene change would otherwise take the screen away with the old scene, before it could
    // show the end of the load.
    e.keepAcrossScenes(root);
    return true;
}

bool LoadingScreen::show(std::string_view nameOrFile) {
    SceneManager* scenes = SceneManager::current();
    if (!scenes) {
        Log::error("loading: no scene manager in this run");
        return false;
    }
    return begin(scenes->loadSceneAsync(nameOrFile));
}

bool LoadingScreen::show(int buildIndex) {
    SceneManager* scenes = SceneManager::current();
    if (!scenes) {
        Log::error("loading: no scene manager in this run");
        return false;
    }
    return begin(scenes->loadSceneAsync(buildIndex));
}

void LoadingScreen::onLateUpdate() {
    // Without a load, as when a scene file places this component, there is nothing to follow.
    if (!load_) return;
    Bar->fillFraction = load_->progress;
    char buf[48];
    // Adding 0.5 before the cast rounds to the nearest percent: 0.456 gives 46.1, shown as 46%.
    std::snprintf(buf, sizeof buf, "Loading... %d%%", static_cast<int>(load_->progress * 100.0f + 0.5f));
    Label->text = buf;
    // The first update that finds the load done only sets the flag, so the final progress stays up
    // for a frame; the next one removes the screen. A failed load skips that wait.
    if (load_->done && !shownFull_ && !load_->failed) {
        shownFull_ = true;
    } else if (load_->done) {
        if (load_->failed) Log::error("loading: the scene could not be loaded; staying here");
        engine().destroy(gameObject());
        load_.reset();
    }
}

}  // namespace tg
