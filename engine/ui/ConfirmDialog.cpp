// The yes-or-no pop-up.
#include "engine/ui/ConfirmDialog.h"

#include "engine/core/GameObject.h"

namespace tg {

void ConfirmDialog::describe(Schema<ConfirmDialog>& s) {
    s.field("message", &ConfirmDialog::message);
    s.field("onYes", &ConfirmDialog::onYes);
    s.field("onNo", &ConfirmDialog::onNo);
    s.operation("Open", &ConfirmDialog::Open);
    s.operation("Yes", &ConfirmDialog::Yes);
    s.operation("No", &ConfirmDialog::No);
    s.validate(&ConfirmDialog::validate);
}

void ConfirmDialog::validate(std::vector<std::string>& faults) const {
    validateBindings(onYes, "onYes", faults);
    validateBindings(onNo, "onNo", faults);
}

// Asks for the state in the hierarchy, so a dialog under an inactive parent counts as closed even
// after Open().
bool ConfirmDialog::isOpen() const { return gameObject().activeInHierarchy(); }

void ConfirmDialog::Open() { gameObject().setActive(true); }

// Closes before calling, so a binding that opens this dialog again leaves it open. The list is
// copied because a binding may change it or destroy the dialog.
void ConfirmDialog::Yes() {
    gameObject().setActive(false);
    const std::vector<ButtonBinding> bindings = onYes;
    callBindings(bindings, gameObject().path());
}

// Keeps the same order and copy as Yes(), for the same reasons.
void ConfirmDialog::No() {
    gameObject().setActive(false);
    const std::vector<ButtonBinding> bindings = onNo;
    callBindings(bindings, gameObject().path());
}

}  // namespace tg
