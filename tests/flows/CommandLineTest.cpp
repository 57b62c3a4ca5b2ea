// The program as a person runs it: options, scripts, exit statuses and the log's form.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <sys/wait.h>

#include "support/TempDir.h"

namespace {

// Runs the built program through the shell, once or more per test, and judges it from outside by
// its exit status and the text it prints. Arguments go in as one string, and what comes back is a
// status and one merged output, which the tests search for expected pieces. Tests that leave files
// behind, such as a store, a log or a script, put them in a temporary directory of their own.
// Across the tests, status 0 stands for a sound run, 1 for a refused scene, 2 for a usage fault
// and 3 for a script action that failed while running.
const std::string Bin = TOWNGUARD_BIN;
const std::string Fixtures = TOWNGUARD_TEST_FIXTURES;

struct Result {
    // Stays -1 when the program could not be started or did not exit normally; no test expects
    // that value, so such a run cannot pass for an expected exit.
    int status = -1;
    std::string output;  // standard output and standard error together
};

// The arguments are shell text, not a list: a quoted empty pair in them reaches the program as an
// empty argument, and pieces joined together need their own spaces between them.
Result run(const std::string& args) {
    Result r;
    // Faults and log records may go to either stream; joining them lets one search cover both.
    std::string cmd = Bin + " " + args + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf{};
    std::size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.output.append(buf.data(), n);
    int st = pclose(p);
    // pclose gives a wait status, not the exit code itself, so an exit with 2 has to be unpacked
    // before it compares equal to 2. A program ended by a signal has no exit code and gives -1.
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

// Matches anywhere in the output, so the expected text sets how strict a check is. The F before a
// frame number keeps "F1 info" from matching inside "F61 info", and a closing newline pins the end
// of the record.
bool has(const Result& r, const std::string& part) { return r.output.find(part) != std::string::npos; }

TEST(CommandLine, WrongOptionsAreUsageFaultsNamingThem) {
    tg::test::TempDir dir;
    // Begins with a space so that it can be appended straight after another argument.
    const std::string prefs = " --prefs " + dir.file("p.sqlite3");
    struct Case {
        std::string args;
        std::string expected;
    } cases[] = {
        {"--bogus", "unknown option --bogus"},
        {"--headless --seed", "--seed needs a whole number"},
        {"--headless --seed -4", "--seed needs a whole number"},
        {"--headless --dt 0", "--dt needs a number of seconds above 0"},
        {"--headless --dt fast", "--dt needs a number"},
        {"--headless --seconds", "--seconds needs a number"},
        {"--headless --frames 2.5", "--frames needs a whole number"},
        {"--headless --script " + Fixtures + "/scripts/bad-line.txt" + prefs, "bad-line.txt:2: \"soon\" is not a time"},
        {"--headless --script " + dir.file("none.txt") + prefs, "none.txt: cannot read the script"},
        // An empty value is no file: for --prefs it would have meant the player's own store.
        {"--headless --prefs \"\"", "--prefs needs a value that is not empty"},
        {"--headless --scene \"\"" + prefs, "--scene needs a value that is not empty"},
        {"--headless --script \"\"" + prefs, "--script needs a value that is not empty"},
        // Times no run reaches would hold back every later action, quit included.
        {"--headless --script " + Fixtures + "/scripts/time-nan.txt" + prefs, "time-nan.txt:3: \"nan\" is not a time"},
        {"--headless --script " + Fixtures + "/scripts/time-inf.txt" + prefs, "time-inf.txt:3: \"inf\" is not a time"},
        {"--headless --script " + Fixtures + "/scripts/time-huge.txt" + prefs, "time-huge.txt:3: \"1e308\" is not a time"},
    };
    for (const Case& c : cases) {
        Result r = run(c.args);
        // A failed expectation does not end the loop, so one run of the test reports every case
        // that is wrong.
        EXPECT_EQ(r.status, 2) << c.args << "\n" << r.output;
        EXPECT_TRUE(has(r, c.expected)) << c.args << "\n" << r.output;
    }
}

TEST(CommandLine, ScriptDrivesARunAndTheLogHasOneRecordALine) {
    tg::test::TempDir dir;
    Result r = run("--headless --scene Sandbox --trace --prefs " + dir.file("p.sqlite3") + " --log " + dir.file("run.log") +
                   " --script " + Fixtures + "/scripts/sandbox-drill.txt");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_TRUE(has(r, "F0 trace scene Sandbox\n")) << r.output;
    EXPECT_TRUE(has(r, "F1 info Enemy :3\n")) << r.output;
    // 0.5 s at the default step of 1/60 s is frame 30.
    EXPECT_TRUE(has(r, "F30 info dump timescale 1\n")) << r.output;
    EXPECT_TRUE(has(r, "F30 info dump object Yard/Thug A/Marker\n")) << r.output;
    EXPECT_TRUE(has(r, "F61 info sandbox: Thug A down\n")) << r.output;
    EXPECT_TRUE(has(r, "F90 info sandbox: all clear, 1 down in 1 s\n")) << r.output;
    EXPECT_TRUE(has(r, "F90 trace quit\n")) << r.output;
    EXPECT_FALSE(has(r, "Thug B down")) << "the run should end at the quit";

    // The log file holds the same records.
    FILE* f = fopen(dir.file("run.log").c_str(), "r");
    // Fatal, because the reading below needs an open file.
    ASSERT_TRUE(f);
    std::string log;
    std::array<char, 4096> buf{};
    std::size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), f)) > 0) log.append(buf.data(), n);
    fclose(f);
    EXPECT_NE(log.find("F61 info sandbox: Thug A down\n"), std::string::npos);
}

// The script is readable and its action well formed; the missing operation shows only when the
// action is carried out. That is why the status is 3, where a line that does not parse gives 2.
TEST(CommandLine, AnActionThatCannotBeCarriedOutEndsTheRunWithStatusThree) {
    tg::test::TempDir dir;
    Result r = run("--headless --scene Sandbox --prefs " + dir.file("p.sqlite3") + " --script " + Fixtures +
                   "/scripts/missing-op.txt");
    EXPECT_EQ(r.status, 3) << r.output;
    EXPECT_TRUE(has(r, "error script " + Fixtures + "/scripts/missing-op.txt:1: call: SandboxDrill has no operation Explode"))
        << r.output;
}

TEST(CommandLine, RunsAreRepeatableAndStopWhereTold) {
    tg::test::TempDir dir;
    // 50 frames of 0.05 s make 2.5 s of play, enough for the targets at one and two seconds but
    // not for the one at three.
    std::string args = "--headless --scene Sandbox --seed 7 --dt 0.05 --frames 50 --prefs " + dir.file("p.sqlite3");
    // Both runs use the same store file, so equal output also means that nothing the first run
    // left there shows in the second's log.
    Result a = run(args), b = run(args);
    EXPECT_EQ(a.status, 0);
    EXPECT_EQ(a.output, b.output);
    // A target a second at 20 frames a second; the third would fall at frame 61.
    EXPECT_TRUE(has(a, "F41 info sandbox: Thug B down")) << a.output;
    EXPECT_FALSE(has(a, "Thug C down")) << a.output;
}

TEST(CommandLine, UnknownSceneAndFaultyScenesAreRefused) {
    tg::test::TempDir dir;
    Result r = run("--headless --scene Nowhere --prefs " + dir.file("p.sqlite3"));
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(has(r, "no scene of the build is named \"Nowhere\"")) << r.output;

    Result bad = run("--headless --scene " + Fixtures + "/scenes/Faulty.json --prefs " + dir.file("p.sqlite3"));
    EXPECT_EQ(bad.status, 1);
    EXPECT_TRUE(has(bad, "error scene: " + Fixtures + "/scenes/Faulty.json: B: unknown component \"NoSuchThing\""))
        << bad.output;
}

TEST(CommandLine, CheckAndARunGiveTheSameVerdictNamingThePlace) {
    tg::test::TempDir dir;
    // Each listed piece must turn up both in the output of the check command and in that of a real
    // run of the same scene.
    struct Case {
        const char* file;
        std::vector<std::string> faults;
    } cases[] = {
        {"NumberOverflow.json", {"NumberOverflow.json: line 2, column 52: number overflow parsing '1e400'"}},
        {"DeepNesting.json", {"DeepNesting.json: line 2, column 308: arrays and objects nested more than 256 deep"}},
        {"LongTemplateName.json",
         {"LongTemplateName.json: Yard/children[0]: \"CrateCrate", "(100000 characters) is not a template name"}},
        {"HugeFont.json",
         {"HugeFont.json: HUD/Title: Text.fontSize: the number 1000000000 is outside 1 to 300",
          "HugeFont.json: HUD/Strip: UiRect.size: the number 1e+300 is outside -100000 to 100000"}},
    };
    for (const Case& c : cases) {
        const std::string file = Fixtures + "/scenes/" + c.file;
        Result check = run("check " + file);
        Result game = run("--headless --frames 2 --scene " + file + " --prefs " + dir.file("p.sqlite3"));
        EXPECT_EQ(check.status, 1) << c.file << "\n" << check.output;
        EXPECT_EQ(game.status, 1) << c.file << "\n" << game.output;
        for (const std::string& f : c.faults) {
            EXPECT_TRUE(has(check, f)) << c.file << ": " << f << "\n" << check.output.substr(0, 2000);
            EXPECT_TRUE(has(game, f)) << c.file << ": " << f << "\n" << game.output.substr(0, 2000);
        }
        // A name of any length is quoted in part, so that a fault stays one readable line.
        EXPECT_LT(check.output.size(), 2000u) << c.file;
    }
}

TEST(CommandLine, ASceneAtTheLimitsOfItsSizesIsSoundAndDraws) {
    tg::test::TempDir dir;
    const std::string file = Fixtures + "/scenes/AtTheLimits.json";
    Result check = run("check " + file);
    EXPECT_EQ(check.status, 0) << check.output;
    std::string script = dir.file("snap.txt");
    FILE* f = std::fopen(script.c_str(), "w");
    ASSERT_TRUE(f);
    std::fprintf(f, "at 0.1 snapshot %s\nat 0.2 quit\n", dir.file("limits.png").c_str());
    // Closing writes out the buffered lines; the program started next reads the script from disk.
    std::fclose(f);
    Result game = run("--headless --scene " + file + " --script " + script + " --prefs " + dir.file("p.sqlite3"));
    EXPECT_EQ(game.status, 0) << game.output;
    EXPECT_TRUE(has(game, "snapshot " + dir.file("limits.png"))) << game.output;
}

TEST(CommandLine, CheckSaysWhetherScenesAreSound) {
    // With no file named, the command still has scenes to check and reports them sound.
    Result good = run("check");
    EXPECT_EQ(good.status, 0) << good.output;
    EXPECT_TRUE(has(good, "are sound")) << good.output;
    Result bad = run("check " + Fixtures + "/scenes/Faulty.json");
    EXPECT_EQ(bad.status, 1);
    // One line a fault.
    EXPECT_TRUE(has(bad, "Faulty.json: B: unknown component \"NoSuchThing\"\n")) << bad.output;
    // A sound the build's clip list does not have.
    Result clip = run("check " + Fixtures + "/scenes/UnknownClip.json");
    EXPECT_EQ(clip.status, 1);
    EXPECT_TRUE(has(clip, "UnknownClip.json: Speaker: AudioSource.clip: no clip named \"Kaboom\" in the build's clip list"))
        << clip.output;
}

TEST(CommandLine, CheckRefusesFaultyLevelDataNamingThePlace) {
    const std::string file = Fixtures + "/scenes/FaultyLevels.json";
    Result check = run("check " + file);
    EXPECT_EQ(check.status, 1) << check.output;
    // The closing newlines make each message match to the end of its line. Levels and entries
    // count from 0, so Mission_OBJ[1] belongs to level 1.
    for (const char* fault : {
             "FaultyLevels.json: Alley Zone: ZoomBargManager: Enemy: a zone that spawns (MaxCount above 0) needs an enemy template\n",
             "FaultyLevels.json: GameManager: ObjectiveHandler: SpawnPointPlayer[1]: level 1 has no spawn point\n",
             "FaultyLevels.json: Control: RocketColisionChecker: Mission_OBJ[1]: level 1 has a mission object to destroy "
             "but no entry here\n",
             "FaultyLevels.json: Control: RocketColisionChecker: level 1 step 1: the mission object Crates has no "
             "CharacterHealth, so it can never be destroyed\n",
             "FaultyLevels.json: Control: RocketColisionChecker: Explosives[0]: Tank has no CharacterHealth, so it can "
             "never blow up\n"})
        EXPECT_TRUE(has(check, fault)) << fault << "\n" << check.output;
    // These two guard against reporting too much: a check that flagged every empty entry would
    // satisfy the list above but fail here.
    EXPECT_FALSE(has(check, "Idle Zone")) << "a zone that spawns nothing needs no template";
    EXPECT_FALSE(has(check, "Mission_OBJ[0]")) << "level 0 has no mission object, so it needs no entry";
}

}  // namespace
