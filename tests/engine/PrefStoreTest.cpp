// The preference store: types and defaults, durability, broken and busy files, the facade.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/prefs/PrefStore.h"
#include "engine/prefs/Prefs.h"
#include "support/ReadOnlyFile.h"
#include "support/TempDir.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

namespace fs = std::filesystem;
using tg::PrefStore;
using tg::PrefValue;

namespace {

// Opens the store and hands its ownership to the caller, so the file stays open until that pointer
// is reset or leaves scope. EXPECT records a failed open without ending the test, since gtest's
// ASSERT macros cannot be used in a function that returns a value.
std::unique_ptr<PrefStore> openOrFail(const std::string& path) {
    auto opened = PrefStore::open(path);
    EXPECT_TRUE(opened) << opened.error;
    return std::move(opened.store);
}

// Binary mode keeps the bytes exact for comparison. A file that cannot be opened reads as an empty
// string.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces whatever the file held. The stream is a temporary, so it is flushed and closed by the
// end of the statement and the bytes are there for the next call.
void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Runs `body` in a child process and returns how it ended (waitpid status).
int inChild(const std::function<int()>& body) {
    // The child works on a copy of the parent's memory, so a gtest failure recorded there would
    // never reach the parent. Bodies therefore report through distinct exit codes such as 10, 11
    // and 12, or by dying from a signal.
    pid_t pid = fork();
    // _exit ends the child without running the test program's exit handlers or going on with the
    // remaining tests.
    if (pid == 0) _exit(body());
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
}

// One row of the table below. Writing and reading are separate functions because the read runs
// twice against the same expectation: on the store that wrote, then on a reopened one.
struct ReadCase {
    const char* what;
    std::function<void(PrefStore&)> write;
    std::function<PrefValue(const PrefStore&)> read;
    PrefValue expected;
};

}  // namespace

TEST(PrefStore, ReadsTheWrittenValueOrTheDefaultAlsoAfterReopening) {
    // Each default differs from what was stored, so a result shows where it came from. A value is
    // not converted between types: int 3 read as a float gives the default 9.5, and string "3"
    // read as an int gives 8.
    const std::vector<ReadCase> cases = {
        {"int never written", [](PrefStore&) {}, [](auto& s) { return s.getInt("k", 7); }, 7},
        {"float never written", [](PrefStore&) {}, [](auto& s) { return s.getFloat("k", 1.5f); }, 1.5f},
        {"string never written", [](PrefStore&) {}, [](auto& s) { return s.getString("k", "d"); }, "d"},
        {"int", [](PrefStore& s) { s.setInt("k", -42); }, [](auto& s) { return s.getInt("k", 0); }, -42},
        {"largest int", [](PrefStore& s) { s.setInt("k", INT_MAX); }, [](auto& s) { return s.getInt("k", 0); },
         INT_MAX},
        {"smallest int", [](PrefStore& s) { s.setInt("k", INT_MIN); }, [](auto& s) { return s.getInt("k", 0); },
         INT_MIN},
        {"float", [](PrefStore& s) { s.setFloat("k", 0.02f); }, [](auto& s) { return s.getFloat("k", 0); }, 0.02f},
        {"string", [](PrefStore& s) { s.setString("k", "Carrier é"); }, [](auto& s) { return s.getString("k", ""); },
         "Carrier é"},
        {"empty string", [](PrefStore& s) { s.setString("k", ""); }, [](auto& s) { return s.getString("k", "d"); },
         ""},
        {"int read as float", [](PrefStore& s) { s.setInt("k", 3); }, [](auto& s) { return s.getFloat("k", 9.5f); },
         9.5f},
        {"int read as string", [](PrefStore& s) { s.setInt("k", 3); }, [](auto& s) { return s.getString("k", "d"); },
         "d"},
        {"float read as int", [](PrefStore& s) { s.setFloat("k", 3.0f); }, [](auto& s) { return s.getInt("k", 8); },
         8},
        {"string read as int", [](PrefStore& s) { s.setString("k", "3"); }, [](auto& s) { return s.getInt("k", 8); },
         8},
        {"int overwritten by a string, read as int",
         [](PrefStore& s) {
             // The later write replaces the type along with the value: after "x" is stored, getInt
             // returns its default 8, not the earlier 3.
             s.setInt("k", 3);
             s.setString("k", "x");
         },
         [](auto& s) { return s.getInt("k", 8); }, 8},
        {"overwritten int", [](PrefStore& s) { s.setInt("k", 1), s.setInt("k", 2); },
         [](auto& s) { return s.getInt("k", 0); }, 2},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.what);
        // All rows use the key "k", so each needs its own folder to start from an empty store.
        tg::test::TempDir dir;
        const std::string path = dir.file("prefs.sqlite3");
        {
            // The inner scope closes this store before the file is opened again; a second open
            // while it is still held would be refused.
            auto store = openOrFail(path);
            c.write(*store);
            EXPECT_EQ(c.read(*store), c.expected) << "while open";
        }
        auto reopened = openOrFail(path);
        EXPECT_EQ(c.read(*reopened), c.expected) << "after reopening";
    }
}

TEST(PrefStore, ListsEntriesSortedByKeyAndResetRemovesThemForGood) {
    tg::test::TempDir dir;
    const std::string path = dir.file("nested/folders/prefs.sqlite3");  // folders are created
    {
        // Written as Mode, TotalEarning, Rewards but expected as Mode, Rewards, TotalEarning,
        // which tells key order from insertion order.
        auto store = openOrFail(path);
        store->setString("Mode", "Training");
        store->setInt("TotalEarning", 450);
        store->setFloat("Rewards", 0.02f);
        const auto entries = store->list();
        // ASSERT rather than EXPECT, because the lines below index three entries.
        ASSERT_EQ(entries.size(), 3u);
        EXPECT_EQ(entries[0].key, "Mode");
        EXPECT_EQ(entries[0].type(), tg::PrefType::String);
        EXPECT_EQ(entries[1].key, "Rewards");
        EXPECT_EQ(entries[1].type(), tg::PrefType::Float);
        EXPECT_EQ(entries[2].key, "TotalEarning");
        EXPECT_EQ(entries[2].value, PrefValue(450));
        EXPECT_TRUE(store->reset());
        EXPECT_TRUE(store->list().empty());
        EXPECT_EQ(store->getInt("TotalEarning", -1), -1);
    }
    // An empty list after reopening shows that the reset reached the file and not just the values
    // in memory.
    EXPECT_TRUE(openOrFail(path)->list().empty());
}

TEST(PrefStore, KeysAndValuesThatLookLikeSqlAreStoredLiterally) {
    tg::test::TempDir dir;
    const std::string path = dir.file("prefs.sqlite3");
    // The leading quote would close a string literal if keys or values were pasted into the SQL
    // text. It serves as both key and value.
    const std::string evil = "'; DROP TABLE prefs; --";
    {
        auto store = openOrFail(path);
        store->setInt("TotalEarning", 5);
        store->setString(evil, evil);
        // This key differs from the previous one only by a trailing double quote, so both quote
        // characters are covered and the two must stay separate entries, making three in the list.
        store->setInt(evil + "\"", 1);
    }
    auto store = openOrFail(path);
    EXPECT_EQ(store->getString(evil, ""), evil);
    EXPECT_EQ(store->getInt(evil + "\"", 0), 1);
    EXPECT_EQ(store->getInt("TotalEarning", 0), 5);
    EXPECT_EQ(store->list().size(), 3u);
}

TEST(PrefStore, AWriteThatReturnedSurvivesTheProcessBeingKilled) {
    tg::test::TempDir dir;
    const std::string path = dir.file("prefs.sqlite3");
    const int status = inChild([&] {
        // Opened inside the child, so the connection belongs to the process that is killed and the
        // parent holds nothing on the file.
        auto opened = PrefStore::open(path);
        if (!opened) return 10;
        opened.store->setInt("TotalEarning", 1234);
        raise(SIGKILL);  // no destructor, no close, no checkpoint
        return 11;
    });
    // Checked first, because exit code 10 or 11 would mean the kill never happened and the value
    // below would prove nothing.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "child status " << status;
    EXPECT_EQ(openOrFail(path)->getInt("TotalEarning", 0), 1234);
}

TEST(PrefStore, AFileThatIsNoStoreIsMovedAsideAndAFreshStoreStarts) {
    // A real store of some size, to be cut short below.
    tg::test::TempDir source;
    const std::string real = source.file("real.sqlite3");
    {
        auto store = openOrFail(real);
        for (int i = 0; i < 500; ++i) store->setString("key" + std::to_string(i), std::string(200, 'x'));
    }
    const std::string full = readFile(real);
    // The values alone come to 500 × 200 = 100,000 bytes, so half of the file is certain to lose
    // stored data.
    ASSERT_GT(full.size(), 100000u);

    struct Case {
        const char* what;
        std::string bytes;
    };
    // The three rows fail at different depths: no valid header at all, a valid header with half
    // the content gone, and the first 100 bytes, which are SQLite's file header, followed by 8000
    // filler bytes.
    const std::vector<Case> cases = {
        {"garbage", "this is not a database, just some bytes\n"},
        {"truncated store", full.substr(0, full.size() / 2)},
        {"store header then garbage", full.substr(0, 100) + std::string(8000, '\x5a')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tg::test::TempDir dir;
        const std::string path = dir.file("prefs.sqlite3");
        writeFile(path, c.bytes);
        // SQLite looks for a write-ahead journal under this name. It has to move together with its
        // file, or it would be left lying beside the fresh store.
        writeFile(path + "-wal", "stale journal");
        // Capturing starts before the open, since that is when the error is logged.
        tg::LogCapture log;
        {
            auto store = openOrFail(path);
            ASSERT_TRUE(store);
            EXPECT_TRUE(store->list().empty());
            EXPECT_TRUE(store->setInt("TotalEarning", 7));
        }
        EXPECT_EQ(openOrFail(path)->getInt("TotalEarning", 0), 7);

        std::vector<std::string> moved;
        for (const auto& e : fs::directory_iterator(dir.path()))
            if (e.path().filename().string().starts_with("prefs.sqlite3.broken-")) moved.push_back(e.path().string());
        ASSERT_EQ(moved.size(), 2u) << "the file and its journal, moved aside";
        // Directory order is unspecified. After sorting, the main file comes first because its
        // name is a prefix of the one ending in "-wal".
        std::sort(moved.begin(), moved.end());
        EXPECT_EQ(readFile(moved[0]), c.bytes);
        EXPECT_EQ(moved[1], moved[0] + "-wal");
        EXPECT_EQ(readFile(moved[1]), "stale journal");
        const auto errors = log.messages(tg::LogLevel::Error);
        ASSERT_EQ(errors.size(), 1u);
        // The trailing space matters: the moved file's name also starts with this path but
        // continues with ".broken-", so the bare path would match even if only the new name were
        // logged.
        EXPECT_NE(errors[0].find(path + " "), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find(moved[0]), std::string::npos) << errors[0];
    }
}

TEST(PrefStore, ASecondGameOpeningTheFileWaitsBrieflyAndFails) {
    tg::test::TempDir dir;
    const std::string path = dir.file("prefs.sqlite3");
    // Two pipes order the processes: the child reports on `ready` that it holds the file, and the
    // parent releases it through `done`.
    int ready[2], done[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(done), 0);
    pid_t pid = fork();
    if (pid == 0) {  // the running game
        close(ready[0]);
        // The child must drop its own copy of the write end, or its read on `done` would never see
        // end of file.
        close(done[1]);
        auto opened = PrefStore::open(path);
        char c = opened ? '1' : '0';
        (void)!write(ready[1], &c, 1);
        (void)!read(done[0], &c, 1);  // until the parent closes its end
        _exit(0);
    }
    // With this end closed, a child that dies before reporting makes the read below return 0
    // instead of blocking forever.
    close(ready[1]);
    close(done[0]);
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    ASSERT_EQ(c, '1');

    const auto start = std::chrono::steady_clock::now();
    auto second = PrefStore::open(path);
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_FALSE(second);
    EXPECT_EQ(second.error, "prefs: " + path + " is in use by another running game");
    // The open is called without a timeout, so this checks that the default wait lasts at least
    // 1.5 seconds before giving up.
    EXPECT_GE(waited, std::chrono::milliseconds(1500));
    EXPECT_TRUE(fs::exists(path)) << "a busy file is never moved aside";

    // Closing the last write end ends the child's read and lets it exit. Waiting for it ensures
    // its hold on the file is gone before the next open.
    close(done[1]);
    waitpid(pid, nullptr, 0);
    EXPECT_TRUE(PrefStore::open(path)) << "free again once that game has ended";
    close(ready[0]);
}

TEST(PrefStore, ASecondStoreInTheSameProcessIsRefusedToo) {
    tg::test::TempDir dir;
    const std::string path = dir.file("prefs.sqlite3");
    auto first = openOrFail(path);
    first->setInt("Level", 3);
    // A short explicit timeout keeps the test quick, as the first store is held throughout and
    // waiting cannot help.
    auto second = PrefStore::open(path, std::chrono::milliseconds(50));
    EXPECT_FALSE(second);
    EXPECT_NE(second.error.find("in use by another running game"), std::string::npos);
    first->setInt("Level", 4);  // the owner is undisturbed
    // The owner has to close before the file can be opened to check the value.
    first.reset();
    EXPECT_EQ(openOrFail(path)->getInt("Level", 0), 4);
}

TEST(PrefStore, AWriteTheDiskRefusesIsLoggedAndHoldsForTheRun) {
    tg::test::TempDir dir;
    const std::string path = dir.file("prefs.sqlite3");
    const int status = inChild([&] {
        auto opened = PrefStore::open(path);
        // Saved before the limit is set, so the file holds 100 as the known value to fall back to.
        if (!opened || !opened.store->setInt("TotalEarning", 100)) return 10;
        // No file may grow any more: the next journal append fails as on a full disk.
        signal(SIGXFSZ, SIG_IGN);
        // Going past this limit raises SIGXFSZ, which kills a process by default. With the signal
        // ignored the write fails with an error instead. The limit applies to the child alone, so
        // the parent can still write.
        rlimit limit{0, 0};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 11;
        tg::LogCapture log;
        if (opened.store->setInt("TotalEarning", 200)) return 12;
        if (!log.containsSubstring(tg::LogLevel::Error, "prefs: cannot save TotalEarning to " + path)) return 13;
        // The refused value stays readable in memory: 200 here, while the file keeps 100.
        if (opened.store->getInt("TotalEarning", 0) != 200) return 14;
        return 0;
    });
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(openOrFail(path)->getInt("TotalEarning", 0), 100) << "the refused write never reached the file";
}

TEST(PrefStore, DefaultFileIsInTheUsersDataFolder) {
    const char* home = std::getenv("HOME");
    if (!home || !*home) GTEST_SKIP() << "HOME is not set";
    const std::string homeData = std::string(home) + "/.local/share/townguard/prefs.sqlite3";
    const char* saved = std::getenv("XDG_DATA_HOME");
    // Copied because later setenv calls may invalidate the pointer that getenv returned.
    const std::string savedValue = saved ? saved : "";

    setenv("XDG_DATA_HOME", "/data/here", 1);
    EXPECT_EQ(tg::defaultPrefsPath(), "/data/here/townguard/prefs.sqlite3");
    setenv("XDG_DATA_HOME", "", 1);
    EXPECT_EQ(tg::defaultPrefsPath(), homeData);
    setenv("XDG_DATA_HOME", "relative/dir", 1);  // the XDG rules say to ignore it
    EXPECT_EQ(tg::defaultPrefsPath(), homeData);
    unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(tg::defaultPrefsPath(), homeData);

    // Restores the caller's setting for later tests. If there was none, the variable is already
    // unset by the step above.
    if (saved) setenv("XDG_DATA_HOME", savedValue.c_str(), 1);
}

TEST(Prefs, ServesTheEnginesStoreAndFromMemoryUntilItHasOne) {
    tg::test::TempDir dir;
    auto store = openOrFail(dir.file("prefs.sqlite3"));
    // Ownership moves to the engine below. This plain pointer lets the test look into the same
    // store, and is valid only while that engine lives.
    tg::PrefStore* file = store.get();
    {
        tg::Engine engine;
        tg::Prefs::setInt("Sound", 1);
        EXPECT_EQ(tg::Prefs::getInt("Sound", 0), 1);
        EXPECT_EQ(tg::Prefs::store().path(), "") << "an engine given no store gets one in memory";

        engine.add<tg::PrefsSystem>(std::move(store));
        // The 1 written earlier went to the memory store and is not carried over, so the default 0
        // comes back.
        EXPECT_EQ(tg::Prefs::getInt("Sound", 0), 0) << "the engine's store, not the memory one";
        tg::Prefs::setString("Mode", "Carrier");
        tg::Prefs::setFloat("Rewards", 0.04f);
        EXPECT_EQ(file->getString("Mode", ""), "Carrier");
        EXPECT_EQ(tg::Prefs::getFloat("Rewards", 0), 0.04f);

        // Created while the first engine still exists, so the facade must follow the newer one.
        tg::Engine next;  // a new run: its own store, nothing of the last one's
        EXPECT_EQ(tg::Prefs::getString("Mode", "none"), "none");
    }
    EXPECT_EQ(openOrFail(dir.file("prefs.sqlite3"))->getString("Mode", ""), "Carrier") << "saved, and closed with its engine";
}

TEST(PrefStore, ATransactionSavesAllItsWritesOrNone) {
    // Each row starts from level 4 and 100 coins, and the transaction writes 5 and 550. The
    // expected pair is wholly old or wholly new, never a mix such as 5 and 100.
    struct Case {
        const char* what;
        bool killInside;  // killed before the transaction ends
        int expectedLevel, expectedCoins;
    } cases[] = {
        {"killed half-way: neither write was saved", true, 4, 100},
        {"killed after it ended: both were", false, 5, 550},
    };
    for (const Case& c : cases) {
        tg::test::TempDir dir;
        const std::string path = dir.file("prefs.sqlite3");
        {
            auto store = openOrFail(path);
            store->setInt("UnlockedLevel", 4);
            store->setInt("TotalEarning", 100);
        }
        const int status = inChild([&] {
            auto opened = PrefStore::open(path);
            if (!opened) return 10;
            PrefStore& s = *opened.store;
            s.transaction([&] {
                s.setInt("UnlockedLevel", 5);
                s.transaction([&] { s.setInt("TotalEarning", 550); });  // an inner one joins the outer
                // _exit because a return would only leave this lambda and not end the child.
                if (s.getInt("TotalEarning", 0) != 550) _exit(12);     // read back at once, in memory
                if (c.killInside) raise(SIGKILL);
            });
            // Kills the process with the store still open, so the saved values cannot be owed to a
            // clean close.
            raise(SIGKILL);
            return 11;
        });
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << c.what << ": child status " << status;
        auto store = openOrFail(path);
        EXPECT_EQ(store->getInt("UnlockedLevel", 0), c.expectedLevel) << c.what;
        EXPECT_EQ(store->getInt("TotalEarning", 0), c.expectedCoins) << c.what;
    }
}

TEST(PrefStore, ATransactionTheDiskRefusesSavesNoneAndSaysWhich) {
    tg::test::TempDir dir;
    const std::string path = dir.file("prefs.sqlite3");
    const int status = inChild([&] {
        auto opened = PrefStore::open(path);
        if (!opened || !opened.store->setInt("TotalEarning", 100)) return 10;
        signal(SIGXFSZ, SIG_IGN);
        rlimit limit{0, 0};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 11;
        tg::LogCapture log;
        PrefStore& s = *opened.store;
        // The result covers the whole transaction, so the return values of the single writes
        // inside are not looked at.
        bool saved = s.transaction([&] {
            s.setInt("UnlockedLevel", 5);
            s.setInt("TotalEarning", 550);
            s.setFloat("Rewards", 0.02f);
        });
        if (saved) return 12;
        // The message names the keys in the order they were written, which lets one record account
        // for three lost values.
        if (!log.containsSubstring(tg::LogLevel::Error,
                                   "prefs: cannot save UnlockedLevel, TotalEarning, Rewards to " + path))
            return 13;
        if (log.messages(tg::LogLevel::Error).size() != 1) return 14;  // one record for the whole transaction
        if (s.getInt("TotalEarning", 0) != 550 || s.getInt("UnlockedLevel", 0) != 5) return 15;
        return 0;
    });
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    auto store = openOrFail(path);
    EXPECT_EQ(store->getInt("TotalEarning", 0), 100);
    // find tells a missing key from a stored one, which getInt with a default could not do as
    // plainly.
    EXPECT_FALSE(store->find("UnlockedLevel"));
}

TEST(PrefStore, AReadOnlyFileIsReadAndSaysItIsReadOnly) {
    tg::test::TempDir dir;
    const std::string path = dir.file("prefs.sqlite3");
    {
        // Filled and closed while the file is still writable; the two entries are what the
        // read-only open must return.
        auto store = openOrFail(path);
        store->setInt("TotalEarning", 750);
        store->setString("Mode", "Carrier Mode");
    }
    tg::test::ReadOnlyFile readOnly(path);
    if (!readOnly.made()) GTEST_SKIP() << "this file system cannot make a file read-only for this user";

    tg::LogCapture log;
    auto opened = PrefStore::open(path);
    ASSERT_TRUE(opened) << opened.error;
    PrefStore& s = *opened.store;
    EXPECT_TRUE(s.readOnly());
    EXPECT_TRUE(log.containsSubstring(tg::LogLevel::Warn, "prefs: " + path + " is read-only"));
    EXPECT_EQ(s.getInt("TotalEarning", 0), 750);
    EXPECT_EQ(s.list().size(), 2u);

    // Writes hold for the run; the first says why it was not saved, once.
    EXPECT_FALSE(s.setInt("TotalEarning", 900));
    // This refusal and the reset after it add no further record: the count below stays at 1, and
    // the message names TotalEarning because that was the first change refused.
    EXPECT_FALSE(s.transaction([&] { s.setInt("Level", 3); }));
    // Returns false because the file is unchanged, yet it still empties the values in memory, so
    // Level reads as 0 afterwards.
    EXPECT_FALSE(s.reset());
    EXPECT_EQ(log.count(tg::LogLevel::Error, "prefs: " + path +
                                                 " is read-only; TotalEarning and every later change hold for this run only"),
              1u);
    EXPECT_FALSE(log.containsSubstring(tg::LogLevel::Error, "disk I/O error"));
    EXPECT_EQ(s.getInt("Level", 0), 0);  // the reset held in memory too
    // Drops the values held for the run. The reopened store reads 750 from the file, so neither
    // the 900 nor the reset got there.
    opened.store.reset();
    EXPECT_EQ(openOrFail(path)->getInt("TotalEarning", 0), 750);
}
