// Quality levels: the build's list, switching at run time with every listener told at once, and
// levels asked for outside the list.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/app/QualitySettings.h"
#include "engine/core/Log.h"
#include "support/TempDir.h"

using namespace tg;

namespace {

// Exercises the quality list that QualitySettings holds for the whole process: reading it from
// JSON, moving between its levels and turning down faulty lists. Because that state is static, the
// fixture calls reset() before and after each test, so that no list or level carries over into
// another. readList() takes a list through a real file in the fixture's own temporary directory
// and returns the faults that read() reported; an empty result means the list was accepted.
// Console logging is off meanwhile and on again afterwards.
struct QualityTest : ::testing::Test {
    QualityTest() {
        Log::setConsole(false);
        QualitySettings::reset();
    }
    ~QualityTest() override {
        QualitySettings::reset();
        Log::setConsole(true);
    }
    std::vector<std::string> readList(const std::string& json) {
        // The stream is a temporary, destroyed at the end of this statement, so the text is
        // flushed and the file closed before read() opens it.
        std::ofstream(dir.file("quality.json")) << json;
        std::vector<std::string> errors;
        QualitySettings::read(dir.file("quality.json"), errors);
        return errors;
    }
    tg::test::TempDir dir;
};

TEST_F(QualityTest, TheBuildsListHasFourLevelsFromNoShadowsUpAndStartsAtItsDefault) {
    std::vector<std::string> errors;
    QualitySettings::read(std::string(TOWNGUARD_SOURCE_CONTENT) + "/quality.json", errors);
    // GoogleTest evaluates the streamed message only on failure, so front() is not reached while
    // the list is empty.
    ASSERT_TRUE(errors.empty()) << errors.front();
    EXPECT_EQ(QualitySettings::names(), (std::vector<std::string>{"Low", "Medium", "High", "Ultra"}));
    EXPECT_EQ(QualitySettings::current().name, "High");
    EXPECT_EQ(QualitySettings::level(0).shadowMapSize, 0) << "the lowest level draws no shadows";
    for (int i = 1; i < QualitySettings::count(); ++i) {
        EXPECT_GT(QualitySettings::level(i).shadowMapSize, QualitySettings::level(i - 1).shadowMapSize);
        EXPECT_GT(QualitySettings::level(i).drawDistance, QualitySettings::level(i - 1).drawDistance);
        EXPECT_GE(QualitySettings::level(i).lodBias, QualitySettings::level(i - 1).lodBias);
    }
}

TEST_F(QualityTest, AChangeReachesEveryListenerAtOnceAndAnOutOfRangeOneIsClamped) {
    std::vector<std::string> seen;
    const int id = QualitySettings::addListener([&](const QualityLevel& l) { seen.push_back(l.name); });
    LogCapture log;
    struct Case {
        int asked, got;
        bool warned;
    };
    // The order matters: 7 is asked while level 3 is already in force and clamps to 3, so the
    // level stays as it was, yet the listener must still be called once and the warning logged.
    const Case cases[] = {{0, 0, false}, {3, 3, false}, {7, 3, true}, {-1, 0, true}, {1, 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked);
        log.clear();
        seen.clear();
        QualitySettings::setQualityLevel(c.asked);
        EXPECT_EQ(QualitySettings::getQualityLevel(), c.got);
        EXPECT_EQ(seen, std::vector<std::string>{QualitySettings::names()[static_cast<std::size_t>(c.got)]});
        EXPECT_EQ(log.containsSubstring(LogLevel::Warn, "quality: there is no level " + std::to_string(c.asked)),
                  c.warned);
    }
    QualitySettings::removeListener(id);
    seen.clear();
    // Level 1 is in force here, so this is a real change that a listener still registered would
    // hear.
    QualitySettings::setQualityLevel(2);
    EXPECT_TRUE(seen.empty()) << "a removed listener is not called";
}

TEST_F(QualityTest, AFaultyListIsRefusedWithItsPlaceNamedAndTheLevelsKept) {
    struct Case {
        const char* json;
        const char* fault;
    };
    const Case cases[] = {
        {R"({"levels": []})", "\"levels\" must be a non-empty array"},
        {R"({"levels": [{"name": "A", "shadowMapSize": -5}]})", "levels[0]: \"shadowMapSize\" must be a number"},
        {R"({"levels": [{"name": "A"}, {"name": "A"}]})", "levels[1]: \"A\" is named twice"},
        {R"({"levels": [{"name": "A", "shadows": 1}]})", "levels[0]: unknown key \"shadows\""},
        {R"({"levels": [{"resolutionScale": 2}]})", "\"name\" must be a non-empty string"},
        {R"({"default": "Best", "levels": [{"name": "A"}]})", "\"default\" must be the name of one of the levels"},
        {R"({"levels": [{"name": "A")", "quality.json: line"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        auto errors = readList(c.json);
        ASSERT_FALSE(errors.empty());
        bool found = false;
        for (auto& e : errors) found = found || e.find(c.fault) != std::string::npos;
        EXPECT_TRUE(found) << errors.front();
        EXPECT_EQ(QualitySettings::count(), 4) << "the levels in force stay";
    }
    // An accepted list replaces the old one whole. Its default is given by name: "Two" is the
    // second entry, so the current level becomes index 1, with its shadow map of 512.
    EXPECT_TRUE(readList(R"({"default": "Two", "levels": [{"name": "One"}, {"name": "Two", "shadowMapSize": 512}]})").empty());
    EXPECT_EQ(QualitySettings::names(), (std::vector<std::string>{"One", "Two"}));
    EXPECT_EQ(QualitySettings::getQualityLevel(), 1);
    EXPECT_EQ(QualitySettings::current().shadowMapSize, 512);
}

}  // namespace
