// Writes a Model as a glTF 2.0 binary (.glb): one buffer, pictures embedded (JPEG, or PNG where cut out), morph targets for
// the key poses of vertex-animated models (each clip a "weights" animation stepping one pose to the
// next) and, for models of parts, the parts' placements over each clip.
#pragma once

#include <string>

#include "ModelData.h"

namespace art {

struct GlbOptions {
    std::string name;          // the root node's name
    bool poseNormals = true;   // morph targets carry normal deltas as well as positions
};

std::string writeGlb(const Model& model, const GlbOptions& options);

}  // namespace art
