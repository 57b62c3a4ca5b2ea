// What the content generators share: their command line ([--check] [CONTENT_DIR]) and writing a
// generated file, or with --check comparing the committed one with what would be written.
#pragma once

#include <optional>
#include <string>

namespace tools {

struct GeneratorOptions {
    bool check = false;
    std::string content;  // the content folder; the build tree's own when none is given
};

// Empty, with the usage printed for `program`, when the arguments are not understood.
std::optional<GeneratorOptions> readGeneratorOptions(int argc, char** argv, const std::string& program);

// Writes `bytes` to `path` (making its folder), or with `check` compares them with the file there.
// False, with a message naming the file, when the file differs (`source` is what the file is made
// from, and `program` what to run) or cannot be written.
bool writeOrCheck(const std::string& path, const std::string& bytes, bool check, const std::string& source,
                  const std::string& program);

}  // namespace tools
