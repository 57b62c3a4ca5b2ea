// The committed models: each a sound glTF binary that stands where the town places it, the people
// with the clips and the hand their animator and guns use, and every shipped art file credited.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "engine/render/Models.h"
#include "support/GlbCheck.h"

namespace fs = std::filesystem;
using tg::Value;

namespace {

const fs::path Content = TOWNGUARD_SOURCE_CONTENT;

// Binary mode keeps the bytes as they are. A file that can't be opened gives "", which later shows
// up as a failed read or a missing credit.
std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Directory order is unspecified, so the list is sorted to visit the models in the same order on
// each run.
std::vector<fs::path> models() {
    std::vector<fs::path> out;
    for (const auto& e : fs::recursive_directory_iterator(Content / "models"))
        if (e.path().extension() == ".glb") out.push_back(e.path());
    std::sort(out.begin(), out.end());
    return out;
}

// Forward slashes on every platform, which the "models/people/" prefix tests and the paths in the
// credits depend on.
std::string rel(const fs::path& p) { return fs::relative(p, Content).generic_string(); }

// The lowest point of the scene's meshes, through their nodes' translations and scales (the
// importer writes no rotations above a mesh but the tags').
double lowestPoint(const tgtest::Glb& g) {
    // The three arrays are used without a null check, so the file must have them.
    const auto& nodes = g.json.find("nodes")->asArray();
    const auto& meshes = g.json.find("meshes")->asArray();
    const auto& accessors = g.json.find("accessors")->asArray();
    // Stays at 1e30 if no mesh is counted, which then fails the ground check instead of passing
    // it.
    double lowest = 1e30;
    for (const Value& n : nodes) {
        const Value* mesh = n.find("mesh");
        // Only height scale and lift are applied below, which would be wrong for a turned node.
        if (!mesh || n.find("rotation")) continue;
        double scale = 1, lift = 0;
        if (const Value* s = n.find("scale")) scale = s->asArray()[1].asNumber();
        if (const Value* t = n.find("translation")) lift = t->asArray()[1].asNumber();
        for (const Value& p : meshes.at(static_cast<std::size_t>(mesh->asNumber())).find("primitives")->asArray()) {
            const Value& pos = accessors.at(static_cast<std::size_t>(p.find("attributes")->find("POSITION")->asNumber()));
            // glTF requires min and max on position accessors, so the vertices need not be read. A
            // minimum of -0.5 with scale 2 and lift 1 lands at 0.
            lowest = std::min(lowest, pos.find("min")->asArray()[1].asNumber() * scale + lift);
        }
    }
    return lowest;
}

}  // namespace

TEST(ModelFiles, EveryModelIsASoundGlbThatStandsOnTheGround) {
    const auto files = models();
    // Without this, an empty folder would pass with nothing checked.
    ASSERT_FALSE(files.empty());
    for (const fs::path& f : files) {
        SCOPED_TRACE(rel(f));
        std::string error;
        auto glb = tgtest::readGlb(slurp(f), error);
        ASSERT_TRUE(glb) << error;
        EXPECT_EQ(tgtest::glbProblems(*glb), std::vector<std::string>{});
        ASSERT_TRUE(glb->json.find("meshes"));
        // People stand on their root's lift; props, cars and buildings on their own base.
        if (rel(f).rfind("models/people/", 0) != 0) {
            EXPECT_NEAR(lowestPoint(*glb), 0.0, 0.02);
        }
    }
}

TEST(ModelFiles, PeopleCarryEveryClipAndTheRightHand) {
    const std::set<std::string> clips = {"Idle", "Walk", "Run", "Back", "CrouchIdle", "CrouchWalk", "Jump",
                                         "Land", "Aim", "Shoot", "Reload", "Death", "Gesture"};
    std::set<std::string> people;
    for (const fs::path& f : models()) {
        // Searching backwards from position 0 can only match at the very start, so this is a
        // starts-with test.
        if (rel(f).rfind("models/people/", 0) != 0) continue;
        people.insert(f.stem().string());
        SCOPED_TRACE(rel(f));
        std::string error;
        auto glb = tgtest::readGlb(slurp(f), error);
        ASSERT_TRUE(glb) << error;
        std::set<std::string> found, nodes;
        for (const Value& a : glb->json.find("animations")->asArray()) found.insert(a.find("name")->asString());
        // Every node must carry a name, since the lookup is dereferenced unchecked.
        for (const Value& n : glb->json.find("nodes")->asArray()) nodes.insert(n.find("name")->asString());
        // Set equality fails on an extra clip as well as on a missing one, so adding a clip means
        // extending the list above.
        EXPECT_EQ(found, clips);
        EXPECT_TRUE(nodes.count("hand_r"));
        EXPECT_TRUE(nodes.count("head"));
    }
    // The ones the fighters' templates and the towns name.
    for (const char* who : {"soldier", "thug", "terrorist", "civilian"}) EXPECT_TRUE(people.count(who)) << who;
}

TEST(ModelFiles, EveryShippedArtFileIsCreditedAndEveryCreditedFileIsShipped) {
    const std::string credits = slurp(Content / "CREDITS.md");
    std::set<std::string> shipped, named;
    for (const char* dir : {"models", "audio"})
        for (const auto& e : fs::recursive_directory_iterator(Content / dir))
            if (e.is_regular_file()) shipped.insert(rel(e.path()));
    // Captures what follows an opening backquote up to the next one, if it begins with models/ or
    // audio/. A path written in the credits without backquotes is not seen.
    const std::regex file(R"(`((?:models|audio)/[^`]+))");
    for (auto it = std::sregex_iterator(credits.begin(), credits.end(), file); it != std::sregex_iterator(); ++it)
        named.insert((*it)[1]);
    // Both directions are checked, and only regular files count as shipped, so crediting a whole
    // folder by its path fails the second loop.
    for (const std::string& s : shipped) EXPECT_TRUE(named.count(s)) << s << " is shipped but not in CREDITS.md";
    for (const std::string& n : named) EXPECT_TRUE(shipped.count(n)) << n << " is in CREDITS.md but not shipped";
}

TEST(ModelFiles, EveryModelLoadsInTheRendererAtItsIntendedSize) {
    tg::Models::setContentDir(Content.string());
    tg::Models::clear();
    for (const fs::path& f : models()) {
        // Drops "models/" (7 characters) and ".glb" (4), hence the 11: "models/cars/a.glb" has 17
        // characters and leaves the 6 of "cars/a".
        const std::string name = rel(f).substr(std::string("models/").size(), rel(f).size() - 11);
        SCOPED_TRACE(name);
        const tg::ModelSet& set = tg::Models::get(name);
        ASSERT_TRUE(set.model) << set.error;
        // The rest pose through the node placements (the model's own bounds also hold every pose).
        std::vector<glm::mat4> mats;
        // The matrices are indexed in step with the model's nodes, and the loop below relies on
        // it. Nodes with a negative mesh index carry no geometry and are passed over.
        set.model->nodeMatrices(nullptr, mats);
        tg::Bounds b;
        for (std::size_t n = 0; n < set.model->nodes.size(); ++n)
            if (int mesh = set.model->nodes[n].mesh; mesh >= 0)
                for (const tg::MeshPrimitive& p : set.model->meshes[static_cast<std::size_t>(mesh)].primitives)
                    for (const tg::MeshVertex& v : p.vertices) b.add(tg::Vec3(mats[n] * glm::vec4(v.position, 1.0f)));
        EXPECT_NEAR(b.min.y, 0.0f, 0.02f);  // on the ground
        if (name.rfind("people/", 0) == 0) {
            // Accepts heights from 1.75 to 1.85.
            EXPECT_NEAR(b.max.y - b.min.y, 1.8f, 0.05f);
            EXPECT_TRUE(set.model->animated());
            EXPECT_GE(set.model->nodeIndex("hand_r"), 0);
        }
        if (name.rfind("cars/", 0) == 0) EXPECT_LT(b.max.y, 5.0f);  // a car, not a building
    }
    // Leaves no models from this test loaded for the ones that follow.
    tg::Models::clear();
}
