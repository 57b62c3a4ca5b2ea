// Reading models: the committed fixtures (a textured box, a two-bone skinned bar, a morphing quad)
// come in whole; corrupt, truncated or over-reaching files are refused with the file named, and
// never crash, however they are cut; each file is read once however often it is asked for.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "engine/core/Log.h"
#include "engine/render/Model.h"
#include "engine/render/ModelLoader.h"
#include "engine/render/Models.h"

using namespace tg;

namespace {

// Root of the fixtures, set by the build. The direct loads below add "/models/" and ".glb"
// themselves, while the tests of Models pass this directory on and ask by bare name.
const std::string Fixtures = TOWNGUARD_TEST_FIXTURES;

// A file that can't be opened gives an empty vector rather than an error, so the caller checks the
// size before using the bytes.
std::vector<std::uint8_t> bytesOf(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Goes straight to the loader, past the Models cache: nothing is shared between calls. A null
// result means the file was refused, with the reason in `error`.
std::shared_ptr<Model> load(const std::string& name, std::string& error) {
    return loadModelFile(Fixtures + "/models/" + name + ".glb", name, error);
}

TEST(RenderModel, TheTexturedBoxComesWithItsTextureAndMaterial) {
    std::string error;
    auto m = load("textured_box", error);
    ASSERT_TRUE(m) << error;
    ASSERT_EQ(m->meshes.size(), 1u);
    const MeshPrimitive& p = m->meshes[0].primitives.at(0);
    // Six faces of four corners each: corners aren't shared between faces, as each face needs its
    // own normal. Two triangles a face make 6 x 2 x 3 = 36 indices.
    EXPECT_EQ(p.vertices.size(), 24u);
    EXPECT_EQ(p.indices.size(), 36u);
    EXPECT_NEAR(m->bounds.min.x, -0.5f, 1e-6f);
    EXPECT_NEAR(m->bounds.max.y, 0.5f, 1e-6f);
    ASSERT_EQ(p.material, 0);
    ASSERT_EQ(m->materials[0].texture, 0);
    const TextureImage& t = m->textures.at(0);
    EXPECT_EQ(t.width, 4);
    EXPECT_EQ(t.height, 4);
    EXPECT_TRUE(t.nearest);
    // Texels are four bytes each from the start of the array, so bytes 0 to 3 are the first texel
    // (opaque red) and 4 to 6 the colour of the second (white). As ints, they print as numbers
    // when the check fails.
    EXPECT_EQ((std::vector<int>{t.rgba[0], t.rgba[1], t.rgba[2], t.rgba[3]}), (std::vector<int>{255, 0, 0, 255}));
    EXPECT_EQ((std::vector<int>{t.rgba[4], t.rgba[5], t.rgba[6]}), (std::vector<int>{255, 255, 255}));
    // Every face's winding and normal agree: the box is closed and faces outwards.
    for (std::size_t i = 0; i < p.indices.size(); i += 3) {
        const MeshVertex &a = p.vertices[p.indices[i]], &b = p.vertices[p.indices[i + 1]], &c = p.vertices[p.indices[i + 2]];
        // The cross product points to the side from which a, b, c run counter-clockwise. A
        // positive dot product puts the stored normal on that side; a triangle with no area gives
        // 0 and fails too.
        EXPECT_GT(glm::dot(glm::cross(b.position - a.position, c.position - a.position), a.normal), 0.0f) << "triangle " << i / 3;
    }
}

TEST(RenderModel, TheSkinnedBarKeepsItsHierarchyJointsAndClips) {
    std::string error;
    auto m = load("two_bone", error);
    ASSERT_TRUE(m) << error;
    const int root = m->nodeIndex("root"), tip = m->nodeIndex("tip");
    // Both indices are checked before the casts below: a negative one would become a huge
    // std::size_t.
    ASSERT_GE(root, 0);
    ASSERT_GE(tip, 0);
    EXPECT_EQ(m->nodes[static_cast<std::size_t>(tip)].parent, root);
    // With this order a single forward pass can build each node's matrix from its parent's
    // finished one.
    EXPECT_LT(root, tip) << "parents come before their children";
    EXPECT_EQ(m->rest[static_cast<std::size_t>(tip)].translation, Vec3(0, 1, 0));
    ASSERT_EQ(m->skins.size(), 1u);
    EXPECT_EQ(m->skins[0].joints, (std::vector<int>{root, tip}));
    ASSERT_NE(m->clip("Rest"), nullptr);
    ASSERT_NE(m->clip("Bend"), nullptr);
    EXPECT_FLOAT_EQ(m->clip("Bend")->duration, 1.0f);
    EXPECT_TRUE(m->deforms());
    EXPECT_GE(m->bounds.max.y, 2.0f);

    // The bend turns the tip towards the engine's right (+X): the file is mirrored into our frame.
    Pose pose;
    pose.resize(m->nodes.size(), m->restMorph.size());
    pose.clear();
    m->clip("Bend")->sample(0.5f, true, 1.0f, pose);
    pose.finish(m->rest, m->restMorph);
    std::vector<glm::mat4> nodes;
    m->nodeMatrices(&pose, nodes);
    // The upper part of the bar is 1 m long and starts at the tip joint, at y = 1. A quarter turn
    // towards +X carries (0, 1, 0) in the joint's frame to (1, 1); unbent it would be at (0, 2).
    // The final 1 in the Vec4 lets the joint's translation count.
    const Vec3 end = Vec3(nodes[static_cast<std::size_t>(tip)] * Vec4(0, 1, 0, 1));
    EXPECT_NEAR(end.x, 1.0f, 1e-4f);
    EXPECT_NEAR(end.y, 1.0f, 1e-4f);
}

TEST(RenderModel, MorphWeightsFollowTheirKeys) {
    std::string error;
    auto m = load("morph_quad", error);
    ASSERT_TRUE(m) << error;
    // Stops the test here otherwise, as the checks below read weights 0 and 1 by index.
    ASSERT_EQ(m->morphCount, 2);
    const AnimationClip* wave = m->clip("Wave");
    ASSERT_NE(wave, nullptr);
    struct Case {
        float time;
        float w0, w1;
    };
    // Whole seconds land on (0, 0), (1, 0) and (0, 1); the half seconds must be the straight mean
    // of their neighbours, so 1.5 s lies between (1, 0) and (0, 1) and gives (0.5, 0.5).
    for (const Case& c : {Case{0.0f, 0, 0}, Case{0.5f, 0.5f, 0}, Case{1.0f, 1, 0}, Case{1.5f, 0.5f, 0.5f}, Case{2.0f, 0, 1}}) {
        Pose pose;
        // A fresh pose for each time, so no weight sampled for the previous case is mixed in.
        pose.resize(m->nodes.size(), 2);
        wave->sample(c.time, false, 1.0f, pose);
        pose.finish(m->rest, m->restMorph);
        EXPECT_NEAR(pose.morph()[0], c.w0, 1e-5f) << c.time;
        EXPECT_NEAR(pose.morph()[1], c.w1, 1e-5f) << c.time;
    }
    // Half a clip cross-faded with nothing is half-way back to the rest weights.
    Pose half;
    half.resize(m->nodes.size(), 2);
    // At 1 s the clip's first weight is 1. Sampled at half strength, finish() makes up the other
    // half from the rest weight of 0: 0.5 x 1 + 0.5 x 0 = 0.5.
    wave->sample(1.0f, false, 0.5f, half);
    half.finish(m->rest, m->restMorph);
    EXPECT_NEAR(half.morph()[0], 0.5f, 1e-5f);
}

TEST(RenderModel, FaultyFilesAreRefusedWithTheFileNamed) {
    struct Case {
        const char* file;
        // Part of the expected message, so rewording the loader's errors means changing this table
        // as well.
        const char* fault;
    };
    const Case cases[] = {
        {"truncated", "truncated"},
        {"not_gltf", "no \"glTF\" header"},
        {"bad_index", "past the last vertex"},
        {"bad_accessor", "runs past the end of its buffer view"},
        {"outside_buffer", "outside"},
        {"no_such_model", "cannot be opened"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::string error;
        EXPECT_FALSE(load(c.file, error));
        // The file's name must be followed by a colon and the reason, also for a file that doesn't
        // exist.
        EXPECT_NE(error.find(std::string(c.file) + ".glb: "), std::string::npos) << error;
        EXPECT_NE(error.find(c.fault), std::string::npos) << error;
    }
}

TEST(RenderModel, NoCutOrDamagedFileCrashesTheLoader) {
    for (const char* name : {"two_bone", "textured_box", "morph_quad"}) {
        SCOPED_TRACE(name);
        const std::vector<std::uint8_t> good = bytesOf(Fixtures + "/models/" + name + ".glb");
        ASSERT_GT(good.size(), 100u);
        // Each cut is shorter than the whole file, so none may load. The first passes a valid
        // pointer with a length of 0.
        for (std::size_t cut = 0; cut < good.size(); cut += 7) {
            std::string error;
            EXPECT_FALSE(loadModelMemory(good.data(), cut, name, error)) << "cut at " << cut;
        }
        // Bytes overwritten here and there: each file either loads or is refused, with a reason.
        std::uint32_t seed = 12345;
        // The seed is fixed for each file and runs on from trial to trial: each run of the test
        // does the same damage, and a failure can be repeated. Each trial starts again from the
        // good bytes, so damage doesn't pile up.
        for (int trial = 0; trial < 300; ++trial) {
            std::vector<std::uint8_t> bad = good;
            for (int k = 0; k < 4; ++k) {
                seed = seed * 1664525u + 1013904223u;
                // Offsets run from 20 to the last byte. The first 20 bytes, the GLB header and the
                // first chunk's header, stay whole, so the damage reaches the parsing behind them
                // instead of being refused at the door. The size check above keeps the divisor
                // above zero.
                bad[20 + seed % (bad.size() - 20)] = static_cast<std::uint8_t>(seed >> 24);
            }
            std::string error;
            if (!loadModelMemory(bad.data(), bad.size(), name, error)) {
                EXPECT_FALSE(error.empty());
            }
        }
    }
}

TEST(RenderModel, TheCacheReadsEachFileOnceAndLogsAFaultOnce) {
    // The content directory, the cache and the console switch are shared by the whole process, so
    // they are put back at the end for the tests that follow.
    const std::string before = Models::contentDir();
    Models::setContentDir(Fixtures);
    // Also sets the count of files read back to zero, which the exact counts below rely on.
    Models::clear();
    Log::setConsole(false);
    {
        LogCapture log;
        const ModelSet& a = Models::get("textured_box");
        const ModelSet& b = Models::get("textured_box");
        // Compares pointers: both calls must share one model, not hold equal copies. Two nulls
        // would pass as well, hence the next check.
        EXPECT_EQ(a.model, b.model);
        ASSERT_TRUE(a.model);
        EXPECT_EQ(Models::filesRead(), 1);
        EXPECT_TRUE(Models::get("cube").model) << "built-in shapes need no file";
        // A failed read is remembered like a good one: three requests, one read and one logged
        // error.
        for (int i = 0; i < 3; ++i) EXPECT_FALSE(Models::get("truncated").model);
        EXPECT_EQ(log.messages(LogLevel::Error).size(), 1u);
        EXPECT_TRUE(log.containsSubstring(LogLevel::Error, "render: mesh \"truncated\": "));
        // Names that lead out of the models directory are turned down on the name alone, before a
        // file is opened.
        for (const char* name : {"../models/two_bone", "/etc/passwd"}) {
            EXPECT_FALSE(Models::get(name).model) << name;
            EXPECT_TRUE(log.containsSubstring(LogLevel::Error, std::string("render: mesh \"") + name + "\" must"));
        }
        // The textured box and the truncated file, which counts although it was refused. The cube
        // and the two bad names add nothing.
        EXPECT_EQ(Models::filesRead(), 2);
    }
    Models::clear();
    Models::setContentDir(before);
    Log::setConsole(true);
}

// Reading ahead on worker threads gives each model exactly what a plain first use would: the
// same data, each file read once, faults logged at the first use and only then.
TEST(RenderModel, ModelsReadAheadAreReadOnceAndTheirFaultsLoggedAtFirstUse) {
    const std::string before = Models::contentDir();
    Models::setContentDir(Fixtures);
    Models::clear();
    Log::setConsole(false);
    std::string error;
    // A direct load to compare with. It bypasses the cache, so the count of files read is still 0
    // below.
    const auto plain = loadModelFile(Fixtures + "/models/two_bone.glb", "two_bone", error);
    ASSERT_TRUE(plain) << error;
    {
        LogCapture log;
        Models::prefetch("two_bone");  // reading ahead is off: nothing is read
        EXPECT_EQ(Models::filesRead(), 0);

        Models::setPrefetching(true);
        // Seven requests but three files to read: the box is named twice, the cube is built in,
        // and the others are refused by name.
        for (const char* name : {"textured_box", "two_bone", "truncated", "textured_box", "cube", "../two_bone", ""})
            Models::prefetch(name);
        // Waits for the workers by polling, for a second or somewhat more at most, and goes on as
        // soon as the third file is counted.
        for (int i = 0; i < 500 && Models::filesRead() < 3; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        EXPECT_EQ(Models::filesRead(), 3) << "each named file once; built-in shapes and refused names need none";
        // Has to be checked before the first get("truncated"), which is what logs the fault.
        EXPECT_TRUE(log.messages(LogLevel::Error).empty()) << "a fault was logged before the model was used";

        const ModelSet& bar = Models::get("two_bone");
        ASSERT_TRUE(bar.model);
        EXPECT_EQ(bar.model->nodes.size(), plain->nodes.size());
        EXPECT_EQ(bar.model->skins.size(), plain->skins.size());
        EXPECT_EQ(bar.model->meshes.at(0).primitives.at(0).vertices.size(), plain->meshes.at(0).primitives.at(0).vertices.size());
        for (int i = 0; i < 2; ++i) EXPECT_FALSE(Models::get("truncated").model);
        EXPECT_EQ(log.messages(LogLevel::Error).size(), 1u);
        EXPECT_TRUE(log.containsSubstring(LogLevel::Error, "render: mesh \"truncated\": "));
        EXPECT_TRUE(Models::get("textured_box").model);
        Models::prefetch("textured_box");  // in use already: not read again
        Models::prefetch("two_bone");
        EXPECT_EQ(Models::filesRead(), 3);
        // A name asked for ahead and at once read where it is used, whichever comes first.
        for (int i = 0; i < 20; ++i) {
            // No waiting in these rounds: get() may come before, during or after the worker's
            // read. The count must be 2 each time, so whichever side comes second takes the
            // other's result. Both models are in hand before the next clear().
            Models::clear();
            Models::setPrefetching(true);
            Models::prefetch("two_bone");
            Models::prefetch("textured_box");
            EXPECT_TRUE(Models::get("textured_box").model);
            EXPECT_TRUE(Models::get("two_bone").model);
            EXPECT_EQ(Models::filesRead(), 2);
        }
    }
    // Reading ahead was off when the test began, so it is switched off again before the cache is
    // emptied.
    Models::setPrefetching(false);
    Models::clear();
    Models::setContentDir(before);
    Log::setConsole(true);
}

}  // namespace

// Textures' smaller levels are made on the CPU: each texel the rounded mean of the 2x2 block it
// covers, the edge repeated where a side is odd or already 1.
TEST(RenderModel, EachSmallerTextureLevelIsTheMeanOfTheBlocksItCovers) {
    struct Case {
        const char* what;
        int width, height;
        // Rows one after another, four bytes a texel; `expected` is laid out the same way.
        std::vector<std::uint8_t> rgba;
        int outWidth, outHeight;
        std::vector<std::uint8_t> expected;
    };
    // In the first case the four channels add up to 7, 101, 510 and 510; a quarter of each is
    // 1.75, 25.25, 127.5 and 127.5, giving 2, 25, 128 and 128, so halves round up. In the column,
    // the single texel of each row counts twice: (0 + 0 + 2 + 2) / 4 = 1.
    const Case cases[] = {
        {"2x2 to 1x1, rounded", 2, 2, {0, 10, 255, 255, 1, 20, 255, 0, 2, 30, 0, 255, 4, 41, 0, 0}, 1, 1, {2, 25, 128, 128}},
        {"4x2 to 2x1", 4, 2,
         {0, 0, 0, 0, 4, 4, 4, 4, 100, 0, 0, 0, 100, 0, 0, 0,
          8, 8, 8, 8, 12, 12, 12, 12, 200, 0, 0, 0, 200, 0, 0, 0},
         2, 1, {6, 6, 6, 6, 150, 0, 0, 0}},
        {"a column of 4 to 2: the side of 1 stays 1", 1, 4, {0, 0, 0, 0, 2, 2, 2, 2, 10, 10, 10, 10, 30, 30, 30, 30}, 1, 2,
         {1, 1, 1, 1, 20, 20, 20, 20}},
        {"3x1 to 1x1: the odd texel left out", 3, 1, {0, 0, 0, 0, 100, 100, 100, 100, 255, 255, 255, 255}, 1, 1,
         {50, 50, 50, 50}},
        {"1x1 stays 1x1", 1, 1, {9, 8, 7, 6}, 1, 1, {9, 8, 7, 6}},
    };
    for (const Case& c : cases) {
        // Checks the table itself: halveImage gets a bare pointer and would read past the end of a
        // row of numbers that is too short.
        ASSERT_EQ(c.rgba.size(), static_cast<std::size_t>(c.width * c.height * 4)) << c.what;
        const std::vector<std::uint8_t> out = halveImage(c.rgba.data(), c.width, c.height);
        EXPECT_EQ(out.size(), static_cast<std::size_t>(c.outWidth * c.outHeight * 4)) << c.what;
        EXPECT_EQ(out, c.expected) << c.what;
    }
}
