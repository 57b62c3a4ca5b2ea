/*
 * Loads a picture with stb_image, forced to three channels whatever the file holds, and answers
 * pixel lookups.
 */
#include "support/Png.h"

#include <stb_image.h>

namespace tgtest {

Png::Png(const std::string& file) {
    int n = 0;
    unsigned char* px = stbi_load(file.c_str(), &w, &h, &n, 3);
    if (!px) return;
    rgb.assign(px, px + static_cast<std::size_t>(w * h * 3));
    stbi_image_free(px);
}

Png::Pixel Png::at(int x, int y) const {
    // Stored bytes are 0 to 255, so -1 can't be mistaken for a colour.
    if (x < 0 || y < 0 || x >= w || y >= h) return {-1, -1, -1};
    const unsigned char* p = &rgb[static_cast<std::size_t>((y * w + x) * 3)];
    return {p[0], p[1], p[2]};
}

}  // namespace tgtest
