// UiSnapshot: draws the interface as it stands (images with their fills and colours, text in
// DejaVu Sans) into a picture the size of the screen and writes it as a PNG. It is how a headless
// run shows what a player would see of the menus and panels; the world behind them is not drawn.
#pragma once

#include <string>

namespace tg {

class Engine;

// False, with the reason in `error`, when the picture cannot be drawn or written.
bool writeUiSnapshot(Engine& engine, const std::string& file, std::string& error);

}  // namespace tg
