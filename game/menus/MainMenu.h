// MainMenu: the alternate main menu, with play, continue, feedback and exit buttons. Play and
// continue go on to the scene whose build number follows this one; exit asks first.
#pragma once

#include "engine/audio/AudioClip.h"
#include "engine/core/Engine.h"
#include "engine/ui/Text.h"

namespace tg::game {

class MainMenu : public Component {
    TG_COMPONENT(MainMenu)
public:
    Ref<GameObject> dialogexit;
    Ref<GameObject> play;
    Ref<GameObject> ContinueBtn;
    Ref<GameObject> feedback;
    Ref<GameObject> exitbt;
    Ref<GameObject> playerobj1;
    AudioClip buttonSound;
    bool Exitadd = false;
    Ref<Text> gamename;
    static bool ads;
    static bool mainmenufirst;
    static bool adsalternative;

    void onStart() override;
    void Play();
    void Continue();
    void Exit();
    void ButtonYes();
    void ButtonNo();
    void FeedBack() {}

private:
    void click();
    void goOn();
    void showExitDialog(bool open);
};

}  // namespace tg::game
