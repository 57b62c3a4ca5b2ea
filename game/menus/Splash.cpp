/*
 * Starts the scene load first and then requests the video; without a loader the error is logged
 * and the request still goes out.
 */
#include "game/menus/Splash.h"

#include "game/ads/TovrelAds.h"
#include "game/menus/SceneLoader.h"

namespace tg::game {

void Splash::describe(Schema<Splash>& s) {
    s.field("scenename", &Splash::scenename);
    s.field("loader", &Splash::loader);
}

void Splash::onStart() {
    if (SceneLoader* l = SceneLoader::on(loader, "Splash")) l->LoadScene(scenename);
    withAds([](TovrelAds& a) { a.ShowRewardedVideo(); });
}

}  // namespace tg::game
