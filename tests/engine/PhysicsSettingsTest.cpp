// content/physics.json: the build's own file reads clean and means what it says; a faulty one is
// named by file and place and changes nothing.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/physics/PhysicsSettings.h"
#include "support/GameRun.h"
#include "support/TempDir.h"

using namespace tg;

namespace {

// Builds the text of the "collisions" matrix: LayerCount quoted rows of LayerCount characters, '1'
// where two layers meet. With the defaults no row matches -1, so every cell stays '1'; otherwise
// pass both indices, each within 0 to LayerCount - 1. rows(8, 9) clears character 9 of row 8 and,
// unless symmetric is false, character 8 of row 9.
std::string rows(int flipRow = -1, int flipCol = -1, bool symmetric = true) {
    std::string out = "[";
    for (int i = 0; i < LayerCount; ++i) {
        std::string row(LayerCount, '1');
        if (i == flipRow) row[static_cast<std::size_t>(flipCol)] = '0';
        if (symmetric && i == flipCol) row[static_cast<std::size_t>(flipRow)] = '0';
        out += (i ? ",\"" : "\"") + row + "\"";
    }
    return out + "]";
}

TEST(PhysicsSettings, TheBuildsFileReadsCleanWithEarthGravity) {
    std::vector<std::string> errors;
    PhysicsSettings s = PhysicsSettings::read(tgtest::contentDir() + "/physics.json", errors);
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(errors.empty()) << errors.front();
    EXPECT_NEAR(s.gravity.y, -9.81f, 1e-5f);
    EXPECT_FALSE(s.debugViewKey.empty());
}

TEST(PhysicsSettings, AFileSaysWhichLayersMeetAndAFaultyOneChangesNothing) {
    tg::test::TempDir dir;
    // In "bad row", index 2 is the first cell of row 0, past the bracket and the quote; the row
    // keeps its length, so only its 'x' is at fault.
    struct Case {
        const char* name;
        std::string text;
        const char* fault;  // empty: reads clean
    } cases[] = {
        {"layers 8 and 9 apart", "{\"gravity\": [0, -20, 0], \"collisions\": " + rows(8, 9) + "}", ""},
        {"one-sided", "{\"collisions\": " + rows(8, 9, false) + "}", "row 8 and row 9 disagree"},
        {"short matrix", "{\"collisions\": [\"111\"]}", "collisions: expected 32 rows"},
        {"bad row", "{\"collisions\": " + rows(8, 9).replace(2, 1, "x") + "}", "collisions[0]: expected 32 characters"},
        {"gravity of two", "{\"gravity\": [0, -9]}", "gravity: expected three numbers"},
        {"not JSON", "{\"gravity\": ", "line 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = dir.file("physics.json");
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // read() opens it; each case overwrites the last.
        std::ofstream(file) << c.text;
        std::vector<std::string> errors;
        PhysicsSettings s = PhysicsSettings::read(file, errors);
        if (*c.fault == 0) {
            ASSERT_TRUE(errors.empty()) << errors.front();
            EXPECT_FALSE(s.layersCollide(8, 9));
            EXPECT_FALSE(s.layersCollide(9, 8));
            EXPECT_TRUE(s.layersCollide(8, 8));
            EXPECT_TRUE(s.layersCollide(0, 9));
            EXPECT_EQ(s.gravity, Vec3(0, -20, 0));
        } else {
            // Exactly one error, even for "one-sided", where two rows are involved.
            ASSERT_EQ(errors.size(), 1u);
            EXPECT_NE(errors[0].find(file), std::string::npos) << errors[0];
            EXPECT_NE(errors[0].find(c.fault), std::string::npos) << errors[0];
            // Nothing of a faulty file is taken: every layer meets every other, gravity as on earth.
            EXPECT_TRUE(s.layersCollide(8, 9));
            // For "gravity of two" this would catch a y of -9 taken from the short list.
            EXPECT_NEAR(s.gravity.y, -9.81f, 1e-5f);
        }
    }
}

}  // namespace
