// The preference store: a flat map of string keys to 32-bit ints, 32-bit floats and strings,
// kept in one SQLite file (WAL journal, synchronous=FULL) with an in-memory copy for reads.
#pragma once

#include <chrono>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace tg {

enum class PrefType { Int, Float, String };

const char* prefTypeName(PrefType type);  // "int", "float", "string"

using PrefValue = std::variant<std::int32_t, float, std::string>;

PrefType prefTypeOf(const PrefValue& value);
// The value as the command line shows it; a float in its shortest form that reads back exactly.
std::string prefValueText(const PrefValue& value);

struct PrefEntry {
    std::string key;
    PrefValue value;

    PrefType type() const { return prefTypeOf(value); }
};

class PrefStore;

// What PrefStore::open gives back: a store, or a message for the player naming the file and the fault.
struct PrefOpenResult {
    std::unique_ptr<PrefStore> store;
    std::string error;

    explicit operator bool() const { return store != nullptr; }
};

class PrefStore {
public:
    // How long a second opener waits for the game that holds the file before giving up.
    static constexpr std::chrono::milliseconds DefaultWait{2000};

    // Opens (creating it and its folders if needed) the store file and holds it, locked, until the
    // store is destroyed. A file that is not a readable store is moved aside (logged as an error)
    // and a fresh one is started; a file held by another running game is a failure. A file that
    // cannot be written (read-only, or in a read-only folder) opens read-only: it reads as it
    // stands and every write holds for the run only (logged once, saying it is read-only).
    static PrefOpenResult open(const std::string& path, std::chrono::milliseconds wait = DefaultWait);
    // A store that keeps its values in memory only, for a run without a file (and for unit tests).
    static std::unique_ptr<PrefStore> inMemory();

    ~PrefStore();
    PrefStore(const PrefStore&) = delete;
    PrefStore& operator=(const PrefStore&) = delete;

    // A key never written, or holding another type than asked for, reads as the default.
    // Reads come from memory only.
    std::int32_t getInt(std::string_view key, std::int32_t def) const;
    float getFloat(std::string_view key, float def) const;
    std::string getString(std::string_view key, std::string_view def) const;
    std::optional<PrefValue> find(std::string_view key) const;

    // Each write is committed to disk before it returns (inside a transaction, when the
    // transaction ends). On a write error (disk full, read-only file) the error is logged, false is
    // returned, and the value still holds in memory for the rest of the run, so the game plays on.
    bool setInt(std::string_view key, std::int32_t value);
    bool setFloat(std::string_view key, float value);
    bool setString(std::string_view key, std::string_view value);

    // Runs `writes` and saves every value they write in one transaction: all of them reach the
    // disk, or (logged) none do. Writes inside return true; the transaction's result says whether
    // they were saved. A transaction inside another joins it.
    // If `writes` throws, nothing of it is saved (the values still hold for the run).
    template <class F>
    bool transaction(F&& writes) {
        beginTransaction();
        try {
            writes();
        } catch (...) {
            endTransaction(false);
            throw;
        }
        return endTransaction(true);
    }
    void beginTransaction() { ++transactionDepth_; }
    // Ends one level; the outermost saves (or, with `save` false, drops) what was written inside.
    bool endTransaction(bool save);

    // Whether the file could only be opened for reading.
    bool readOnly() const { return readOnly_; }

    // Every entry, sorted by key (byte order).
    std::vector<PrefEntry> list() const;
    // Removes every key; false (and logged) when the file could not be changed.
    bool reset();

    // The file, or "" for an in-memory store.
    const std::string& path() const { return path_; }

private:
    PrefStore() = default;
    bool write(std::string_view key, PrefValue value);
    std::string commit(std::string_view key, const PrefValue& value);
    std::string transact(std::initializer_list<sqlite3_stmt*> statements);
    void bindUpsert(std::string_view key, const PrefValue& value);
    // Logs, once, that the file is read-only; `what` names what was not saved. Returns false.
    bool refuseReadOnly(const std::string& what);

    std::string path_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* begin_ = nullptr;
    sqlite3_stmt* commit_ = nullptr;
    sqlite3_stmt* rollback_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* deleteAll_ = nullptr;
    std::map<std::string, PrefValue, std::less<>> cache_;
    bool readOnly_ = false;
    bool readOnlyTold_ = false;
    int transactionDepth_ = 0;
    bool pendingReset_ = false;
    std::vector<std::string> pending_;  // keys written inside the open transaction, in order

    friend struct PrefStoreOpener;
};

// $XDG_DATA_HOME/townguard/prefs.sqlite3, or ~/.local/share/townguard/prefs.sqlite3 when the
// variable is unset, empty or not an absolute path.
std::string defaultPrefsPath();

}  // namespace tg
