/*
 * Reads the generators' command line, and either writes a made file or compares it with the one on
 * disk. The caller hands the parsed check flag on to writeOrCheck, which picks one path or the
 * other. Failures go to standard error and into the return value.
 */
#include "GeneratedFile.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "engine/data/BuildList.h"

namespace tools {

std::optional<GeneratorOptions> readGeneratorOptions(int argc, char** argv, const std::string& program) {
    GeneratorOptions opt;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--check") {
            opt.check = true;
        } else if (opt.content.empty() && a.rfind("--", 0) != 0) {
            opt.content = a;
        } else {
            std::cerr << "usage: " << program << " [--check] [CONTENT_DIR]\n";
            return std::nullopt;
        }
    }
    if (opt.content.empty()) opt.content = tg::defaultContentDir();
    return opt;
}

bool writeOrCheck(const std::string& path, const std::string& bytes, bool check, const std::string& source,
                  const std::string& program) {
    if (check) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream on;
        // A file that cannot be opened leaves this empty, so it differs from any bytes that are
        // not.
        on << in.rdbuf();
        if (on.str() == bytes) return true;
        std::cerr << path << " differs from what " << source << " makes: run " << program << "\n";
        return false;
    }
    std::error_code ec;
    // The error code is not read: without the folder the write below fails and reports it.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    std::ofstream f(path, std::ios::binary);
    f << bytes;
    if (!f) {
        std::cerr << program << ": " << path << ": cannot write\n";
        return false;
    }
    std::cout << "wrote " << path << "\n";
    return true;
}

}  // namespace tools
