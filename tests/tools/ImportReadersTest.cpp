// The art importer's readers and model operations, on small sources made here: SGI pictures, MD3
// bodies and their animation tables, OBJ files; damaged sources refused with the file named.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "GlbWriter.h"
#include "Process.h"
#include "Readers.h"
#include "support/GlbCheck.h"
#include "support/TempDir.h"

using namespace art;

namespace {

// SGI files are big-endian, so the high byte goes first. It writes in place: the string must
// already reach past at + 1.
void be16(std::string& b, std::size_t at, unsigned v) {
    b[at] = static_cast<char>(v >> 8);
    b[at + 1] = static_cast<char>(v & 255);
}
// High half first: 520 is written as the bytes 0, 0, 2, 8.
void be32(std::string& b, std::size_t at, std::uint32_t v) {
    be16(b, at, v >> 16);
    be16(b, at + 2, v & 0xffff);
}

// An SGI header for a w x h picture of `channels` planes.
std::string sgiHeader(int storage, int w, int h, int channels) {
    // The header is a fixed 512 bytes, and the fields not set below stay 0.
    std::string b(512, '\0');
    be16(b, 0, 474);
    b[2] = static_cast<char>(storage);
    // Storage 0 means verbatim rows and 1 means run-length rows; the next byte says one byte per
    // sample.
    b[3] = 1;
    // The dimension count: 2 for a single plane, 3 when there are several.
    be16(b, 4, channels == 1 ? 2 : 3);
    be16(b, 6, w);
    be16(b, 8, h);
    be16(b, 10, channels);
    return b;
}

// Widened to int so that a failed comparison prints numbers rather than characters. There is no
// bounds check; x and y must lie inside the picture.
std::array<int, 4> px(const Image& img, int x, int y) {
    const std::uint8_t* p = &img.rgba[(static_cast<std::size_t>(y) * img.width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

// Gives the message of an ImportError, or "" if nothing was thrown, so a search for a file name in
// the result fails in that case too. Any other exception type passes through and fails the test.
template <typename F>
std::string thrown(F&& f) {
    try {
        f();
    } catch (const ImportError& e) {
        return e.what();
    }
    return "";
}

}  // namespace

TEST(ImportSgi, RunLengthRowsAreReadBottomUpIntoTopDownPixels) {
    // 2 x 2 RGB; each row of each plane a run: a repeat of 2, then the end.
    std::string b = sgiHeader(1, 2, 2, 3);
    // Two rows for each of three planes.
    const int rows = 6;
    // Two tables of 4-byte entries follow the header, row offsets and then row lengths, so the row
    // data starts at 512 + 48 = 560.
    b.resize(512 + rows * 8);
    std::string data;
    const unsigned char value[3][2] = {{10, 20}, {30, 40}, {50, 60}};  // [plane][row from the bottom]
    for (int r = 0; r < rows; ++r) {
        // Nothing is appended to b inside the loop, so its size stays 560 and row r starts at 560
        // + 3r: row 1 at 563.
        be32(b, 512 + r * 4, static_cast<std::uint32_t>(b.size() + data.size()));
        be32(b, 512 + rows * 4 + r * 4, 3);
        // All rows of one plane come before the next plane: r = 3 is plane 1, row 1, value 40. A
        // count byte with its high bit clear repeats the value after it, and a 0 ends the row.
        data += std::string{static_cast<char>(2), static_cast<char>(value[r / 2][r % 2]), '\0'};
    }
    b += data;
    Image img = decodeSgi(b, "two.rgb");
    ASSERT_EQ(img.width, 2);
    ASSERT_EQ(img.height, 2);
    EXPECT_EQ(px(img, 0, 1), (std::array<int, 4>{10, 30, 50, 255}));  // the file's first row is the bottom one
    // The file has no alpha plane, so the reader must fill in 255.
    EXPECT_EQ(px(img, 1, 0), (std::array<int, 4>{20, 40, 60, 255}));
}

TEST(ImportSgi, VerbatimGreyAndLiteralRuns) {
    std::string b = sgiHeader(0, 3, 1, 1);
    b += std::string{'\x05', '\x06', '\x07'};
    Image grey = decodeSgi(b, "grey.bw");
    // A single plane is spread over red, green and blue.
    EXPECT_EQ(px(grey, 2, 0), (std::array<int, 4>{7, 7, 7, 255}));

    std::string r = sgiHeader(1, 3, 1, 1);
    // One row of one plane needs one offset and one length, so the data starts at 512 + 4 + 4 =
    // 520.
    r.resize(520);
    be32(r, 512, 520);
    // Five bytes: the count, three values and the end mark.
    be32(r, 516, 5);
    // In 0x83 the high bit marks a literal run and the low seven bits give its length, 3.
    r += std::string{static_cast<char>(0x83), '\x01', '\x02', '\x03', '\0'};  // a literal run of three
    Image lit = decodeSgi(r, "lit.rgb");
    EXPECT_EQ(px(lit, 0, 0)[0], 1);
    EXPECT_EQ(px(lit, 2, 0)[0], 3);
}

TEST(ImportSgi, DamagedPicturesAreRefusedWithTheirName) {
    // The base for the damaged copies: 523 bytes, whose only row starts at 520. Its length entry
    // stays 0, and the last check still expects it to decode.
    std::string good = sgiHeader(1, 2, 1, 1);
    good.resize(520);
    be32(good, 512, 520);
    good += std::string{'\x02', '\x09', '\0'};
    std::string overflow = good;
    overflow[520] = '\x05';  // a run of five in a row of two
    std::string pastEnd = good;
    // An offset far beyond the 523 bytes there are.
    be32(pastEnd, 512, 9000);
    std::string wrongMagic = good;
    wrongMagic[0] = 'x';
    // 60000 x 60000 x 3 is 10.8 billion bytes, more than 32 bits can count, claimed by a file that
    // is only a header.
    std::string huge = sgiHeader(0, 60000, 60000, 3);
    // The last two cases lack data: one is cut inside the 512-byte header, the other promises 4 x
    // 4 x 3 = 48 bytes of pixels and has none.
    for (const auto& [name, bytes] : std::vector<std::pair<std::string, std::string>>{
             {"overflow.rgb", overflow}, {"past.rgb", pastEnd}, {"magic.rgb", wrongMagic},
             {"short.rgb", good.substr(0, 300)}, {"huge.rgb", huge}, {"verbatim.rgb", sgiHeader(0, 4, 4, 3)}}) {
        SCOPED_TRACE(name);
        EXPECT_NE(thrown([&] { decodeSgi(bytes, name); }).find(name), std::string::npos);
    }
    // Shows that the refusals above come from the damage and not from the base picture.
    EXPECT_NO_THROW(decodeSgi(good, "good.rgb"));
}

namespace {

// A tiny MD3: one surface with one triangle, two frames, one tag.
std::string tinyMd3() {
    const int frames = 2, tags = 1, verts = 3, tris = 1;
    // Grows the string with zeros as needed, so fields that are never written read as 0. The bytes
    // are copied in the machine's own order, which matches MD3's little-endian layout on a
    // little-endian machine.
    auto put = [](std::string& b, std::size_t at, const void* v, std::size_t n) {
        if (b.size() < at + n) b.resize(at + n);
        std::memcpy(&b[at], v, n);
    };
    auto i32 = [&](std::string& b, std::size_t at, std::int32_t v) { put(b, at, &v, 4); };
    auto f32 = [&](std::string& b, std::size_t at, float v) { put(b, at, &v, 4); };
    std::string b(108, '\0');
    put(b, 0, "IDP3", 4);
    i32(b, 4, 15);
    i32(b, 76, frames);
    i32(b, 80, tags);
    i32(b, 84, 1);
    // With 56 bytes a frame and 112 a tag, the frames start at 108, the tags at 220 and the
    // surface at 444.
    const std::size_t ofsFrames = 108, ofsTags = ofsFrames + frames * 56, ofsSurf = ofsTags + frames * tags * 112;
    i32(b, 92, static_cast<std::int32_t>(ofsFrames));
    i32(b, 96, static_cast<std::int32_t>(ofsTags));
    i32(b, 100, static_cast<std::int32_t>(ofsSurf));
    b.resize(ofsSurf);
    for (int f = 0; f < frames; ++f) {
        // Tags are stored frame by frame; with one tag a frame, the step is a single record.
        const std::size_t at = ofsTags + f * 112;
        put(b, at, "tag_torso", 9);
        // A 64-byte name comes before the origin, so z sits at 64 + 8; it is 10 in frame 0 and 20
        // in frame 1.
        f32(b, at + 64 + 8, 10.0f * (f + 1));  // origin z
        // The nine axis floats start at 76, and the diagonal of a 3 x 3 matrix is every fourth
        // float, 16 bytes apart.
        f32(b, at + 76, 1), f32(b, at + 92, 1), f32(b, at + 108, 1);  // identity axes
    }
    std::string s(108, '\0');
    put(s, 0, "IDP3", 4);
    put(s, 4, "body", 4);
    i32(s, 72, frames);
    i32(s, 80, verts);
    i32(s, 84, tris);
    // These offsets count from the surface's own start: triangles at 108, texture coordinates at
    // 120, positions at 144, end at 192.
    const std::int32_t ofsTris = 108, ofsSt = ofsTris + 12, ofsXyz = ofsSt + verts * 8, end = ofsXyz + frames * verts * 8;
    i32(s, 88, ofsTris);
    i32(s, 96, ofsSt);
    i32(s, 100, ofsXyz);
    i32(s, 104, end);
    for (int k = 0; k < 3; ++k) i32(s, ofsTris + k * 4, k);
    for (int v = 0; v < verts; ++v) f32(s, ofsSt + v * 8, 0.5f * v);
    for (int f = 0; f < frames; ++f)
        for (int v = 0; v < verts; ++v) {
            // Vertex v lies at x = v and frame f at z = 2f once the reader divides by 64.
            std::int16_t xyz[4] = {static_cast<std::int16_t>(64 * v), 0, static_cast<std::int16_t>(128 * f), 0};
            // Each angle is one byte with 256 steps to a full turn, so 64 is a quarter.
            if (v == 1) xyz[3] = static_cast<std::int16_t>((64 << 8) | 64);  // latitude and longitude a quarter turn
            put(s, ofsXyz + (f * verts + v) * 8, xyz, 8);
        }
    return b + s;
}

}  // namespace

TEST(ImportMd3, FramesTagsAndPackedNormalsAreDecoded) {
    Md3 m = parseMd3(tinyMd3(), "tiny.md3");
    ASSERT_EQ(m.frames, 2);
    ASSERT_EQ(m.surfaces.size(), 1u);
    const Md3Surface& s = m.surfaces[0];
    EXPECT_EQ(s.name, "body");
    EXPECT_EQ(s.indices, (std::vector<std::uint32_t>{0, 1, 2}));
    EXPECT_FLOAT_EQ(s.uvs[2].x, 1.0f);
    // Positions are stored in 64ths of a unit.
    EXPECT_FLOAT_EQ(s.positions[0][2].x, 2.0f);
    EXPECT_FLOAT_EQ(s.positions[1][0].z, 2.0f);
    // A packed normal of zero points up; a quarter turn of both angles points along +y.
    EXPECT_NEAR(s.normals[0][0].z, 1.0f, 1e-5f);
    EXPECT_NEAR(s.normals[0][1].y, 1.0f, 1e-3f);
    ASSERT_NE(m.tag(1, "tag_torso"), nullptr);
    EXPECT_FLOAT_EQ(m.tag(1, "tag_torso")->origin.z, 20.0f);
    EXPECT_EQ(m.tag(0, "tag_head"), nullptr);
    // A frame beyond the two there are must give null, not a read past the tags.
    EXPECT_EQ(m.tag(5, "tag_torso"), nullptr);
}

TEST(ImportMd3, EveryTruncationIsRefusedWithTheFileNamed) {
    const std::string whole = tinyMd3();
    // Tries each length from 0 to one byte short of the whole, so cuts fall in every header, table
    // and array.
    for (std::size_t n = 0; n < whole.size(); ++n) {
        const std::string msg = thrown([&] { parseMd3(whole.substr(0, n), "cut.md3"); });
        ASSERT_NE(msg.find("cut.md3"), std::string::npos) << "cut at " << n;
    }
    std::string badIndex = whole;
    // Works back from the end: the surface is 108 header + 12 triangle + 24 texture + 48 position
    // bytes, which puts it at 444.
    const std::size_t surf = whole.size() - (108 + 12 + 24 + 48);
    std::int32_t nine = 9;
    // Overwrites the triangle's second index with 9, where only vertices 0 to 2 exist.
    std::memcpy(&badIndex[surf + 108 + 4], &nine, 4);
    EXPECT_NE(thrown([&] { parseMd3(badIndex, "index.md3"); }).find("missing vertex"), std::string::npos);
}

TEST(ImportMd3, AnimationTableCountsLegFramesInTheLowerBody) {
    tg::test::TempDir dir;
    std::ofstream cfg(dir.file("animation.cfg"));
    cfg << "sex m\nheadoffset 0 0 0\n";
    // 25 sequences; the legs' first (LEGS_WALKCR, the 14th) is listed after 60 torso-only frames.
    const int first[25] = {0, 29, 30, 45, 46, 61, 62, 92, 98, 104, 109, 113, 114, 122, 130, 140, 150, 160, 170, 178, 186, 192, 200, 210, 220};
    // The columns are first frame, frame count, looping frames and frames per second. Row 22 alone
    // has 10 frames, and row 0 alone has a rate of 0.
    for (int i = 0; i < 25; ++i) cfg << first[i] << "\t" << (i == 22 ? 10 : 5) << "\t0\t" << (i == 0 ? 0 : 15) << "\t// x\n";
    // Closing flushes the table to disk before it is read back.
    cfg.close();
    auto seq = readAnimationCfg(dir.file("animation.cfg"));
    // Torso sequences keep the frame the table gives; only the legs are shifted.
    EXPECT_EQ(seq["TORSO_GESTURE"].first, 62);
    EXPECT_EQ(seq["LEGS_WALKCR"].first, 62);            // 122 - (122 - 62)
    EXPECT_EQ(seq["LEGS_IDLE"].first, 200 - 60);
    EXPECT_EQ(seq["LEGS_IDLE"].count, 10);
    EXPECT_EQ(seq["BOTH_DEATH1"].fps, 10.0f);           // a rate of 0 falls back rather than divide by it
    // One row where the table needs 25. The unnamed stream closes at the end of the statement, so
    // the file is complete before the read.
    std::ofstream(dir.file("short.cfg")) << "0 1 0 10\n";
    EXPECT_NE(thrown([&] { readAnimationCfg(dir.file("short.cfg")); }).find("short.cfg"), std::string::npos);
}

TEST(ImportObj, PolygonsFanAndIndicesOfEveryFormResolve) {
    tg::test::TempDir dir;
    std::ofstream(dir.file("paint.mtl")) << "newmtl only\nKd 0.5 0.25 1\n";
    // The first face mixes the forms v/vt/vn, v//vn and plain v, and its four corners fan into two
    // triangles. The second counts back from the latest vertex: -4, -2 and -1 are vertices 1, 3
    // and 4. That makes three triangles.
    std::ofstream(dir.file("quad.obj")) << "mtllib paint.mtl\n"
                                           "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n"
                                           "vt 0 0\nvt 1 1\nvn 0 0 1\n"
                                           "usemtl misnamed\n"
                                           "f 1/1/1 2/2/1 3//1 4\n"
                                           "f -4 -2 -1\n";
    Model m = readObj(dir.file("quad.obj"));
    ASSERT_EQ(m.primitives.size(), 1u);
    EXPECT_EQ(m.triangleCount(), 3u);
    // The one material of the library stands in for a name it lacks.
    EXPECT_FLOAT_EQ(m.materials[0].color[2], 1.0f);
    // v runs down in glTF.
    EXPECT_FLOAT_EQ(m.primitives[0].vertices[1].uv.y, 0.0f);
    // The face names vertices 2 and 3 when only one has been given; the error must point to the
    // face's line.
    std::ofstream(dir.file("bad.obj")) << "v 0 0 0\nf 1 2 3\n";
    EXPECT_NE(thrown([&] { readObj(dir.file("bad.obj")); }).find("line 2"), std::string::npos);
}

namespace {

// One triangle wound counter-clockwise seen from +z, so the cross product of its edges agrees with
// its vertex normals. The winding test relies on that.
Model triangleModel() {
    Model m;
    m.materials.push_back(Material{"grey", {}, {0.5f, 0.5f, 0.5f, 1.0f}});
    Primitive p;
    p.vertices = {{{0, 0, 0}, {0, 0, 1}, {0, 0}}, {{1, 0, 0}, {0, 0, 1}, {1, 0}}, {{0, 1, 0}, {0, 0, 1}, {0, 1}}};
    p.indices = {0, 1, 2};
    m.primitives.push_back(p);
    return m;
}

}  // namespace

TEST(ImportProcess, InsideOutMeshesAreTurnedAndMirrorsKeepTheirFronts) {
    Model m = triangleModel();
    std::swap(m.primitives[0].indices[1], m.primitives[0].indices[2]);  // now facing against its normals
    faceOutwards(m);
    EXPECT_EQ(m.primitives[0].indices, (std::vector<std::uint32_t>{0, 1, 2}));
    // A mirror reverses the winding: kept in the old order, the corners would now face -z while
    // the normals still point to +z.
    transform(m, glm::mat3(glm::vec3(-1, 0, 0), glm::vec3(0, 1, 0), glm::vec3(0, 0, 1)));  // a mirror in x
    faceOutwards(m);
    const auto& v = m.primitives[0].vertices;
    const auto& i = m.primitives[0].indices;
    // Compares the geometric face with the normal instead of expecting one index order, since any
    // rotation of the three corners is equally right.
    glm::vec3 face = glm::cross(v[i[1]].position - v[i[0]].position, v[i[2]].position - v[i[0]].position);
    EXPECT_GT(glm::dot(face, v[0].normal), 0.0f);
}

TEST(ImportProcess, RepaintChangesThePaintAndKeepsTheGlass) {
    Image img;
    img.width = 3;
    img.height = 1;
    img.rgba = {220, 30, 30, 255,   20, 20, 25, 255,   240, 240, 240, 255};  // red paint, dark glass, white decal
    repaint(img, {0.2f, 0.3f, 0.5f});
    EXPECT_LT(img.rgba[0], img.rgba[2]);                                 // the red is now blue
    // The dark pixel must come through unchanged to the last bit.
    EXPECT_EQ((std::array<int, 3>{img.rgba[4], img.rgba[5], img.rgba[6]}), (std::array<int, 3>{20, 20, 25}));
    // White starts with equal channels, so red falling below blue can only come from the tint.
    EXPECT_LT(img.rgba[8], img.rgba[10]);                                // the decal takes the paint too
}

TEST(ImportGlb, AnimatedModelsWriteMatchingTargetsKeysAndLevels) {
    Model m = triangleModel();
    // Two poses, at rest and lifted by 1, become the two morph targets counted below.
    for (float lift : {0.0f, 1.0f}) {
        Pose pose;
        for (const Vertex& v : m.primitives[0].vertices) pose.positions.push_back(v.position + glm::vec3(0, lift, 0)), pose.normals.push_back(v.normal);
        m.primitives[0].poses.push_back(pose);
    }
    Clip clip;
    clip.name = "Bob";
    clip.times = {0.0f, 0.5f, 1.0f};
    // Three keys times two targets make six weights, stored key by key: (1, 0), (0, 1), (1, 0), so
    // the model rises and comes back.
    clip.channels.push_back({0, Channel::Path::Weights, {1, 0, 0, 1, 1, 0}});
    m.clips.push_back(clip);
    m.markers.push_back({"hand_r", {0.2f, 1.0f, 0}});
    const std::string bytes = writeGlb(m, {"thing", true});
    std::string error;
    auto glb = tgtest::readGlb(bytes, error);
    ASSERT_TRUE(glb) << error;
    // Comparing with an empty list, rather than asking whether it is empty, prints the problems
    // when the check fails.
    EXPECT_EQ(tgtest::glbProblems(*glb), std::vector<std::string>{});
    const auto& prim = glb->json.find("meshes")->asArray()[0].find("primitives")->asArray()[0];
    EXPECT_EQ(prim.find("targets")->asArray().size(), 2u);
    EXPECT_EQ(glb->json.find("animations")->asArray()[0].find("name")->asString(), "Bob");
    EXPECT_EQ(glb->json.find("nodes")->asArray()[1].find("name")->asString(), "hand_r");

    // The checker itself notices a fault: a weights track one value short.
    Model broken = m;
    // Leaves five weights where three keys and two targets need six.
    broken.clips[0].channels[0].values.pop_back();
    auto bad = tgtest::readGlb(writeGlb(broken, {"thing", true}), error);
    ASSERT_TRUE(bad);
    EXPECT_FALSE(tgtest::glbProblems(*bad).empty());
    // With the last four bytes gone, the file must be refused outright rather than returned for
    // checking.
    EXPECT_FALSE(tgtest::readGlb(bytes.substr(0, bytes.size() - 4), error));
}
