// The registry's SQLite statements: one wrapper for the registry and its
// persistent notifications. Private to platform/registry.
#pragma once

#include <sqlite3.h>

#include <string>
#include <string_view>

namespace ce::registry_detail {

// A prepared statement, finalized with its owner.
class Statement {
public:
    Statement() = default;
    // A statement prepared for one use; prepared() tells whether it took.
    Statement(sqlite3* db, const char* sql) { prepare(db, sql, false); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement() { sqlite3_finalize(stmt_); }

    // persistent: kept for the life of the connection and run many times.
    bool prepare(sqlite3* db, const char* sql, bool persistent = true) {
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
        return sqlite3_prepare_v3(db, sql, -1, persistent ? SQLITE_PREPARE_PERSISTENT : 0, &stmt_, nullptr) ==
               SQLITE_OK;
    }
    bool prepared() const { return stmt_ != nullptr; }
    sqlite3_stmt* get() const { return stmt_; }

private:
    sqlite3_stmt* stmt_ = nullptr;
};

// Binds and runs one statement, resetting it whatever happens. A statement
// that failed to prepare steps to SQLITE_ERROR.
class Run {
public:
    explicit Run(Statement& s) : s_(s.get()) {}
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;
    ~Run() {
        if (!s_) return;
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
    Run& bind_blob(int i, const std::string& bytes) {
        return bind_blob(i, bytes.data(), static_cast<int>(bytes.size()));
    }
    int step() { return s_ ? sqlite3_step(s_) : SQLITE_ERROR; }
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

}  // namespace ce::registry_detail
