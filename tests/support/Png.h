// A PNG read back for pixel checks: the pictures `snapshot` and the window write.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace tgtest {

struct Png {
    using Pixel = std::array<int, 3>;
    int w = 0, h = 0;
    std::vector<unsigned char> rgb;  // three bytes a pixel, rows top down

    explicit Png(const std::string& file);
    bool ok() const { return !rgb.empty(); }
    Pixel at(int x, int y) const;
};

}  // namespace tgtest
