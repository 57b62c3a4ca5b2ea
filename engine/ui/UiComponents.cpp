// Registering the interface's components.
#include "engine/ui/UiComponents.h"

#include "engine/data/Schema.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/OnScreenControls.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiRect.h"

namespace tg {

void registerUiComponents() {
    auto& r = ComponentRegistry::instance();
    r.add<Canvas>();
    r.add<UiRect>();
    r.add<Text>();
    r.add<Image>();
    r.add<Button>();
    r.add<OnScreenControls>();
}

}  // namespace tg
