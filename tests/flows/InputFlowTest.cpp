// Whole runs driven by a player's hands as a script stands in for them: keys, the mouse, touches
// on the on-screen controls and the control set's own lines, read by a probe in the scene; and the
// same script played in a window giving the same log as headless.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "engine/app/Scenario.h"
#include "support/GameRun.h"

namespace {

const std::string Fixtures = TOWNGUARD_TEST_FIXTURES;
const std::string ProbeScene = Fixtures + "/scenes/InputProbe.json";

std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// "F<frame> <message>" of each record of the probe's.
std::vector<std::string> probeLines(const tgtest::RunResult& r) {
    std::vector<std::string> out;
    for (const tg::LogRecord& rec : r.records)
        if (rec.message.rfind("probe ", 0) == 0) out.push_back("F" + std::to_string(rec.frame) + " " + rec.message);
    return out;
}

TEST(InputFlow, EveryDeviceOfAScriptReachesTheSceneOnItsFrame) {
    tgtest::GameRun run;
    auto r = run.play(ProbeScene, readFile(Fixtures + "/scripts/hands.txt"));
    ASSERT_EQ(r.status, 0) << r.all();
    const std::vector<std::string> expected = {
        "F3 probe Jump+ Jump H=1",  // Space and D, at 0.05 s
        "F4 probe Jump H=1",
        "F5 probe Jump H=1",
        "F6 probe Jump- H=1 MX=3 MY=1",  // the mouse's look lasts its one frame
        "F7 probe H=1",
        "F8 probe H=1",
        "F9 probe Z+ Z",
        "F10 probe Z",
        "F11 probe Z",
        "F12 probe Z- V=-0.5",
        "F13 probe V=-0.5",
        "F14 probe V=-0.5",
        "F18 probe F+ F H=0.5 V=0.5",  // the stick half way right and forward, fire under the other thumb
        "F19 probe F H=0.5 V=0.5",
        "F20 probe F H=0.5 V=0.5",
        "F21 probe F-",
        "F26 probe clicked",  // the pause button, by the pointer, and the left button no shot
        "F27 probe F+ F",
        "F28 probe F",
        "F29 probe F",
        "F30 probe F-",
        "F35 probe MX=4 MY=2",
        "F38 probe Jump+ Jump H=0.5",  // the pad: a stick at 0.6 is half way past a dead zone of 0.2
        "F39 probe clicked",
        "F39 probe Jump-",
    };
    EXPECT_EQ(probeLines(r), expected) << r.all();
}

TEST(InputFlow, AClickQuickerThanAFrameStillFiresTheSoldiersGun) {
    // At the 15-40 fps of software drawing, a click often goes down and up between two frames.
    struct Case {
        std::string hands, clip;
    };
    const Case cases[] = {
        {"at 2.1 mouse Left down 640 360\nat 2.1 mouse Left up 640 360\n", "11"},
        {"at 2.1 mouse Left down 640 360\nat 2.14 mouse Left up 640 360\n", "11"},
        {"at 2.1 control F down\nat 2.1 control F up\n", "11"},
        {"at 2.1 touch 4 down 1140 570\nat 2.1 touch 4 up 1140 570\n", "11"},
        {"", "12"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hands);
        tgtest::GameRun run;
        auto r = run.play("Mission1", "at 1.5 press UIManager.SkipTutorial\n" + c.hands + "at 2.5 dump\nat 2.6 quit\n");
        ASSERT_EQ(r.status, 0) << r.all();
        ASSERT_EQ(r.dumpFrames().size(), 1u);
        EXPECT_EQ(r.dumpedText(r.dumpFrames().back(), "Canvas/HUD/Controls/Clip"), c.clip);
    }
}

TEST(InputFlow, AWindowRunLogsWhatAHeadlessRunDoes) {
    const std::string script = readFile(Fixtures + "/scripts/hands.txt");
    tgtest::GameRun headless;
    auto h = headless.play(ProbeScene, script);
    tgtest::GameRun windowed;
    windowed.inWindow = true;
    windowed.fixedStep = true;
    auto w = windowed.play(ProbeScene, script);
    ASSERT_EQ(h.status, 0) << h.all();
    ASSERT_EQ(w.status, 0) << w.all();
    ASSERT_FALSE(w.has("warn townguard: running headless")) << w.all();
    // The window's own lines aside (what it says of the desktop it opened on), record for record.
    auto lines = [](const tgtest::RunResult& r) {
        std::vector<std::string> out;
        for (const tg::LogRecord& rec : r.records)
            if (rec.message.rfind("window: ", 0) != 0) out.push_back(rec.line());
        return out;
    };
    EXPECT_EQ(lines(w), lines(h)) << "window:\n" << w.all() << "headless:\n" << h.all();
    EXPECT_FALSE(probeLines(h).empty());
}

TEST(InputFlow, BadInputLinesAreRefusedWithTheirLine) {
    struct Case {
        std::string line, fault;
    };
    const Case cases[] = {
        {"at 1 control F", "control takes a button's name and down or up"},
        {"at 1 control F pressed", "control takes a button's name and down or up"},
        {"at 1 axis H", "axis takes an axis's name and a number"},
        {"at 1 axis H fast", "axis: \"fast\" is not a number"},
        {"at 1 axis H nan", "axis: \"nan\" is not a number"},
        {"at 1 axis H inf", "axis: \"inf\" is not a number"},
        {"at 1 axis H 1e300", "axis: \"1e300\" is not a number"},
        {"at 1 mouse 1.5 0", "mouse takes DX DY (a move in whole pixels), or Left|Right|Middle down|up and an optional X Y"},
        {"at 1 mouse Left", "mouse takes DX DY (a move in whole pixels), or Left|Right|Middle down|up and an optional X Y"},
        {"at 1 mouse Left down 10", "mouse takes DX DY (a move in whole pixels), or Left|Right|Middle down|up and an optional X Y"},
        {"at 1 mouse Left down 10 ten", "mouse: the point must be two whole numbers of pixels"},
        {"at 1 touch 1 down 10", "touch takes a finger's number (0 or more), down|move|up and X Y in screen pixels"},
        {"at 1 touch -1 down 10 10", "touch takes a finger's number (0 or more), down|move|up and X Y in screen pixels"},
        {"at 1 touch 1 press 10 10", "touch takes a finger's number (0 or more), down|move|up and X Y in screen pixels"},
        {"at 1 pad LeftX 1.5", "pad: \"1.5\" is not a number from -1 to 1"},
        {"at 1 pad Start", "pad takes a pad button (A, B, X, Y, Back, Guide, Start, LeftStick, RightStick, LeftShoulder, "
                           "RightShoulder, DPadUp, DPadDown, DPadLeft, DPadRight) and down or up, or an axis (LeftX, "
                           "LeftY, RightX, RightY, LeftTrigger, RightTrigger) and a number from -1 to 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        std::string error;
        EXPECT_FALSE(tg::Scenario::parse("# hands\n" + c.line + "\n", "t.txt", error));
        EXPECT_EQ(error, "t.txt:2: " + c.fault);
    }
    std::string error;
    EXPECT_TRUE(tg::Scenario::parse("at 1 control F down\nat 1 axis MX -2.5\nat 1 mouse -3 4\nat 1 mouse Right up\n"
                                    "at 1 mouse Middle down 5 6\nat 1 touch 0 move 1.5 2.5\nat 1 pad RightTrigger 0.5\nat 1 pad B up\n",
                                    "t.txt", error))
        << error;
}

TEST(InputFlow, AControlTheBindingsDoNotKnowStopsTheRun) {
    struct Case {
        std::string line, fault;
    };
    const Case cases[] = {
        {"at 0.1 control Fly down", ":1: control: no button named \"Fly\" in the bindings"},
        {"at 0.1 axis Roll 1", ":1: axis: no axis named \"Roll\" in the bindings"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        tgtest::GameRun run;
        auto r = run.play(ProbeScene, c.line + "\nat 0.5 quit\n");
        EXPECT_EQ(r.status, 3) << r.all();
        const auto said = std::find_if(r.records.begin(), r.records.end(), [&](const tg::LogRecord& rec) {
            return rec.level == tg::LogLevel::Error && rec.message.size() > c.fault.size() &&
                   rec.message.compare(rec.message.size() - c.fault.size(), c.fault.size(), c.fault) == 0;
        });
        ASSERT_NE(said, r.records.end()) << r.all();
        EXPECT_EQ(said->frame, 6u);
    }
}

}  // namespace
