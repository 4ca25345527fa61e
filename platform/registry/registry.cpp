#include "platform/registry/registry.h"

#include "platform/device/device.h"
#include "platform/device/device_path.h"
#include "platform/kernel/handles.h"
#include "platform/registry/notifications.h"

#include <fcntl.h>
#include <pthread.h>
#include <sqlite3.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

namespace ce {
namespace {

using KeyId = sqlite3_int64;

constexpr KeyId root_id_of(std::uintptr_t root) { return static_cast<KeyId>(root - 0x80000000u) + 1; }

struct RootRow {
    HKEY key;
    const char16_t* name;
    const char16_t* short_name;
};
const RootRow roots[] = {
    {HKEY_CLASSES_ROOT, u"HKEY_CLASSES_ROOT", u"HKCR"},
    {HKEY_CURRENT_USER, u"HKEY_CURRENT_USER", u"HKCU"},
    {HKEY_LOCAL_MACHINE, u"HKEY_LOCAL_MACHINE", u"HKLM"},
    {HKEY_USERS, u"HKEY_USERS", u"HKU"},
};

const char* const schema_sql = R"sql(
CREATE TABLE IF NOT EXISTS reg_keys(
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    parent INTEGER REFERENCES reg_keys(id) ON DELETE CASCADE,
    name TEXT NOT NULL,
    folded TEXT NOT NULL,
    written INTEGER NOT NULL DEFAULT 0);
CREATE UNIQUE INDEX IF NOT EXISTS reg_keys_child ON reg_keys(parent, folded);
CREATE TABLE IF NOT EXISTS reg_values(
    key INTEGER NOT NULL REFERENCES reg_keys(id) ON DELETE CASCADE,
    name TEXT NOT NULL,
    folded TEXT NOT NULL,
    type INTEGER NOT NULL,
    data BLOB NOT NULL,
    PRIMARY KEY(key, folded)) WITHOUT ROWID;
-- Persistent notifications: the watched value (root key number 0x8000000N,
-- folded key path and value name), the condition on it and the command line
-- to start when the condition becomes true.
CREATE TABLE IF NOT EXISTS reg_notifications(
    folded_name TEXT PRIMARY KEY,
    name TEXT NOT NULL,
    root INTEGER NOT NULL,
    key_path TEXT NOT NULL,
    value_name TEXT NOT NULL,
    command_line TEXT NOT NULL,
    flags INTEGER NOT NULL,
    condition_type INTEGER NOT NULL,
    condition_mask INTEGER NOT NULL,
    condition_target BLOB,
    condition_met INTEGER NOT NULL DEFAULT 0);
CREATE INDEX IF NOT EXISTS reg_notifications_value ON reg_notifications(root, key_path, value_name);
INSERT OR IGNORE INTO reg_keys(id, parent, name, folded) VALUES
    (1, NULL, 'HKEY_CLASSES_ROOT', 'hkey_classes_root'),
    (2, NULL, 'HKEY_CURRENT_USER', 'hkey_current_user'),
    (3, NULL, 'HKEY_LOCAL_MACHINE', 'hkey_local_machine'),
    (4, NULL, 'HKEY_USERS', 'hkey_users');
PRAGMA user_version = 1;
)sql";
constexpr sqlite3_int64 schema_version = 1;

// How long a registry call waits for another process's write to end before
// it fails with the registry's error: a stopped writer must not stop the
// device's other programs for longer.
constexpr int lock_wait_ms = 5000;

std::u16string fold(std::u16string_view s) {
    std::u16string out(s);
    for (auto& c : out) c = fold_name_char(c);
    return out;
}

std::vector<std::u16string_view> split_key_path(const WCHAR* sub_key) {
    std::vector<std::u16string_view> out;
    if (!sub_key) return out;
    std::u16string_view path(sub_key);
    std::size_t i = 0;
    while (i <= path.size()) {
        std::size_t j = path.find(u'\\', i);
        if (j == std::u16string_view::npos) j = path.size();
        if (j > i) out.push_back(path.substr(i, j - i));
        i = j + 1;
    }
    return out;
}

class Statement {
public:
    Statement() = default;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement() { sqlite3_finalize(stmt_); }
    bool prepare(sqlite3* db, const char* sql) {
        return sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr) == SQLITE_OK;
    }
    sqlite3_stmt* get() const { return stmt_; }

private:
    sqlite3_stmt* stmt_ = nullptr;
};

// Binds and runs one statement, resetting it whatever happens.
class Run {
public:
    explicit Run(Statement& s) : s_(s.get()) {}
    ~Run() {
        sqlite3_reset(s_);
        sqlite3_clear_bindings(s_);
    }
    Run& bind(int i, sqlite3_int64 v) {
        sqlite3_bind_int64(s_, i, v);
        return *this;
    }
    Run& bind(int i, std::u16string_view text) {
        sqlite3_bind_text16(s_, i, text.data(), static_cast<int>(text.size() * 2), SQLITE_TRANSIENT);
        return *this;
    }
    Run& bind_blob(int i, const void* data, int n) {
        sqlite3_bind_blob(s_, i, n ? data : "", n, SQLITE_TRANSIENT);
        return *this;
    }
    int step() { return sqlite3_step(s_); }
    sqlite3_int64 integer(int col) const { return sqlite3_column_int64(s_, col); }
    std::u16string text(int col) const {
        auto* p = static_cast<const char16_t*>(sqlite3_column_text16(s_, col));
        int n = sqlite3_column_bytes16(s_, col);
        return p ? std::u16string(p, static_cast<std::size_t>(n) / 2) : std::u16string();
    }
    std::string blob(int col) const {
        auto* p = static_cast<const char*>(sqlite3_column_blob(s_, col));
        int n = sqlite3_column_bytes(s_, col);
        return p ? std::string(p, static_cast<std::size_t>(n)) : std::string();
    }

private:
    sqlite3_stmt* s_;
};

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

// One connection per process. Lookups are remembered until the database
// changes: PRAGMA data_version tells when another connection committed, and
// this connection's own writes clear the memory themselves.
class Database {
public:
    ~Database() {
        if (db_) sqlite3_close_v2(db_);
    }

    bool open(const std::string& path) {
        path_ = path;
        std::error_code ec;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
        // The registry holds caller numbers: its owner's alone. SQLite gives
        // its journal files the database file's mode.
        if (int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600); fd >= 0) ::close(fd);
        if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                            nullptr) != SQLITE_OK)
            return false;
        sqlite3_busy_timeout(db_, lock_wait_ms);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(lock_wait_ms);
        if (!exec("PRAGMA synchronous = NORMAL") || !exec("PRAGMA foreign_keys = ON")) return false;
        // A registry that is set up already is only read here: a process
        // stopped in the middle of a write must not keep others from reading.
        if (query_integer("PRAGMA user_version") == schema_version && query_text("PRAGMA journal_mode") == "wal")
            return prepare_all();
        // Two processes meeting a new database both set it up; switching the
        // journal mode does not wait on a busy database by itself.
        if (!exec_until("PRAGMA journal_mode = WAL", deadline)) return false;
        for (;;) {
            if (!exec_until("BEGIN IMMEDIATE", deadline)) return false;
            if (exec(schema_sql) && exec("COMMIT")) break;
            exec("ROLLBACK");
            if (!busy() || std::chrono::steady_clock::now() >= deadline) return false;
            ::usleep(10000);
        }
        return prepare_all();
    }

    bool busy() const {
        int code = sqlite3_errcode(db_) & 0xFF;
        return code == SQLITE_BUSY || code == SQLITE_LOCKED;
    }

    // Retries while the database is busy, until the deadline.
    bool exec_until(const char* sql, std::chrono::steady_clock::time_point deadline) {
        for (;;) {
            if (exec(sql)) return true;
            if (!busy() || std::chrono::steady_clock::now() >= deadline) return false;
            ::usleep(10000);
        }
    }

    // The first column of the first row, or -1 / "" when there is none.
    sqlite3_int64 query_integer(const char* sql) {
        Statement s;
        if (!s.prepare(db_, sql)) return -1;
        Run r(s);
        return r.step() == SQLITE_ROW ? r.integer(0) : -1;
    }
    std::string query_text(const char* sql) {
        Statement s;
        if (!s.prepare(db_, sql)) return {};
        Run r(s);
        return r.step() == SQLITE_ROW ? r.blob(0) : std::string();
    }

    const std::string& path() const { return path_; }

    bool exec(const char* sql) { return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

    DWORD error() const {
        int code = sqlite3_errcode(db_) & 0xFF;
        return code == SQLITE_CORRUPT || code == SQLITE_NOTADB ? ERROR_REGISTRY_CORRUPT : ERROR_REGISTRY_IO_FAILED;
    }

    // Forgets remembered lookups when someone else has written.
    void refresh() {
        Run r(data_version);
        if (r.step() == SQLITE_ROW) {
            auto v = r.integer(0);
            if (v != version_) {
                version_ = v;
                forget();
            }
        }
    }

    void forget() {
        children_.clear();
        values_.clear();
        keys_.clear();
    }

    bool key_exists(KeyId id) {
        if (id >= 1 && id <= 4) return true;
        if (auto it = keys_.find(id); it != keys_.end()) return it->second;
        Run r(key_row);
        r.bind(1, id);
        bool exists = r.step() == SQLITE_ROW;
        keys_[id] = exists;
        return exists;
    }

    // The child's id, 0 when there is none; -1 on a database error.
    KeyId child(KeyId parent, std::u16string_view name) {
        auto folded = fold(name);
        auto slot = std::make_pair(parent, folded);
        if (auto it = children_.find(slot); it != children_.end()) return it->second;
        Run r(find_child);
        r.bind(1, parent).bind(2, folded);
        int rc = r.step();
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) return -1;
        KeyId id = rc == SQLITE_ROW ? r.integer(0) : 0;
        children_.emplace(std::move(slot), id);
        return id;
    }

    KeyId add_child(KeyId parent, std::u16string_view name) {
        Run r(insert_key);
        r.bind(1, parent).bind(2, name).bind(3, fold(name)).bind(4, now());
        if (r.step() != SQLITE_DONE) return -1;
        return sqlite3_last_insert_rowid(db_);
    }

    const CachedValue* value(KeyId key, std::u16string_view name, bool* failed) {
        auto slot = std::make_pair(key, fold(name));
        if (auto it = values_.find(slot); it != values_.end()) return &it->second;
        Run r(get_value);
        r.bind(1, key).bind(2, slot.second);
        int rc = r.step();
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
            *failed = true;
            return nullptr;
        }
        CachedValue v;
        if (rc == SQLITE_ROW) {
            v.present = true;
            v.type = static_cast<DWORD>(r.integer(0));
            v.data = r.blob(1);
        }
        return &values_.emplace(std::move(slot), std::move(v)).first->second;
    }

    static sqlite3_int64 now() {
        return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    }

    // The key's path below its root, levels joined by '\', and its root.
    std::u16string key_path(KeyId id, HKEY* root) {
        std::vector<std::u16string> levels;
        while (id > 4) {
            Run r(key_row);
            r.bind(1, id);
            if (r.step() != SQLITE_ROW) break;
            levels.push_back(r.text(1));
            id = r.integer(0);
        }
        *root = reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000000u + id - 1));
        std::u16string out;
        for (auto it = levels.rbegin(); it != levels.rend(); ++it) {
            if (!out.empty()) out += u'\\';
            out += *it;
        }
        return out;
    }

    sqlite3* handle() const { return db_; }

    Statement data_version, key_row, find_child, insert_key, get_value, set_value, delete_value, delete_key,
        touch_key, enum_keys, enum_values, begin, commit, rollback;

private:
    bool prepare_all() {
        struct {
            Statement* s;
            const char* sql;
        } all[] = {
            {&data_version, "PRAGMA data_version"},
            {&key_row, "SELECT parent, name FROM reg_keys WHERE id = ?1"},
            {&find_child, "SELECT id FROM reg_keys WHERE parent = ?1 AND folded = ?2"},
            {&insert_key, "INSERT INTO reg_keys(parent, name, folded, written) VALUES (?1, ?2, ?3, ?4)"},
            {&get_value, "SELECT type, data FROM reg_values WHERE key = ?1 AND folded = ?2"},
            {&set_value,
             "INSERT INTO reg_values(key, name, folded, type, data) VALUES (?1, ?2, ?3, ?4, ?5) "
             "ON CONFLICT(key, folded) DO UPDATE SET type = excluded.type, data = excluded.data"},
            {&delete_value, "DELETE FROM reg_values WHERE key = ?1 AND folded = ?2"},
            {&delete_key, "DELETE FROM reg_keys WHERE id = ?1"},
            {&touch_key, "UPDATE reg_keys SET written = ?2 WHERE id = ?1"},
            {&enum_keys, "SELECT name, written FROM reg_keys WHERE parent = ?1 ORDER BY folded LIMIT 1 OFFSET ?2"},
            {&enum_values, "SELECT name, type, data FROM reg_values WHERE key = ?1 ORDER BY folded LIMIT 1 OFFSET ?2"},
            {&begin, "BEGIN IMMEDIATE"},
            {&commit, "COMMIT"},
            {&rollback, "ROLLBACK"},
        };
        for (auto& s : all)
            if (!s.s->prepare(db_, s.sql)) return false;
        return true;
    }

    sqlite3* db_ = nullptr;
    std::string path_;
    sqlite3_int64 version_ = -1;
    std::unordered_map<std::pair<KeyId, std::u16string>, KeyId, PairHash> children_;
    std::unordered_map<std::pair<KeyId, std::u16string>, CachedValue, PairHash> values_;
    std::unordered_map<KeyId, bool> keys_;
};

struct OpenKey : KernelObject {
    KeyId id;
    explicit OpenKey(KeyId i) : id(i) {}
};

std::mutex registry_mutex;
Database* database = nullptr;
pid_t database_pid = 0;
std::string database_root;

// The pid, kept current by a fork handler so the hot path makes no system call.
pid_t current_pid() {
    static pid_t pid = [] {
        ::pthread_atfork(nullptr, nullptr, [] { pid = ::getpid(); });
        return ::getpid();
    }();
    return pid;
}

// A change counter shared by the device's processes through a small mapped
// file, so that a read can trust what this process remembers without asking
// SQLite (which costs system calls). A writer, while it holds SQLite's write
// lock, marks "writing", commits, bumps the generation and clears the mark; a
// reader uses its memory only when no write is marked and the generation is
// the one it filled its memory at. A writer that dies with the mark set only
// sends readers the slow way until the next write clears it.
class ChangeCounter {
public:
    explicit ChangeCounter(const std::filesystem::path& file) {
        int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0) return;
        struct stat st;
        if (::fstat(fd, &st) == 0 && st.st_size < 16 && ::ftruncate(fd, 16) != 0) {
            ::close(fd);
            return;
        }
        void* p = ::mmap(nullptr, 16, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        ::close(fd);
        if (p != MAP_FAILED) words_ = static_cast<std::uint64_t*>(p);
    }
    ~ChangeCounter() {
        if (words_) ::munmap(words_, 16);
    }
    ChangeCounter(const ChangeCounter&) = delete;
    ChangeCounter& operator=(const ChangeCounter&) = delete;

    static constexpr std::uint64_t unknown = ~std::uint64_t{0};

    // The generation when no write is under way, else unknown.
    std::uint64_t quiet_generation() const {
        if (!words_ || __atomic_load_n(&words_[1], __ATOMIC_SEQ_CST) != 0) return unknown;
        return __atomic_load_n(&words_[0], __ATOMIC_SEQ_CST);
    }
    void begin_write() {
        if (words_) __atomic_store_n(&words_[1], 1, __ATOMIC_SEQ_CST);
    }
    void end_write() {
        if (!words_) return;
        __atomic_add_fetch(&words_[0], 1, __ATOMIC_SEQ_CST);
        __atomic_store_n(&words_[1], 0, __ATOMIC_SEQ_CST);
    }

private:
    std::uint64_t* words_ = nullptr;
};

ChangeCounter* changes = nullptr;

std::mutex observer_mutex;
std::shared_ptr<RegistryWriteObserver> observer;
std::uint64_t remembered_generation = ChangeCounter::unknown;

// The process's connection to the current device's registry, opened on first
// use and again after a fork or a change of device. Call with the lock held.
Database* connection(LONG* error) {
    const std::string& root = device_root().native();
    if (database && database_pid == current_pid() && database_root == root) {
        std::uint64_t generation = changes->quiet_generation();
        if (generation != ChangeCounter::unknown && generation == remembered_generation) return database;
        database->refresh();
        remembered_generation = generation;
        return database;
    }
    if (database && database_pid == current_pid()) {
        delete database;
        delete changes;
    }
    // After a fork the parent's connection is left alone: SQLite connections
    // must not cross into a child, not even to be closed.
    database = nullptr;
    changes = nullptr;
    auto db = std::make_unique<Database>();
    if (!db->open(registry_database_path())) {
        *error = static_cast<LONG>(ERROR_REGISTRY_IO_FAILED);
        return nullptr;
    }
    database = db.release();
    changes = new ChangeCounter(device_state_dir() / "registry.changes");
    database_pid = current_pid();
    database_root = root;
    remembered_generation = changes->quiet_generation();
    database->refresh();
    return database;
}

bool is_root(HKEY key) {
    auto v = reinterpret_cast<std::uintptr_t>(key);
    return v >= 0x80000000u && v <= 0x80000003u;
}

// The key id behind a handle: a root's fixed id or an open key's.
KeyId key_id(HKEY key) {
    if (is_root(key)) return root_id_of(reinterpret_cast<std::uintptr_t>(key));
    auto open = std::dynamic_pointer_cast<OpenKey>(object_of_handle(reinterpret_cast<HANDLE>(key)));
    return open ? open->id : 0;
}

HKEY new_key_handle(KeyId id) {
    return reinterpret_cast<HKEY>(register_handle(std::make_shared<OpenKey>(id)));
}

LONG code(DWORD e) { return static_cast<LONG>(e); }

void notify_write(HKEY root, const std::u16string& path, std::u16string_view name) {
    check_persistent_notifications(root, path, name);
    std::shared_ptr<RegistryWriteObserver> o;
    {
        std::lock_guard<std::mutex> lock(observer_mutex);
        o = observer;
    }
    if (o && *o) (*o)(root, path, name);
}

// Runs body inside BEGIN IMMEDIATE ... COMMIT; rolls back when body fails.
template <class Body>
LONG in_write_transaction(Database& db, Body body) {
    {
        Run b(db.begin);
        if (b.step() != SQLITE_DONE) return code(db.error());
    }
    changes->begin_write();
    struct EndWrite {
        ~EndWrite() { changes->end_write(); }
    } end_write;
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

LONG copy_text(const std::u16string& text, WCHAR* buffer, DWORD* size) {
    if (!size) return code(ERROR_INVALID_PARAMETER);
    if (!buffer || *size < text.size() + 1) return code(ERROR_MORE_DATA);
    std::copy(text.begin(), text.end(), buffer);
    buffer[text.size()] = 0;
    *size = static_cast<DWORD>(text.size());
    return code(ERROR_SUCCESS);
}

LONG copy_data(const std::string& data, DWORD type, DWORD* type_out, BYTE* buffer, DWORD* size) {
    if (type_out) *type_out = type;
    if (buffer && !size) return code(ERROR_INVALID_PARAMETER);
    if (!size) return code(ERROR_SUCCESS);
    const auto needed = static_cast<DWORD>(data.size());
    if (buffer && *size < needed) {
        *size = needed;
        return code(ERROR_MORE_DATA);
    }
    if (buffer) std::memcpy(buffer, data.data(), data.size());
    *size = needed;
    return code(ERROR_SUCCESS);
}

bool valid_names(const std::vector<std::u16string_view>& levels) {
    for (auto l : levels)
        if (l.size() > MAX_REGISTRY_NAME) return false;
    return true;
}

std::u16string_view value_name_of(const WCHAR* name) {
    return name ? std::u16string_view(name) : std::u16string_view();
}

// With registry_mutex held: the key behind a handle and the connection to
// reach it through, or null with the code to return in *error.
Database* open_key(HKEY key, KeyId* id, LONG* error) {
    *id = key_id(key);
    if (!*id) {
        *error = code(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return connection(error);
}

// open_key for a key that must still exist in the database as read now.
Database* open_existing_key(HKEY key, KeyId* id, LONG* error) {
    Database* db = open_key(key, id, error);
    if (db && !db->key_exists(*id)) {
        *error = code(ERROR_KEY_DELETED);
        return nullptr;
    }
    return db;
}

// Runs body in a write transaction once the key is known to exist in what
// is committed now (another process may have deleted it).
template <class Body>
LONG in_key_write(Database& db, KeyId id, Body body) {
    return in_write_transaction(db, [&]() -> LONG {
        db.forget();
        if (!db.key_exists(id)) return code(ERROR_KEY_DELETED);
        return body();
    });
}

// Changes a value of the key behind a handle with body(db, id) and, when
// that succeeds, tells the watchers of the value, outside the lock.
template <class Body>
LONG change_value(HKEY key, std::u16string_view value_name, Body body) {
    HKEY root = nullptr;
    std::u16string path;
    LONG rc;
    {
        std::lock_guard<std::mutex> lock(registry_mutex);
        KeyId id = 0;
        LONG error = 0;
        Database* db = open_key(key, &id, &error);
        if (!db) return error;
        rc = in_key_write(*db, id, [&]() -> LONG { return body(*db, id); });
        if (rc == code(ERROR_SUCCESS)) path = db->key_path(id, &root);
    }
    if (rc == code(ERROR_SUCCESS)) notify_write(root, path, value_name);
    return rc;
}

// Steps an enumeration of the key's children or values to the row at index.
LONG enumerated_row(Database& db, Run& r, KeyId id, DWORD index) {
    r.bind(1, id).bind(2, static_cast<sqlite3_int64>(index));
    int rc = r.step();
    if (rc == SQLITE_DONE) return code(ERROR_NO_MORE_ITEMS);
    return rc == SQLITE_ROW ? code(ERROR_SUCCESS) : code(db.error());
}

}  // namespace

std::string registry_database_path() { return (device_state_dir() / "registry.db").string(); }

LONG RegOpenKeyEx(HKEY key, const WCHAR* sub_key, DWORD, DWORD, HKEY* result) {
    if (!result) return code(ERROR_INVALID_PARAMETER);
    *result = nullptr;
    auto levels = split_key_path(sub_key);
    if (!valid_names(levels)) return code(ERROR_INVALID_PARAMETER);
    std::lock_guard<std::mutex> lock(registry_mutex);
    KeyId id = 0;
    LONG error = 0;
    Database* db = open_existing_key(key, &id, &error);
    if (!db) return error;
    for (auto level : levels) {
        id = db->child(id, level);
        if (id < 0) return code(db->error());
        if (id == 0) return code(ERROR_FILE_NOT_FOUND);
    }
    *result = new_key_handle(id);
    return code(ERROR_SUCCESS);
}

LONG RegCreateKeyEx(HKEY key, const WCHAR* sub_key, DWORD, const WCHAR*, DWORD, DWORD, void*, HKEY* result,
                    DWORD* disposition) {
    if (!result) return code(ERROR_INVALID_PARAMETER);
    *result = nullptr;
    auto levels = split_key_path(sub_key);
    if (!valid_names(levels)) return code(ERROR_INVALID_PARAMETER);
    std::lock_guard<std::mutex> lock(registry_mutex);
    KeyId id = 0;
    LONG error = 0;
    Database* db = open_existing_key(key, &id, &error);
    if (!db) return error;
    // A read first: opening an existing key needs no write lock.
    KeyId found = id;
    for (auto level : levels) {
        found = db->child(found, level);
        if (found <= 0) break;
    }
    if (found > 0) {
        if (disposition) *disposition = REG_OPENED_EXISTING_KEY;
        *result = new_key_handle(found);
        return code(ERROR_SUCCESS);
    }
    bool created = false;
    LONG rc = in_key_write(*db, id, [&]() -> LONG {
        found = id;
        for (auto level : levels) {
            KeyId next = db->child(found, level);
            if (next < 0) return code(db->error());
            if (next == 0) {
                next = db->add_child(found, level);
                if (next < 0) return code(db->error());
                created = true;
            }
            found = next;
        }
        return code(ERROR_SUCCESS);
    });
    if (rc != code(ERROR_SUCCESS)) return rc;
    if (disposition) *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    *result = new_key_handle(found);
    return code(ERROR_SUCCESS);
}

LONG RegQueryValueEx(HKEY key, const WCHAR* name, DWORD*, DWORD* type, BYTE* data, DWORD* size) {
    std::u16string_view value_name = value_name_of(name);
    std::lock_guard<std::mutex> lock(registry_mutex);
    KeyId id = 0;
    LONG error = 0;
    Database* db = open_key(key, &id, &error);
    if (!db) return error;
    bool failed = false;
    const CachedValue* v = db->value(id, value_name, &failed);
    if (failed) return code(db->error());
    if (!v->present) return code(db->key_exists(id) ? ERROR_FILE_NOT_FOUND : ERROR_KEY_DELETED);
    return copy_data(v->data, v->type, type, data, size);
}

LONG RegSetValueEx(HKEY key, const WCHAR* name, DWORD, DWORD type, const BYTE* data, DWORD size) {
    std::u16string_view value_name = value_name_of(name);
    if (value_name.size() > MAX_REGISTRY_NAME || (!data && size)) return code(ERROR_INVALID_PARAMETER);
    return change_value(key, value_name, [&](Database& db, KeyId id) -> LONG {
        {
            Run r(db.set_value);
            r.bind(1, id).bind(2, value_name).bind(3, fold(value_name)).bind(4, type);
            r.bind_blob(5, data, static_cast<int>(size));
            if (r.step() != SQLITE_DONE) return code(db.error());
        }
        Run t(db.touch_key);
        t.bind(1, id).bind(2, Database::now());
        if (t.step() != SQLITE_DONE) return code(db.error());
        return code(ERROR_SUCCESS);
    });
}

LONG RegEnumKeyEx(HKEY key, DWORD index, WCHAR* name, DWORD* name_size, DWORD*, WCHAR* class_name,
                  DWORD* class_size, FILETIME* last_write_time) {
    if (!name_size) return code(ERROR_INVALID_PARAMETER);
    std::lock_guard<std::mutex> lock(registry_mutex);
    KeyId id = 0;
    LONG error = 0;
    Database* db = open_existing_key(key, &id, &error);
    if (!db) return error;
    Run r(db->enum_keys);
    LONG row = enumerated_row(*db, r, id, index);
    if (row != code(ERROR_SUCCESS)) return row;
    if (class_size) {
        if (class_name && *class_size) class_name[0] = 0;
        *class_size = 0;
    }
    if (last_write_time) {
        std::uint64_t t = (static_cast<std::uint64_t>(r.integer(1)) + 11644473600ULL) * 10000000ULL;
        *last_write_time = {static_cast<DWORD>(t), static_cast<DWORD>(t >> 32)};
    }
    return copy_text(r.text(0), name, name_size);
}

LONG RegEnumValue(HKEY key, DWORD index, WCHAR* name, DWORD* name_size, DWORD*, DWORD* type, BYTE* data,
                  DWORD* data_size) {
    if (!name_size) return code(ERROR_INVALID_PARAMETER);
    std::lock_guard<std::mutex> lock(registry_mutex);
    KeyId id = 0;
    LONG error = 0;
    Database* db = open_existing_key(key, &id, &error);
    if (!db) return error;
    Run r(db->enum_values);
    LONG row = enumerated_row(*db, r, id, index);
    if (row != code(ERROR_SUCCESS)) return row;
    std::u16string value_name = r.text(0);
    if (!name || *name_size < value_name.size() + 1) return code(ERROR_MORE_DATA);
    LONG d = copy_data(r.blob(2), static_cast<DWORD>(r.integer(1)), type, data, data_size);
    if (d != code(ERROR_SUCCESS)) return d;
    return copy_text(value_name, name, name_size);
}

LONG RegDeleteKey(HKEY key, const WCHAR* sub_key) {
    auto levels = split_key_path(sub_key);
    std::lock_guard<std::mutex> lock(registry_mutex);
    KeyId id = 0;
    LONG error = 0;
    Database* db = open_key(key, &id, &error);
    if (!db) return error;
    return in_key_write(*db, id, [&]() -> LONG {
        KeyId target = id;
        for (auto level : levels) {
            target = db->child(target, level);
            if (target < 0) return code(db->error());
            if (target == 0) return code(ERROR_FILE_NOT_FOUND);
        }
        if (target <= 4) return code(ERROR_ACCESS_DENIED);
        Run r(db->delete_key);
        r.bind(1, target);
        return r.step() == SQLITE_DONE ? code(ERROR_SUCCESS) : code(db->error());
    });
}

LONG RegDeleteValue(HKEY key, const WCHAR* name) {
    std::u16string_view value_name = value_name_of(name);
    return change_value(key, value_name, [&](Database& db, KeyId id) -> LONG {
        Run r(db.delete_value);
        r.bind(1, id).bind(2, fold(value_name));
        if (r.step() != SQLITE_DONE) return code(db.error());
        return sqlite3_changes(db.handle()) ? code(ERROR_SUCCESS) : code(ERROR_FILE_NOT_FOUND);
    });
}

LONG RegFlushKey(HKEY key) {
    std::lock_guard<std::mutex> lock(registry_mutex);
    KeyId id = 0;
    LONG error = 0;
    Database* db = open_key(key, &id, &error);
    if (!db) return error;
    // A passive checkpoint syncs the log and copies what no reader still needs.
    int rc = sqlite3_wal_checkpoint_v2(db->handle(), nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    return rc == SQLITE_OK || rc == SQLITE_BUSY ? code(ERROR_SUCCESS) : code(db->error());
}

LONG RegCloseKey(HKEY key) {
    if (is_root(key)) return code(ERROR_SUCCESS);
    if (!std::dynamic_pointer_cast<OpenKey>(object_of_handle(reinterpret_cast<HANDLE>(key))))
        return code(ERROR_INVALID_HANDLE);
    CloseHandle(reinterpret_cast<HANDLE>(key));
    return code(ERROR_SUCCESS);
}

bool parse_registry_path(std::u16string_view path, HKEY* root, std::u16string* sub_key) {
    std::size_t cut = path.find(u'\\');
    std::u16string_view head = path.substr(0, cut);
    for (const auto& r : roots) {
        if (names_equal_ignoring_case(head, r.name) || names_equal_ignoring_case(head, r.short_name)) {
            if (root) *root = r.key;
            if (sub_key) *sub_key = cut == std::u16string_view::npos ? std::u16string() : std::u16string(path.substr(cut + 1));
            return true;
        }
    }
    return false;
}

std::u16string registry_root_name(HKEY root) {
    for (const auto& r : roots)
        if (r.key == root) return r.name;
    return {};
}

void set_registry_write_observer(RegistryWriteObserver o) {
    std::lock_guard<std::mutex> lock(observer_mutex);
    observer = o ? std::make_shared<RegistryWriteObserver>(std::move(o)) : nullptr;
}

}  // namespace ce
