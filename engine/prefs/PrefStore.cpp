// The preference store on SQLite: this file is the only one that includes sqlite3.h.
//
// The file holds one table, prefs(key, type, value). The connection runs in WAL mode with
// synchronous=FULL, so a write that returned has reached the disk, and in exclusive locking mode,
// so the game that opened the file holds it until it closes it and a second opener is refused.
// Keys and values reach SQL only as bound parameters.
#include "engine/prefs/PrefStore.h"

#include "engine/core/Log.h"

#include <sqlite3.h>

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace tg {

const char* prefTypeName(PrefType type) {
    switch (type) {
        case PrefType::Int: return "int";
        case PrefType::Float: return "float";
        case PrefType::String: return "string";
    }
    return "int";
}

PrefType prefTypeOf(const PrefValue& value) {
    if (std::holds_alternative<std::int32_t>(value)) return PrefType::Int;
    if (std::holds_alternative<float>(value)) return PrefType::Float;
    return PrefType::String;
}

std::string prefValueText(const PrefValue& value) {
    if (auto* i = std::get_if<std::int32_t>(&value)) return std::to_string(*i);
    if (auto* f = std::get_if<float>(&value)) {
        char buf[64];
        auto [end, ec] = std::to_chars(buf, buf + sizeof buf, *f);
        return ec == std::errc() ? std::string(buf, end) : std::to_string(*f);
    }
    return std::get<std::string>(value);
}

namespace {

// How an attempt to open the file ended.
enum class Outcome { Ok, InUse, Broken, Failed };

struct Attempt {
    Outcome outcome = Outcome::Ok;
    std::string detail;  // SQLite's own words for the fault
};

Outcome classify(int rc) {
    switch (rc & 0xff) {
        case SQLITE_OK: return Outcome::Ok;
        case SQLITE_BUSY:
        case SQLITE_LOCKED: return Outcome::InUse;
        case SQLITE_NOTADB:
        case SQLITE_CORRUPT:
        case SQLITE_ERROR:  // the file is a database, but its prefs table is not ours
            return Outcome::Broken;
        default: return Outcome::Failed;
    }
}

Attempt fault(sqlite3* db, int rc) {
    return {classify(rc), db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)};
}

// Runs one statement without parameters; `firstValue` receives the first column of the first row.
int execute(sqlite3* db, const char* sql, std::string* firstValue = nullptr) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    if (rc != SQLITE_OK) return rc;
    bool first = true;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        if (first && firstValue) {
            auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
            *firstValue = text ? text : "";
        }
        first = false;
    }
    sqlite3_finalize(stmt);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

std::string columnText(sqlite3_stmt* stmt, int col) {
    auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, col));
    return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt, col))) : std::string();
}

// The value of one stored row, or nothing when the row does not hold what its type says
// (a file edited by hand); such a key reads as the default.
std::optional<PrefValue> rowValue(sqlite3_stmt* stmt) {
    const std::string type = columnText(stmt, 1);
    const int kind = sqlite3_column_type(stmt, 2);
    if (type == "int" && kind == SQLITE_INTEGER) {
        sqlite3_int64 v = sqlite3_column_int64(stmt, 2);
        if (v >= INT32_MIN && v <= INT32_MAX) return PrefValue(static_cast<std::int32_t>(v));
    } else if (type == "float" && (kind == SQLITE_FLOAT || kind == SQLITE_INTEGER)) {
        double v = sqlite3_column_double(stmt, 2);
        if (!std::isfinite(v) || std::fabs(v) <= FLT_MAX) return PrefValue(static_cast<float>(v));
    } else if (type == "string" && kind == SQLITE_TEXT) {
        return PrefValue(columnText(stmt, 2));
    }
    return std::nullopt;
}

// The first `n` bytes of the file ("" when it is missing or empty).
std::string fileStart(const std::string& path, std::size_t n) {
    std::string bytes(n, '\0');
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return {};
    bytes.resize(std::fread(bytes.data(), 1, n, f));
    std::fclose(f);
    return bytes;
}

std::string timestamp() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &local);
    return buf;
}

// "prefs.sqlite3.broken-20240101-120000", with "-2", "-3" ... if that name is taken.
std::string brokenName(const std::string& path) {
    const std::string base = path + ".broken-" + timestamp();
    std::string name = base;
    std::error_code ec;
    for (int n = 2; fs::exists(name, ec) || fs::exists(name + "-wal", ec); ++n) name = base + "-" + std::to_string(n);
    return name;
}

}  // namespace

// Opening is a few steps that each may fail; kept out of the header.
struct PrefStoreOpener {
    static void close(PrefStore& s) {
        for (sqlite3_stmt** stmt : {&s.begin_, &s.commit_, &s.rollback_, &s.upsert_, &s.deleteAll_}) {
            sqlite3_finalize(*stmt);
            *stmt = nullptr;
        }
        if (s.db_) sqlite3_close(s.db_);
        s.db_ = nullptr;
        s.cache_.clear();
    }

    static Attempt attempt(PrefStore& s, std::chrono::milliseconds wait) {
        // SQLite would delete the journal files next to a file that is no database at all; such a
        // file is recognised here, before SQLite touches it.
        if (std::string head = fileStart(s.path_, 16); !head.empty() && head != std::string("SQLite format 3", 16))
            return {Outcome::Broken, "file is not a database"};

        int rc = sqlite3_open_v2(s.path_.c_str(), &s.db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        if (rc != SQLITE_OK) {
            Attempt a{Outcome::Failed, s.db_ ? sqlite3_errmsg(s.db_) : sqlite3_errstr(rc)};
            if ((rc & 0xff) == SQLITE_NOTADB || (rc & 0xff) == SQLITE_CORRUPT) a.outcome = Outcome::Broken;
            return a;
        }
        sqlite3_extended_result_codes(s.db_, 1);
        // Until the file proves sound, closing it must leave its journal alone (no checkpoint).
        sqlite3_db_config(s.db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        sqlite3_busy_timeout(s.db_, static_cast<int>(wait.count()));

        // Exclusive locking first, so that the lock taken on the first access is never released.
        std::string mode;
        if ((rc = execute(s.db_, "PRAGMA locking_mode=EXCLUSIVE")) != SQLITE_OK) return fault(s.db_, rc);
        if ((rc = execute(s.db_, "PRAGMA journal_mode=WAL", &mode)) != SQLITE_OK) return fault(s.db_, rc);
        if (mode != "wal") return {Outcome::Failed, "cannot use a WAL journal (journal mode " + mode + ")"};
        if ((rc = execute(s.db_, "PRAGMA synchronous=FULL")) != SQLITE_OK) return fault(s.db_, rc);
        std::string check;
        if ((rc = execute(s.db_, "PRAGMA quick_check", &check)) != SQLITE_OK) return fault(s.db_, rc);
        if (check != "ok") return {Outcome::Broken, "integrity check: " + check};
        // Taking the write lock now holds the file for the store's lifetime.
        if ((rc = execute(s.db_, "BEGIN IMMEDIATE")) != SQLITE_OK) return fault(s.db_, rc);
        rc = execute(s.db_, "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value)");
        if (rc == SQLITE_OK) rc = execute(s.db_, "COMMIT");
        if (rc != SQLITE_OK) return fault(s.db_, rc);

        struct Prepared {
            sqlite3_stmt** stmt;
            const char* sql;
        };
        for (auto [stmt, sql] : {
                 Prepared{&s.begin_, "BEGIN IMMEDIATE"},
                 Prepared{&s.commit_, "COMMIT"},
                 Prepared{&s.rollback_, "ROLLBACK"},
                 Prepared{&s.upsert_,
                          "INSERT INTO prefs(key, type, value) VALUES(?1, ?2, ?3) "
                          "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value"},
                 Prepared{&s.deleteAll_, "DELETE FROM prefs"},
             }) {
            if ((rc = sqlite3_prepare_v3(s.db_, sql, -1, SQLITE_PREPARE_PERSISTENT, stmt, nullptr)) != SQLITE_OK)
                return fault(s.db_, rc);
        }

        if (Attempt a = readRows(s, false); a.outcome != Outcome::Ok) return a;
        sqlite3_db_config(s.db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
        return {};
    }

    // A file this process may not change: read as it stands, without locking or a journal of our
    // own. Where SQLite cannot even keep its shared-memory file beside it (a read-only folder),
    // the file is read as immutable.
    static Attempt attemptReadOnly(PrefStore& s, std::chrono::milliseconds wait) {
        if (std::string head = fileStart(s.path_, 16); !head.empty() && head != std::string("SQLite format 3", 16))
            return {Outcome::Failed, "the file is read-only and not a preference store"};
        for (bool immutable : {false, true}) {
            std::string name = immutable ? "file:" + uriPath(s.path_) + "?immutable=1" : s.path_;
            int rc = sqlite3_open_v2(name.c_str(), &s.db_, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
            if (rc == SQLITE_OK) {
                sqlite3_extended_result_codes(s.db_, 1);
                sqlite3_busy_timeout(s.db_, static_cast<int>(wait.count()));
                Attempt a = readRows(s, true);
                if (a.outcome == Outcome::Ok) return a;
                if (immutable) return a;
            } else if (immutable) {
                return fault(s.db_, rc);
            }
            close(s);
        }
        return {Outcome::Failed, "cannot be read"};
    }

    // A path as the path part of an SQLite file: URI.
    static std::string uriPath(const std::string& path) {
        std::string out;
        for (char c : path) {
            if (c == '%' || c == '?' || c == '#') {
                char buf[4];
                std::snprintf(buf, sizeof buf, "%%%02X", static_cast<unsigned char>(c));
                out += buf;
            } else {
                out += c;
            }
        }
        return out;
    }

    // Reads every row into the cache; a read-only file without our table reads as empty.
    static Attempt readRows(PrefStore& s, bool readOnly) {
        int rc;
        if (readOnly) {
            std::string check;
            if ((rc = execute(s.db_, "PRAGMA quick_check", &check)) != SQLITE_OK) return fault(s.db_, rc);
            if (check != "ok") return {Outcome::Failed, "integrity check: " + check};
            std::string table;
            rc = execute(s.db_, "SELECT name FROM sqlite_master WHERE type = 'table' AND name = 'prefs'", &table);
            if (rc != SQLITE_OK) return fault(s.db_, rc);
            if (table.empty()) return {};
        }
        sqlite3_stmt* select = nullptr;
        if ((rc = sqlite3_prepare_v2(s.db_, "SELECT key, type, value FROM prefs", -1, &select, nullptr)) != SQLITE_OK)
            return fault(s.db_, rc);
        while ((rc = sqlite3_step(select)) == SQLITE_ROW) {
            std::string key = columnText(select, 0);
            if (auto value = rowValue(select)) {
                s.cache_.insert_or_assign(std::move(key), std::move(*value));
            } else {
                Log::warn("prefs: " + s.path_ + ": key " + key + " holds no readable " + columnText(select, 1) +
                          " value; it reads as the default");
            }
        }
        sqlite3_finalize(select);
        if (rc != SQLITE_DONE) return fault(s.db_, rc);
        return {};
    }

    // Moves the file and its journal files aside under one new name; the old data stays on disk.
    static std::string moveAside(const std::string& path, std::string& broken) {
        broken = brokenName(path);
        std::error_code ec;
        fs::rename(path, broken, ec);
        if (ec) return ec.message();
        for (const char* suffix : {"-wal", "-shm", "-journal"}) {
            if (fs::exists(path + suffix, ec)) {
                fs::rename(path + suffix, broken + suffix, ec);
                if (ec) return ec.message();
            }
        }
        return {};
    }
};

PrefOpenResult PrefStore::open(const std::string& path, std::chrono::milliseconds wait) {
    std::unique_ptr<PrefStore> s(new PrefStore());
    s->path_ = path;

    std::error_code ec;
    const fs::path parent = fs::path(path).parent_path();
    if (!parent.empty() && !fs::exists(parent, ec)) {
        fs::create_directories(parent, ec);
        if (ec) return {nullptr, "prefs: cannot create the folder " + parent.string() + ": " + ec.message()};
    }

    // A file (or folder) this process may not write is opened for reading only, rather than
    // failing with SQLite's "disk I/O error" when the journal cannot be written.
    const std::string folder = parent.empty() ? std::string(".") : parent.string();
    if (fs::exists(path, ec) && (::access(path.c_str(), W_OK) != 0 || ::access(folder.c_str(), W_OK) != 0)) {
        Attempt ro = PrefStoreOpener::attemptReadOnly(*s, wait);
        if (ro.outcome != Outcome::Ok) return {nullptr, "prefs: " + path + " is read-only and cannot be read: " + ro.detail};
        s->readOnly_ = true;
        Log::warn("prefs: " + path + " is read-only: it is read as it stands, and nothing this run changes is saved");
        return {std::move(s), {}};
    }
    if (!fs::exists(path, ec) && ::access(folder.c_str(), W_OK) != 0)
        return {nullptr, "prefs: cannot create " + path + ": the folder " + folder + " is read-only"};

    Attempt a = PrefStoreOpener::attempt(*s, wait);
    if (a.outcome == Outcome::Broken) {
        PrefStoreOpener::close(*s);
        std::string broken;
        if (std::string why = PrefStoreOpener::moveAside(path, broken); !why.empty())
            return {nullptr, "prefs: " + path + " is not a readable preference store (" + a.detail +
                                 ") and cannot be moved aside: " + why};
        Log::error("prefs: " + path + " is not a readable preference store (" + a.detail + "); moved it to " +
                   broken + " and started a new one");
        a = PrefStoreOpener::attempt(*s, wait);
    }
    switch (a.outcome) {
        case Outcome::Ok: return {std::move(s), {}};
        case Outcome::InUse: return {nullptr, "prefs: " + path + " is in use by another running game"};
        case Outcome::Broken:
        case Outcome::Failed: break;
    }
    return {nullptr, "prefs: cannot open " + path + ": " + a.detail};
}

std::unique_ptr<PrefStore> PrefStore::inMemory() { return std::unique_ptr<PrefStore>(new PrefStore()); }

PrefStore::~PrefStore() { PrefStoreOpener::close(*this); }

std::int32_t PrefStore::getInt(std::string_view key, std::int32_t def) const {
    auto it = cache_.find(key);
    if (it == cache_.end()) return def;
    auto* v = std::get_if<std::int32_t>(&it->second);
    return v ? *v : def;
}

float PrefStore::getFloat(std::string_view key, float def) const {
    auto it = cache_.find(key);
    if (it == cache_.end()) return def;
    auto* v = std::get_if<float>(&it->second);
    return v ? *v : def;
}

std::string PrefStore::getString(std::string_view key, std::string_view def) const {
    auto it = cache_.find(key);
    if (it != cache_.end())
        if (auto* v = std::get_if<std::string>(&it->second)) return *v;
    return std::string(def);
}

std::optional<PrefValue> PrefStore::find(std::string_view key) const {
    auto it = cache_.find(key);
    if (it == cache_.end()) return std::nullopt;
    return it->second;
}

bool PrefStore::setInt(std::string_view key, std::int32_t value) { return write(key, value); }
bool PrefStore::setFloat(std::string_view key, float value) { return write(key, value); }
bool PrefStore::setString(std::string_view key, std::string_view value) { return write(key, std::string(value)); }

bool PrefStore::write(std::string_view key, PrefValue value) {
    // Memory first: the run goes on with the new value even when the disk refuses it.
    auto it = cache_.find(key);
    if (it == cache_.end())
        it = cache_.emplace(std::string(key), std::move(value)).first;
    else
        it->second = std::move(value);
    if (!db_) return true;
    if (transactionDepth_ > 0) {
        if (std::find(pending_.begin(), pending_.end(), key) == pending_.end()) pending_.emplace_back(key);
        return true;
    }
    if (readOnly_) return refuseReadOnly(std::string(key));
    const std::string why = commit(key, it->second);
    if (why.empty()) return true;
    Log::error("prefs: cannot save " + std::string(key) + " to " + path_ + " (" + why +
               "); the new value holds for this run only");
    return false;
}

bool PrefStore::refuseReadOnly(const std::string& keys) {
    if (!readOnlyTold_)
        Log::error("prefs: " + path_ + " is read-only; " + keys + " and every later change hold for this run only");
    readOnlyTold_ = true;
    return false;
}

void PrefStore::bindUpsert(std::string_view key, const PrefValue& value) {
    sqlite3_bind_text(upsert_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(upsert_, 2, prefTypeName(prefTypeOf(value)), -1, SQLITE_STATIC);
    if (auto* i = std::get_if<std::int32_t>(&value)) {
        sqlite3_bind_int(upsert_, 3, *i);
    } else if (auto* f = std::get_if<float>(&value)) {
        sqlite3_bind_double(upsert_, 3, *f);
    } else {
        const auto& s = std::get<std::string>(value);
        sqlite3_bind_text(upsert_, 3, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
    }
}

// One transaction of one row; returns SQLite's message on failure, "" on success.
std::string PrefStore::commit(std::string_view key, const PrefValue& value) {
    bindUpsert(key, value);
    std::string why = transact({upsert_});
    sqlite3_clear_bindings(upsert_);
    return why;
}

std::string PrefStore::transact(std::initializer_list<sqlite3_stmt*> statements) {
    auto step = [](sqlite3_stmt* stmt) {
        int rc = sqlite3_step(stmt);
        sqlite3_reset(stmt);
        return rc == SQLITE_DONE;
    };
    bool ok = step(begin_);
    for (auto it = statements.begin(); ok && it != statements.end(); ++it) ok = step(*it);
    if (ok) ok = step(commit_);
    if (ok) return {};
    std::string why = sqlite3_errmsg(db_);  // before the rollback replaces it
    if (!sqlite3_get_autocommit(db_)) step(rollback_);
    return why;
}

bool PrefStore::endTransaction(bool save) {
    if (transactionDepth_ == 0) return true;
    if (--transactionDepth_ > 0) return true;  // an inner transaction: the outer one saves
    std::vector<std::string> keys = std::move(pending_);
    pending_.clear();
    bool reset = pendingReset_;
    pendingReset_ = false;
    if (!db_ || (keys.empty() && !reset)) return true;
    std::string names;
    for (auto& k : keys) names += (names.empty() ? "" : ", ") + k;
    if (reset) names = names.empty() ? std::string("the reset") : "the reset, " + names;
    if (!save) {
        Log::error("prefs: " + names + " not saved to " + path_ + " (the writes stopped half-way); they hold for this run only");
        return false;
    }
    if (readOnly_) return refuseReadOnly(names);

    auto step = [](sqlite3_stmt* stmt) {
        int rc = sqlite3_step(stmt);
        sqlite3_reset(stmt);
        return rc == SQLITE_DONE;
    };
    bool ok = step(begin_);
    if (ok && reset) ok = step(deleteAll_);
    for (std::size_t i = 0; ok && i < keys.size(); ++i) {
        auto it = cache_.find(keys[i]);
        if (it == cache_.end()) continue;  // written, then cleared by a reset inside
        bindUpsert(it->first, it->second);
        ok = step(upsert_);
        sqlite3_clear_bindings(upsert_);
    }
    if (ok) ok = step(commit_);
    if (ok) return true;
    std::string why = sqlite3_errmsg(db_);
    if (!sqlite3_get_autocommit(db_)) step(rollback_);
    Log::error("prefs: cannot save " + names + " to " + path_ + " (" + why + "); none of them was saved, and the new values hold for this run only");
    return false;
}

std::vector<PrefEntry> PrefStore::list() const {
    std::vector<PrefEntry> out;
    out.reserve(cache_.size());
    for (const auto& [key, value] : cache_) out.push_back({key, value});
    return out;
}

bool PrefStore::reset() {
    cache_.clear();
    if (!db_) return true;
    if (transactionDepth_ > 0) {
        pending_.clear();
        pendingReset_ = true;
        return true;
    }
    if (readOnly_) return refuseReadOnly("the reset");
    const std::string why = transact({deleteAll_});
    if (why.empty()) return true;
    Log::error("prefs: cannot clear " + path_ + " (" + why + ")");
    return false;
}

std::string defaultPrefsPath() {
    std::string base;
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') {
        base = xdg;
    } else {
        const char* home = std::getenv("HOME");
        std::string dir = home && home[0] ? home : "";
        if (dir.empty()) {
            if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) dir = pw->pw_dir;
        }
        base = (dir.empty() ? std::string(".") : dir) + "/.local/share";
    }
    return base + "/townguard/prefs.sqlite3";
}

}  // namespace tg
