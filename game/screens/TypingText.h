// TypingText: a dialog-bar typewriter that types the first briefing before its first frame, and
// any later line handed to ShowDlgBar.
#pragma once

#include <string>
#include <vector>
#include "engine/core/Engine.h"
#include "engine/ui/Text.h"

namespace tg::game {

class TypingText : public Component {
    TG_COMPONENT(TypingText)
public:
    float TimePause = 0.0001f;
    Ref<Text> DlgBar_Text;

    void onStart() override;
    void ShowDlgBar(std::string messege);

private:
    Routine typeDialog();
    std::string Complete_Text;
    std::vector<char> CharText;
};

}  // namespace tg::game
