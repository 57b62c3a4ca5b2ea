#include "engine/render/RenderSettings.h"

namespace tg {
std::string RenderSettings::skybox;
}
