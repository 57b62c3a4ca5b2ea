// ModeSelection: the mode-selection screen. Training goes on to "Vehicle Selection", the carrier
// mode to "LevelSelection", each behind the loading overlay; the back key opens and closes the
// exit dialog.
#pragma once

#include <string>

#include "engine/core/Engine.h"

namespace tg::game {

class ModeSelection : public Component {
    TG_COMPONENT(ModeSelection)
public:
    Ref<GameObject> loading;
    Ref<GameObject> exitDlg;
    bool isExit = false;

    void onStart() override;
    void onUpdate() override;

    void TrainingMode();
    void CarrierMode();
    void YesExit();
    void NoExit();
    void MoreApps(std::string moreApps);
    void Rateus(std::string rateUs);
    void PrivacyPolicy(std::string Policy);

private:
    void choose(const char* mode, const char* scene);
};

}  // namespace tg::game
