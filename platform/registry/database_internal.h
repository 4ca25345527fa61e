// The registry's database: the process's one connection to the device's
// registry.db, its prepared statements and what it remembers between calls.
// The registry's calls and the persistent notifications both go through it.
// Private to platform/registry.
#pragma once

#include "platform/kernel/types.h"
#include "platform/registry/change_counter_internal.h"
#include "platform/registry/statement_internal.h"

#include <sqlite3.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace ce::registry_detail {

using KeyId = sqlite3_int64;

// The four roots have fixed rows, ids 1 to 4 in the order of their numbers.
bool is_root(HKEY key);
KeyId root_id(HKEY root);
HKEY root_of_id(KeyId id);
constexpr KeyId last_root_id = 4;

// Names as they compare: without regard to case.
std::u16string fold(std::u16string_view s);

struct CachedValue {
    bool present = false;
    DWORD type = 0;
    std::string data;
};

struct PairHash {
    std::size_t operator()(const std::pair<KeyId, std::u16string>& p) const {
        return std::hash<std::u16string>()(p.second) * 31 + std::hash<KeyId>()(p.first);
    }
};

// A connection to the device's registry database, opened the one way every
// user of the database opens it: waiting as long as a registry call waits for
// another process's write to end.
class Connection {
public:
    Connection() = default;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection();

    // create: make the file when it is missing (the registry's own
    // connection does; everyone else opens what the registry has made).
    bool open(const std::string& path, bool create);
    bool exec(const char* sql) { return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }
    bool busy() const;
    // The registry's code for the last failure.
    DWORD error() const;
    sqlite3* handle() const { return db_; }

private:
    sqlite3* db_ = nullptr;
};

// How long a registry call waits for another process's write to end before
// it fails with the registry's error: a stopped writer must not stop the
// device's other programs for longer.
constexpr int lock_wait_ms = 5000;

// One connection per process. Lookups are remembered until the database
// changes: the change counter, and behind it PRAGMA data_version, tell when
// another connection committed, and this connection's own writes clear the
// memory themselves.
class Database {
public:
    Database() = default;
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;
    ~Database();

    // Opens (creating and setting up when new) the database file and maps
    // the change counter file beside it.
    bool open(const std::string& path, const std::filesystem::path& counter_file);

    // Forgets remembered lookups when another process may have written.
    void catch_up();
    void forget();

    bool exec(const char* sql) { return connection_.exec(sql); }
    DWORD error() const { return connection_.error(); }
    sqlite3* handle() const { return connection_.handle(); }
    Connection& connection() { return connection_; }
    const std::string& path() const { return path_; }
    ChangeCounter& changes() { return *changes_; }

    bool key_exists(KeyId id);
    // The child's id, 0 when there is none; -1 on a database error.
    KeyId child(KeyId parent, std::u16string_view name);
    KeyId add_child(KeyId parent, std::u16string_view name);
    // Null with *failed set on a database error.
    const CachedValue* value(KeyId key, std::u16string_view name, bool* failed);
    // The key's path below its root, levels joined by '\', and its root.
    std::u16string key_path(KeyId id, HKEY* root);

    // Seconds since 1970, as keys' write times are kept.
    static sqlite3_int64 now();

    Statement data_version, key_row, find_child, insert_key, get_value, set_value, delete_value, delete_key, touch_key,
        enum_keys, enum_values, begin, commit, rollback;

private:
    bool exec_until(const char* sql, std::chrono::steady_clock::time_point deadline);
    sqlite3_int64 query_integer(const char* sql);
    std::string query_text(const char* sql);
    void refresh();
    bool prepare_all();

    Connection connection_;
    std::string path_;
    std::unique_ptr<ChangeCounter> changes_;
    std::uint64_t remembered_generation_ = ChangeCounter::unknown;
    sqlite3_int64 version_ = -1;
    std::unordered_map<std::pair<KeyId, std::u16string>, KeyId, PairHash> children_;
    std::unordered_map<std::pair<KeyId, std::u16string>, CachedValue, PairHash> values_;
    std::unordered_map<KeyId, bool> keys_;
};

// Held around every use of the process's connection.
extern std::mutex registry_mutex;

// The process's database of the current device's registry, opened on first
// use and again after a fork or a change of device; null with *error set
// when it cannot be opened. Call with registry_mutex held.
Database* connection(LONG* error);

inline LONG code(DWORD e) {
    return static_cast<LONG>(e);
}

// Runs body inside BEGIN IMMEDIATE ... COMMIT; rolls back when body fails.
// The change counter marks the write for the device's other processes.
template <class Body>
LONG in_write_transaction(Database& db, Body body) {
    {
        Run b(db.begin);
        if (b.step() != SQLITE_DONE) return code(db.error());
    }
    db.changes().begin_write();
    struct EndWrite {
        ChangeCounter& changes;
        ~EndWrite() { changes.end_write(); }
    } end_write{db.changes()};
    LONG result = body();
    if (result != code(ERROR_SUCCESS)) {
        Run r(db.rollback);
        r.step();
        db.forget();
        return result;
    }
    Run c(db.commit);
    if (c.step() != SQLITE_DONE) {
        DWORD e = db.error();
        Run r(db.rollback);
        r.step();
        db.forget();
        return code(e);
    }
    db.forget();
    return result;
}

}  // namespace ce::registry_detail
