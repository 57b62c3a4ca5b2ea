// `townguard prefs`: its output and exit statuses.
#include <gtest/gtest.h>

#include "apps/townguard/PrefsCommand.h"
#include "engine/prefs/PrefStore.h"
#include "support/ReadOnlyFile.h"
#include "support/TempDir.h"

#include <filesystem>
#include <sstream>

namespace {

// One finished run of the command. The two streams are kept apart so a test can tell an answer on
// out from a complaint on err.
struct CommandRun {
    int status;
    std::string out;
    std::string err;
};

CommandRun prefs(const std::string& file, std::vector<std::string> args) {
    // The option and its file go in front of the command words, so {"get", "Mode"} runs as --prefs
    // FILE get Mode. args is a copy, which leaves the caller's table as it was.
    args.insert(args.begin(), {"--prefs", file});
    std::ostringstream out, err;
    int status = tg::runPrefsCommand(args, out, err);
    return {status, out.str(), err.str()};
}

}  // namespace

TEST(PrefsCommand, SetsGetsListsAndResets) {
    tg::test::TempDir dir;
    const std::string file = dir.file("prefs.sqlite3");
    struct Step {
        std::vector<std::string> args;
        int status;
        std::string out;
    };
    // The steps share one file and depend on their order: each is a separate call that is given
    // only the path, so what a get prints was stored by an earlier set. The list comes out sorted
    // by key, not in the order of setting, and shows a newline or backslash in escaped form so
    // that each entry stays on one line.
    for (const Step& s : std::vector<Step>{
             {{"get", "TotalEarning"}, 1, ""},
             {{"set", "int", "TotalEarning", "450"}, 0, ""},
             {{"set", "int", "Level", "-2147483648"}, 0, ""},
             {{"set", "float", "Rewards", "0.02"}, 0, ""},
             {{"set", "string", "Mode", "Carrier Mode"}, 0, ""},
             {{"set", "string", "Note", "two\nlines\\"}, 0, ""},
             {{"get", "TotalEarning"}, 0, "450\n"},
             {{"get", "Rewards"}, 0, "0.02\n"},
             {{"get", "Mode"}, 0, "Carrier Mode\n"},
             {{"list"}, 0,
              "Level int -2147483648\nMode string Carrier Mode\nNote string two\\nlines\\\\\n"
              "Rewards float 0.02\nTotalEarning int 450\n"},
             {{"reset"}, 0, ""},
             {{"list"}, 0, ""},
             {{"get", "TotalEarning"}, 1, ""},
         }) {
        SCOPED_TRACE(testing::PrintToString(s.args));
        CommandRun r = prefs(file, s.args);
        EXPECT_EQ(r.status, s.status) << r.err;
        EXPECT_EQ(r.out, s.out);
        // This holds for the steps with status 1 too: a key that is not there is told by the
        // status alone, with nothing printed on either stream.
        EXPECT_EQ(r.err, "");
    }
}

TEST(PrefsCommand, AMistypedCommandIsAUsageFaultAndChangesNothing) {
    tg::test::TempDir dir;
    const std::string file = dir.file("prefs.sqlite3");
    struct Case {
        std::vector<std::string> args;
        std::string fault;
    };
    // These words are passed on whole instead of through prefs(), since some cases have the option
    // itself incomplete. The numbers sit just outside what fits: 2147483648 is one more than the
    // largest 32-bit int, and 1e60 is far above the largest float, about 3.4e38.
    for (const Case& c : std::vector<Case>{
             {{"--prefs", file}, "missing command"},
             {{"--prefs"}, "--prefs needs a FILE"},
             {{"--prefs", file, "frob"}, "unknown command 'frob'"},
             {{"--prefs", file, "--verbose", "list"}, "unknown option '--verbose'"},
             {{"--prefs", file, "get"}, "'get' needs a KEY"},
             {{"--prefs", file, "list", "x"}, "too many words after 'list'"},
             {{"--prefs", file, "set", "int", "Level"}, "'set' needs a type"},
             {{"--prefs", file, "set", "bool", "Sound", "1"}, "unknown type 'bool'"},
             {{"--prefs", file, "set", "int", "Level", "2147483648"}, "'2147483648' is not a 32-bit int"},
             {{"--prefs", file, "set", "int", "Level", "12abc"}, "'12abc' is not a 32-bit int"},
             {{"--prefs", file, "set", "int", "Level", ""}, "'' is not a 32-bit int"},
             {{"--prefs", file, "set", "float", "Rewards", "abc"}, "'abc' is not a finite 32-bit float"},
             {{"--prefs", file, "set", "float", "Rewards", "1e60"}, "'1e60' is not a finite 32-bit float"},
         }) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        std::ostringstream out, err;
        EXPECT_EQ(tg::runPrefsCommand(c.args, out, err), 2);
        EXPECT_EQ(out.str(), "");
        // Searching backwards from position 0 can only match at the very start, so this is a
        // "begins with" test.
        EXPECT_EQ(err.str().rfind("prefs: " + c.fault, 0), 0u) << err.str();
        EXPECT_NE(err.str().find("usage: townguard prefs"), std::string::npos);
    }
    EXPECT_FALSE(std::filesystem::exists(file)) << "no store was opened";
}

TEST(PrefsCommand, AStoreHeldByARunningGameIsReportedWithStatusOne) {
    tg::test::TempDir dir;
    const std::string file = dir.file("prefs.sqlite3");
    // The store stays open in this variable until the test ends, so the command below meets a file
    // that is in use.
    auto game = tg::PrefStore::open(file);
    ASSERT_TRUE(game) << game.error;
    CommandRun r = prefs(file, {"set", "int", "TotalEarning", "5"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "prefs: " + file + " is in use by another running game\n");
    // Read through the store that holds the file: the default 0 comes back, so the refused 5 never
    // got in.
    EXPECT_EQ(game.store->getInt("TotalEarning", 0), 0);
}

TEST(PrefsCommand, AReadOnlyStoreIsListedAndRefusesChangesSayingWhy) {
    tg::test::TempDir dir;
    const std::string file = dir.file("prefs.sqlite3");
    // The value has to be written while the file can still be changed; the checks below all expect
    // this 450.
    ASSERT_EQ(prefs(file, {"set", "int", "TotalEarning", "450"}).status, 0);
    tg::test::ReadOnlyFile readOnly(file);
    // Where the file stays writable the set below would succeed, and the test would fail for a
    // reason that has nothing to do with the command.
    if (!readOnly.made()) GTEST_SKIP() << "this file system cannot make a file read-only for this user";

    CommandRun list = prefs(file, {"list"});
    EXPECT_EQ(list.status, 0) << list.err;
    EXPECT_EQ(list.out, "TotalEarning int 450\n");
    CommandRun get = prefs(file, {"get", "TotalEarning"});
    EXPECT_EQ(get.out, "450\n");
    CommandRun set = prefs(file, {"set", "int", "TotalEarning", "9"});
    EXPECT_EQ(set.status, 1);
    EXPECT_NE(set.err.find("TotalEarning was not saved to " + file + ": the file is read-only"), std::string::npos)
        << set.err;
    EXPECT_EQ(prefs(file, {"get", "TotalEarning"}).out, "450\n");
}
