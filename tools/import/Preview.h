// A quick look at a converted model without the game: a small software rasteriser drawing the
// model's rest pose from the front-right (the model's front is +Z), lit from above, back faces culled
// so that a mesh turned inside out shows. Used by `townguard-import --preview`.
#pragma once

#include "ModelData.h"

namespace art {

Image preview(const Model& model, int width, int height);
// The box around the rest pose, through the nodes' placements.
void worldBounds(const Model& model, glm::vec3& lo, glm::vec3& hi);
void writePng(const Image& img, const std::string& path);

}  // namespace art
