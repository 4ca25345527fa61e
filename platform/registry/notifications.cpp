#include "platform/registry/notifications.h"

#include "platform/process/shell_execute.h"
#include "platform/registry/database_internal.h"

#include <cstring>
#include <mutex>

namespace ce {

using namespace registry_detail;

namespace {

std::u16string key_path_text(std::u16string_view sub_key) {
    // Levels as the registry splits them: empty levels dropped.
    std::u16string out;
    std::size_t i = 0;
    while (i <= sub_key.size()) {
        std::size_t j = sub_key.find(u'\\', i);
        if (j == std::u16string_view::npos) j = sub_key.size();
        if (j > i) {
            if (!out.empty()) out += u'\\';
            out += sub_key.substr(i, j - i);
        }
        i = j + 1;
    }
    return out;
}

// The registry opens (and so creates) the database on first use.
void make_sure_registry_exists() {
    std::lock_guard lock(registry_mutex);
    LONG error = 0;
    connection(&error);
}

// The calls that change or list notifications are rare: each reads what is
// on disk through a connection of its own, beside the registry's.
bool open_own(Connection& c) {
    return c.open(registry_database_path(), false);
}

struct StoredValue {
    bool present = false;
    DWORD type = REG_NONE;
    std::string data;
};

// The value as committed now, read past what a connection remembers: call
// inside the write transaction.
StoredValue read_value(sqlite3* db, HKEY root, std::u16string_view key_path, std::u16string_view value_name) {
    StoredValue v;
    KeyId id = root_id(root);
    std::size_t i = 0;
    while (i <= key_path.size()) {
        std::size_t j = key_path.find(u'\\', i);
        if (j == std::u16string_view::npos) j = key_path.size();
        if (j > i) {
            Statement find_child(db, "SELECT id FROM reg_keys WHERE parent = ?1 AND folded = ?2");
            Run q(find_child);
            q.bind(1, id).bind(2, fold(key_path.substr(i, j - i)));
            if (q.step() != SQLITE_ROW) return v;
            id = q.integer(0);
        }
        i = j + 1;
    }
    Statement get_value(db, "SELECT type, data FROM reg_values WHERE key = ?1 AND folded = ?2");
    Run q(get_value);
    q.bind(1, id).bind(2, fold(value_name));
    if (q.step() == SQLITE_ROW) {
        v.present = true;
        v.type = DWORD(q.integer(0));
        v.data = q.blob(1);
    }
    return v;
}

void start_command(const std::u16string& command_line, const std::u16string& name, DWORD flags) {
    std::u16string program, parameters;
    split_command_line(command_line, &program, &parameters);
    if (!(flags & RNAF_NONAMEONCMDLINE)) parameters += (parameters.empty() ? u"" : u" ") + name;
    SHELLEXECUTEINFO info{};
    info.cbSize = sizeof info;
    info.lpVerb = u"open";
    info.lpFile = program.c_str();
    info.lpParameters = parameters.c_str();
    ShellExecuteEx(&info);  // it records success and failure in shell.log
}

}  // namespace

void split_command_line(std::u16string_view line, std::u16string* program, std::u16string* parameters) {
    std::size_t start = 0;
    while (start < line.size() && line[start] == u' ') ++start;
    line.remove_prefix(start);
    std::size_t end;
    if (!line.empty() && line[0] == u'"') {
        const std::size_t close = line.find(u'"', 1);
        *program =
            std::u16string(line.substr(1, close == std::u16string_view::npos ? std::u16string_view::npos : close - 1));
        end = close == std::u16string_view::npos ? line.size() : close + 1;
    } else {
        end = std::min(line.find(u' '), line.size());
        *program = std::u16string(line.substr(0, end));
    }
    std::u16string_view rest = line.substr(end);
    if (!rest.empty() && rest[0] == u' ') rest.remove_prefix(1);
    *parameters = std::u16string(rest);
}

HRESULT add_persistent_notification(HKEY root, std::u16string_view sub_key, std::u16string_view value_name,
                                    std::u16string_view name, std::u16string_view application, DWORD flags,
                                    const NOTIFICATIONCONDITION* condition) {
    if (name.empty() || application.empty() || !is_root(root)) return E_INVALIDARG;
    if (!condition) return E_INVALIDARG;
    make_sure_registry_exists();
    Connection c;
    if (!open_own(c) || !c.exec("BEGIN IMMEDIATE")) return HRESULT_FROM_WIN32(ERROR_REGISTRY_IO_FAILED);
    const std::u16string path = key_path_text(sub_key);
    HRESULT result = S_OK;
    {
        Statement exists_statement(c.handle(), "SELECT 1 FROM reg_notifications WHERE folded_name = ?1");
        Run exists(exists_statement);
        exists.bind(1, fold(name));
        const int rc = exists.step();
        if (rc == SQLITE_ROW)
            result = HRESULT_FROM_WIN32(ERROR_ALREADY_REGISTERED);
        else if (rc != SQLITE_DONE)
            result = HRESULT_FROM_WIN32(ERROR_REGISTRY_IO_FAILED);
    }
    if (result == S_OK) {
        const StoredValue now = read_value(c.handle(), root, path, value_name);
        // The target is a text only when the watched value is one; the
        // conditions the programs set watch DWORDs.
        std::string target;
        if (condition->ctComparisonType != REG_CT_ANYCHANGE) {
            if (now.present && (now.type == REG_SZ || now.type == REG_EXPAND_SZ) && condition->TargetValue.psz) {
                std::u16string_view t(condition->TargetValue.psz);
                target.assign(reinterpret_cast<const char*>(t.data()), t.size() * 2);
            } else {
                target.assign(reinterpret_cast<const char*>(&condition->TargetValue.dw), 4);
            }
        }
        const bool met = condition->ctComparisonType != REG_CT_ANYCHANGE &&
                         notification_condition_met(condition->ctComparisonType, condition->dwMask, target, now.present,
                                                    now.type, now.data);
        Statement insert_statement(
            c.handle(),
            "INSERT INTO reg_notifications(folded_name, name, root, key_path, value_name, command_line, "
            "flags, condition_type, condition_mask, condition_target, condition_met) "
            "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)");
        Run insert(insert_statement);
        insert.bind(1, fold(name)).bind(2, name).bind(3, sqlite3_int64(reinterpret_cast<std::uintptr_t>(root)));
        insert.bind(4, fold(path)).bind(5, fold(value_name)).bind(6, application).bind(7, flags);
        insert.bind(8, condition->ctComparisonType).bind(9, condition->dwMask).bind_blob(10, target);
        insert.bind(11, met ? 1 : 0);
        if (insert.step() != SQLITE_DONE) result = HRESULT_FROM_WIN32(ERROR_REGISTRY_IO_FAILED);
    }
    if (result == S_OK && !c.exec("COMMIT")) result = HRESULT_FROM_WIN32(ERROR_REGISTRY_IO_FAILED);
    if (result != S_OK) c.exec("ROLLBACK");
    return result;
}

HRESULT remove_persistent_notification(std::u16string_view name) {
    if (name.empty()) return E_INVALIDARG;
    make_sure_registry_exists();
    Connection c;
    if (!open_own(c)) return HRESULT_FROM_WIN32(ERROR_REGISTRY_IO_FAILED);
    Statement del_statement(c.handle(), "DELETE FROM reg_notifications WHERE folded_name = ?1");
    Run del(del_statement);
    del.bind(1, fold(name));
    if (del.step() != SQLITE_DONE) return HRESULT_FROM_WIN32(ERROR_REGISTRY_IO_FAILED);
    return sqlite3_changes(c.handle()) ? S_OK : HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
}

std::vector<PersistentNotification> list_persistent_notifications() {
    std::vector<PersistentNotification> out;
    make_sure_registry_exists();
    Connection c;
    if (!open_own(c)) return out;
    Statement q_statement(c.handle(),
                          "SELECT name, root, key_path, value_name, command_line, condition_met FROM reg_notifications "
                          "ORDER BY folded_name");
    Run q(q_statement);
    while (q.step() == SQLITE_ROW) {
        PersistentNotification n;
        n.name = q.text(0);
        n.watched = registry_root_name(reinterpret_cast<HKEY>(std::uintptr_t(q.integer(1))));
        if (!q.text(2).empty()) n.watched += u"\\" + q.text(2);
        n.watched += u" \"" + q.text(3) + u"\"";
        n.command_line = q.text(4);
        n.condition_met = q.integer(5) != 0;
        out.push_back(std::move(n));
    }
    return out;
}

void check_persistent_notifications(HKEY root, std::u16string_view key_path, std::u16string_view value_name) {
    struct Start {
        std::u16string command_line, name;
        DWORD flags;
    };
    std::vector<Start> starts;
    {
        // Every value write looks here, so the check goes through the
        // process's own connection, one check at a time; other processes are
        // kept apart by the write transaction.
        std::lock_guard lock(registry_mutex);
        LONG error = 0;
        Database* db = connection(&error);
        if (!db) return;
        Connection& c = db->connection();
        const std::u16string folded_path = fold(key_path_text(key_path)), folded_value = fold(value_name);
        const auto root_number = sqlite3_int64(reinterpret_cast<std::uintptr_t>(root));
        {
            // Most writes watch nothing: a read without a write lock.
            Statement any_statement(
                c.handle(), "SELECT 1 FROM reg_notifications WHERE root = ?1 AND key_path = ?2 AND value_name = ?3");
            Run any(any_statement);
            any.bind(1, root_number).bind(2, folded_path).bind(3, folded_value);
            if (any.step() != SQLITE_ROW) return;
        }
        if (!c.exec("BEGIN IMMEDIATE")) return;
        const StoredValue now = read_value(c.handle(), root, key_path, value_name);
        struct Row {
            std::u16string folded_name;
            bool met;
        };
        std::vector<Row> changes;
        {
            Statement q_statement(c.handle(),
                                  "SELECT folded_name, name, command_line, flags, condition_type, condition_mask, "
                                  "condition_target, condition_met FROM reg_notifications "
                                  "WHERE root = ?1 AND key_path = ?2 AND value_name = ?3");
            Run q(q_statement);
            q.bind(1, root_number).bind(2, folded_path).bind(3, folded_value);
            while (q.step() == SQLITE_ROW) {
                const DWORD kind = DWORD(q.integer(4));
                const bool met =
                    notification_condition_met(kind, DWORD(q.integer(5)), q.blob(6), now.present, now.type, now.data);
                const bool was = q.integer(7) != 0;
                if (met && (!was || kind == REG_CT_ANYCHANGE))
                    starts.push_back({q.text(2), q.text(1), DWORD(q.integer(3))});
                if (met != was && kind != REG_CT_ANYCHANGE) changes.push_back({q.text(0), met});
            }
        }
        for (const auto& r : changes) {
            Statement u_statement(c.handle(), "UPDATE reg_notifications SET condition_met = ?2 WHERE folded_name = ?1");
            Run u(u_statement);
            u.bind(1, r.folded_name).bind(2, r.met ? 1 : 0);
            u.step();
        }
        if (!c.exec("COMMIT")) {
            c.exec("ROLLBACK");
            return;
        }
    }
    for (const auto& s : starts) start_command(s.command_line, s.name, s.flags);
}

}  // namespace ce
