// registerUiComponents: makes the interface's components known to scene files.
#pragma once

namespace tg {

// Canvas, UiRect, Text, Image and Button.
void registerUiComponents();

}  // namespace tg
