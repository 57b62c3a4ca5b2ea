// Readers of the source formats the art comes in: Wavefront OBJ (with its MTL), AC3D (.ac), Quake 3
// MD3 with its skins and animation.cfg, and pictures (PNG, JPEG, TGA through stb_image; SGI .rgb
// decoded here). Each throws ImportError naming the file when it cannot read it.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "ModelData.h"

namespace art {

std::string readFileBytes(const std::string& path);

// PNG, JPEG, TGA or SGI (.rgb/.rgba/.sgi, verbatim or run-length), as RGBA.
Image loadImage(const std::string& path);
Image decodeSgi(const std::string& bytes, const std::string& name);
// Box-filters the picture down until neither side exceeds maxSide (sides stay powers of two where they were).
Image downscale(const Image& img, int maxSide);

// OBJ: positions, uvs, normals (made when missing), polygons fanned into triangles, one primitive per
// group and material. Pictures come from `skins` (group name, or "*" for all, to a picture path) where
// given, else from the MTL file it names.
Model readObj(const std::string& path, const std::map<std::string, std::string>& skins = {});
// The "objskin GROUP PICTURE" lines of a Red Eclipse obj.cfg, pictures made absolute.
std::map<std::string, std::string> readObjCfgSkins(const std::string& cfgPath);

// AC3D: the object tree with its loc/rot, textures with texrep/texoff, polygons fanned, flat normals
// unless a surface is marked smooth.
Model readAc3d(const std::string& path);

// One MD3 file: per frame every surface's positions and normals, and the tags.
struct Md3Tag {
    glm::vec3 origin{0};
    glm::mat3 axes{1};  // columns: the tag's x, y, z axes in the model's space
};
struct Md3Surface {
    std::string name;
    std::vector<std::uint32_t> indices;
    std::vector<glm::vec2> uvs;
    std::vector<std::vector<glm::vec3>> positions, normals;  // [frame][vertex]
};
struct Md3 {
    int frames = 0;
    std::vector<std::string> tagNames;
    std::vector<std::vector<Md3Tag>> tags;  // [frame][tag]
    std::vector<Md3Surface> surfaces;
    const Md3Tag* tag(int frame, const std::string& name) const;
};
Md3 readMd3(const std::string& path);
Md3 parseMd3(const std::string& bytes, const std::string& name);

// A .skin file: surface name to picture path (inside the game's data tree).
std::map<std::string, std::string> readSkin(const std::string& path);

// animation.cfg: first frame, count, looping count and rate of each of the standard sequences, by
// their usual names (BOTH_DEATH1 ... LEGS_TURN), with the legs' frame numbers already made to count
// in the lower body's own frames.
struct Md3Sequence {
    int first = 0, count = 1, looping = 0;
    float fps = 10.0f;
};
std::map<std::string, Md3Sequence> readAnimationCfg(const std::string& path);

}  // namespace art
