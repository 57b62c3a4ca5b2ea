// The build's clip list: files that must stay inside the content folder, and WAV files whose
// length must be the clip's seconds, checked when the list is read.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/audio/AudioClips.h"
#include "engine/audio/ClipList.h"
#include "support/TempDir.h"

using namespace tg;

namespace {

// Each test puts a clip list on disk or takes the build's own, runs readClipList on it, and checks
// two results: the fault strings and what AudioClips::find knows afterwards. The temporary folder
// plays the content folder, with clips.json at its root and a real 0.12 s sound at audio/tick.wav.
// AudioClips is static state shared by the tests, so it is cleared between cases and at the end of
// a test.
struct ClipListTest : ::testing::Test {
    ClipListTest() {
        std::filesystem::create_directories(dir.file("audio"));
        std::filesystem::copy_file(std::string(TOWNGUARD_SOURCE_CONTENT) + "/audio/coin_tick.wav",
                                   dir.file("audio/tick.wav"));
    }
    // The clips and the listed flag are static and outlive the fixture; without this reset the
    // next test would start with this one's clips.
    ~ClipListTest() override {
        AudioClips::clear();
        AudioClips::setListed(false);
    }
    // Reads a list of one clip; the faults it gave.
    std::vector<std::string> readOne(const std::string& clipJson) {
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // readClipList opens it. Opening truncates, so each case replaces the list before it.
        std::ofstream(dir.file("clips.json")) << "{\"clips\": [" << clipJson << "]}";
        std::vector<std::string> errors;
        readClipList(dir.file("clips.json"), errors);
        return errors;
    }
    tg::test::TempDir dir;
};

TEST_F(ClipListTest, AFileMustBeAPlainPathInsideTheContentFolder) {
    struct Case {
        const char* file;
        const char* fault;  // empty: accepted
    };
    const Case cases[] = {
        {"audio/tick.wav", ""},
        {"./audio/tick.wav", ""},
        {"audio/not_made_yet.wav", ""},  // left to the back end, which plays it silently and says so
        {"../audio/tick.wav", "must stay inside the content folder"},
        {"audio/../../secret.wav", "must stay inside the content folder"},
        {"/etc/passwd", "not an absolute one"},
        {"", "\"file\" is empty"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        AudioClips::clear();
        // Paths containing "tick" get that file's true length, so a wrong length cannot add a
        // second fault to the one expected for the path.
        const double seconds = std::string(c.file).find("tick") != std::string::npos ? 0.12 : 1.0;
        auto errors = readOne(std::string("{\"name\": \"Tick\", \"seconds\": ") + std::to_string(seconds) +
                              ", \"file\": \"" + c.file + "\"}");
        if (*c.fault == '\0') {
            // The streamed message is evaluated only when the check fails, so front() is not
            // called on an empty list.
            EXPECT_TRUE(errors.empty()) << errors.front();
            ASSERT_NE(AudioClips::find("Tick"), nullptr);
            EXPECT_EQ(AudioClips::find("Tick")->file, c.file);
        } else {
            ASSERT_EQ(errors.size(), 1u);
            EXPECT_NE(errors[0].find("clip \"Tick\""), std::string::npos) << errors[0];
            EXPECT_NE(errors[0].find(c.fault), std::string::npos) << errors[0];
            EXPECT_EQ(AudioClips::find("Tick"), nullptr) << "a refused clip is not registered";
        }
    }
}

TEST_F(ClipListTest, SecondsMustBeTheWavFilesLength) {
    struct Case {
        double seconds;
        bool accepted;
    };
    // A small difference is allowed: 0.129 and 0.111 are each 0.009 s off 0.12 and pass, while
    // 0.135 is 0.015 s off and is refused.
    for (Case c : {Case{0.12, true}, Case{0.129, true}, Case{0.111, true}, Case{0.135, false}, Case{95.0, false},
                   Case{0.0, false}}) {
        SCOPED_TRACE(c.seconds);
        AudioClips::clear();
        auto errors = readOne("{\"name\": \"Tick\", \"seconds\": " + std::to_string(c.seconds) +
                              ", \"file\": \"audio/tick.wav\"}");
        EXPECT_EQ(errors.empty(), c.accepted);
        EXPECT_EQ(AudioClips::find("Tick") != nullptr, c.accepted);
        if (!c.accepted && !errors.empty()) {
            EXPECT_NE(errors[0].find("audio/tick.wav lasts 0.12 s"), std::string::npos) << errors[0];
        }
    }
}

TEST_F(ClipListTest, AWavFileThatCannotBeReadIsAFault) {
    // A file that exists but holds no WAV data is a fault, unlike a missing file, which the path
    // test accepts.
    std::ofstream(dir.file("audio/broken.wav")) << "not a sound at all";
    auto errors = readOne(R"({"name": "Broken", "seconds": 1.0, "file": "audio/broken.wav"})");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("broken.wav is not a WAV file"), std::string::npos) << errors[0];
}

TEST(ClipListContent, TheBuildsClipsAllHaveFilesOfTheirLength) {
    std::vector<std::string> errors;
    readClipList(std::string(TOWNGUARD_SOURCE_CONTENT) + "/clips.json", errors);
    EXPECT_TRUE(errors.empty()) << errors.front();
    // readClipList lets a missing file pass, so an empty fault list does not prove the files are
    // there; each is looked up on disk as well.
    for (const char* name : {"MissionTheme", "CoinTick", "LevelComplete", "LevelFailed", "Briefing"}) {
        const AudioClipInfo* clip = AudioClips::find(name);
        ASSERT_NE(clip, nullptr) << name;
        EXPECT_TRUE(std::filesystem::exists(std::string(TOWNGUARD_SOURCE_CONTENT) + "/" + clip->file)) << name;
    }
    AudioClips::clear();
    AudioClips::setListed(false);
}

}  // namespace
