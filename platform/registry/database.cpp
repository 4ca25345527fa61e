#include "platform/registry/database_internal.h"

#include "platform/device/device.h"
#include "platform/device/device_path.h"
#include "platform/registry/registry.h"

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <vector>

namespace ce::registry_detail {
namespace {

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
constexpr sqlite3_int64 schema_version = REGISTRY_SCHEMA_VERSION;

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

}  // namespace

std::mutex registry_mutex;

bool is_root(HKEY key) {
    auto v = reinterpret_cast<std::uintptr_t>(key);
    return v >= 0x80000000u && v <= 0x80000003u;
}

KeyId root_id(HKEY root) {
    return static_cast<KeyId>(reinterpret_cast<std::uintptr_t>(root) - 0x80000000u) + 1;
}

HKEY root_of_id(KeyId id) {
    return reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000000u + id - 1));
}

std::u16string fold(std::u16string_view s) {
    std::u16string out(s);
    for (auto& c : out) c = fold_name_char(c);
    return out;
}

Connection::~Connection() {
    if (db_) sqlite3_close_v2(db_);
}

bool Connection::open(const std::string& path, bool create) {
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (create ? SQLITE_OPEN_CREATE : 0);
    if (sqlite3_open_v2(path.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
        sqlite3_close_v2(db_);
        db_ = nullptr;
        return false;
    }
    sqlite3_busy_timeout(db_, lock_wait_ms);
    return true;
}

bool Connection::busy() const {
    int code = sqlite3_errcode(db_) & 0xFF;
    return code == SQLITE_BUSY || code == SQLITE_LOCKED;
}

DWORD Connection::error() const {
    int code = sqlite3_errcode(db_) & 0xFF;
    return code == SQLITE_CORRUPT || code == SQLITE_NOTADB ? ERROR_REGISTRY_CORRUPT : ERROR_REGISTRY_IO_FAILED;
}

Database::~Database() = default;

bool Database::open(const std::string& path, const std::filesystem::path& counter_file) {
    path_ = path;
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    // The registry holds caller numbers: its owner's alone. SQLite gives
    // its journal files the database file's mode.
    if (int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600); fd >= 0) ::close(fd);
    if (!connection_.open(path, true)) return false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(lock_wait_ms);
    if (!exec("PRAGMA synchronous = NORMAL") || !exec("PRAGMA foreign_keys = ON")) return false;
    // A registry that is set up already is only read here: a process
    // stopped in the middle of a write must not keep others from reading.
    bool ready = query_integer("PRAGMA user_version") == schema_version && query_text("PRAGMA journal_mode") == "wal";
    if (!ready) {
        // Two processes meeting a new database both set it up; switching the
        // journal mode does not wait on a busy database by itself.
        if (!exec_until("PRAGMA journal_mode = WAL", deadline)) return false;
        for (;;) {
            if (!exec_until("BEGIN IMMEDIATE", deadline)) return false;
            if (exec(schema_sql) && exec("COMMIT")) break;
            exec("ROLLBACK");
            if (!connection_.busy() || std::chrono::steady_clock::now() >= deadline) return false;
            ::usleep(10000);
        }
    }
    if (!prepare_all()) return false;
    changes_ = std::make_unique<ChangeCounter>(counter_file);
    remembered_generation_ = changes_->quiet_generation();
    refresh();
    return true;
}

void Database::catch_up() {
    std::uint64_t generation = changes_->quiet_generation();
    if (generation != ChangeCounter::unknown && generation == remembered_generation_) return;
    refresh();
    remembered_generation_ = generation;
}

// Retries while the database is busy, until the deadline.
bool Database::exec_until(const char* sql, std::chrono::steady_clock::time_point deadline) {
    for (;;) {
        if (exec(sql)) return true;
        if (!connection_.busy() || std::chrono::steady_clock::now() >= deadline) return false;
        ::usleep(10000);
    }
}

// The first column of the first row, or -1 / "" when there is none.
sqlite3_int64 Database::query_integer(const char* sql) {
    Statement s;
    if (!s.prepare(handle(), sql)) return -1;
    Run r(s);
    return r.step() == SQLITE_ROW ? r.integer(0) : -1;
}

std::string Database::query_text(const char* sql) {
    Statement s;
    if (!s.prepare(handle(), sql)) return {};
    Run r(s);
    return r.step() == SQLITE_ROW ? r.blob(0) : std::string();
}

void Database::refresh() {
    Run r(data_version);
    if (r.step() == SQLITE_ROW) {
        auto v = r.integer(0);
        if (v != version_) {
            version_ = v;
            forget();
        }
    }
}

void Database::forget() {
    children_.clear();
    values_.clear();
    keys_.clear();
}

bool Database::key_exists(KeyId id) {
    if (id >= 1 && id <= last_root_id) return true;
    if (auto it = keys_.find(id); it != keys_.end()) return it->second;
    Run r(key_row);
    r.bind(1, id);
    bool exists = r.step() == SQLITE_ROW;
    keys_[id] = exists;
    return exists;
}

KeyId Database::child(KeyId parent, std::u16string_view name) {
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

KeyId Database::add_child(KeyId parent, std::u16string_view name) {
    Run r(insert_key);
    r.bind(1, parent).bind(2, name).bind(3, fold(name)).bind(4, now());
    if (r.step() != SQLITE_DONE) return -1;
    return sqlite3_last_insert_rowid(handle());
}

const CachedValue* Database::value(KeyId key, std::u16string_view name, bool* failed) {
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

sqlite3_int64 Database::now() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::u16string Database::key_path(KeyId id, HKEY* root) {
    std::vector<std::u16string> levels;
    while (id > last_root_id) {
        Run r(key_row);
        r.bind(1, id);
        if (r.step() != SQLITE_ROW) break;
        levels.push_back(r.text(1));
        id = r.integer(0);
    }
    *root = root_of_id(id);
    std::u16string out;
    for (auto it = levels.rbegin(); it != levels.rend(); ++it) {
        if (!out.empty()) out += u'\\';
        out += *it;
    }
    return out;
}

bool Database::prepare_all() {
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
        if (!s.s->prepare(handle(), s.sql)) return false;
    return true;
}

Database* connection(LONG* error) {
    const std::string& root = device_root().native();
    if (database && database_pid == current_pid() && database_root == root) {
        database->catch_up();
        return database;
    }
    if (database && database_pid == current_pid()) delete database;
    // After a fork the parent's connection is left alone: SQLite connections
    // must not cross into a child, not even to be closed.
    database = nullptr;
    auto db = std::make_unique<Database>();
    if (!db->open(registry_database_path(), device_state_dir() / "registry.changes")) {
        *error = static_cast<LONG>(ERROR_REGISTRY_IO_FAILED);
        return nullptr;
    }
    database = db.release();
    database_pid = current_pid();
    database_root = root;
    return database;
}

}  // namespace ce::registry_detail

namespace ce {

std::string registry_database_path() {
    return (device_state_dir() / "registry.db").string();
}

}  // namespace ce
