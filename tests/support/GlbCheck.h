// Reads a .glb's two chunks and names what is wrong with its structure: accessors that reach past
// their buffer views, views past the buffer, indices past the vertices, morph targets that differ in
// count or length, animations whose keys and values do not pair up, pictures that do not decode.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/data/Value.h"

namespace tgtest {

struct Glb {
    tg::Value json;
    std::string bin;
};

// Empty, with `error` set, when the file is not a glTF 2.0 binary at all.
std::optional<Glb> readGlb(const std::string& bytes, std::string& error);
std::vector<std::string> glbProblems(const Glb& glb);

}  // namespace tgtest
