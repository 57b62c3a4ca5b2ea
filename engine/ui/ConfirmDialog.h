// ConfirmDialog: a pop-up that asks yes or no. Open shows it (its own object); Yes and No close
// it and then run their bindings. While it is open, the back key answers no (see UiNavigator).
#pragma once

#include <string>
#include <vector>

#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

namespace tg {

class ConfirmDialog : public Component {
    TG_COMPONENT(ConfirmDialog)
public:
    Ref<Text> message;
    std::vector<ButtonBinding> onYes;
    std::vector<ButtonBinding> onNo;

    void Open();
    void Yes();
    void No();
    bool isOpen() const;

    void validate(std::vector<std::string>& faults) const;
};

}  // namespace tg
