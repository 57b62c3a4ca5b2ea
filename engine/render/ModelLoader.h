// Reading glTF 2.0 binary files (.glb) into Models, with tinygltf. A file that is corrupt,
// truncated or refers to what it does not hold is refused with the reason; nothing of it is
// kept. Only what the file itself holds is read: a buffer or image naming another file (or a
// web address) is refused, so that a model can never make the game read other files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/render/Model.h"

namespace tg {

// The model in `path`, named `name`; null, with the reason in `error`, when it cannot be read.
std::shared_ptr<Model> loadModelFile(const std::string& path, const std::string& name, std::string& error);
std::shared_ptr<Model> loadModelMemory(const std::uint8_t* data, std::size_t size, const std::string& name,
                                       std::string& error);

}  // namespace tg
