// UiSnapshot: draws the interface as it stands (images with their fills and colours, text in
// DejaVu Sans) into a picture the size of the screen and writes it as a PNG. It is how a headless
// run shows what a player would see of the menus and panels; the world behind them is not drawn.
#pragma once

#include <string>

#include "engine/core/Color.h"

namespace tg {

class Engine;

// What shows where no element is drawn: the world will be drawn there one day.
inline constexpr Color UiBackdropColor{0.16f, 0.17f, 0.19f, 1.0f};

// False, with the reason in `error`, when the picture cannot be drawn or written.
bool writeUiSnapshot(Engine& engine, const std::string& file, std::string& error);

}  // namespace tg
