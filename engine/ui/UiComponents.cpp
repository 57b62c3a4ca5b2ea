// Registering the interface's components.
#include "engine/ui/UiComponents.h"

#include "engine/data/Schema.h"
#include "engine/ui/ActiveSwitch.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/ConfirmDialog.h"
#include "engine/ui/Image.h"
#include "engine/ui/OnScreenControls.h"
#include "engine/ui/PagedGrid.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UiNavigator.h"
#include "engine/ui/UiRect.h"

namespace tg {

// Adds the interface's component types, one by one, to the single shared ComponentRegistry, so
// this has to run before a scene that names them is read; a new interface component needs its own
// line here and its header above.
void registerUiComponents() {
    auto& r = ComponentRegistry::instance();
    r.add<Canvas>();
    r.add<UiRect>();
    r.add<Text>();
    r.add<Image>();
    r.add<Button>();
    r.add<OnScreenControls>();
    r.add<Toggle>();
    r.add<ToggleGroup>();
    r.add<PagedGrid>();
    r.add<ConfirmDialog>();
    r.add<ActiveSwitch>();
    r.add<UiNavigator>();
}

}  // namespace tg
