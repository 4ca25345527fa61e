#include "platform/registry/registry.h"

#include "platform/device/device_path.h"
#include "platform/kernel/handles.h"
#include "platform/registry/database_internal.h"
#include "platform/registry/notifications.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

namespace ce {

using namespace registry_detail;

namespace {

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

struct OpenKey : KernelObject {
    KeyId id;
    explicit OpenKey(KeyId i) : id(i) {}
};

std::mutex observer_mutex;
std::shared_ptr<RegistryWriteObserver> observer;

// The key id behind a handle: a root's fixed id or an open key's.
KeyId key_id(HKEY key) {
    if (is_root(key)) return root_id(key);
    auto open = std::dynamic_pointer_cast<OpenKey>(object_of_handle(reinterpret_cast<HANDLE>(key)));
    return open ? open->id : 0;
}

HKEY new_key_handle(KeyId id) {
    return reinterpret_cast<HKEY>(register_handle(std::make_shared<OpenKey>(id)));
}

void notify_write(HKEY root, const std::u16string& path, std::u16string_view name) {
    check_persistent_notifications(root, path, name);
    std::shared_ptr<RegistryWriteObserver> o;
    {
        std::lock_guard<std::mutex> lock(observer_mutex);
        o = observer;
    }
    if (o && *o) (*o)(root, path, name);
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

LONG RegEnumKeyEx(HKEY key, DWORD index, WCHAR* name, DWORD* name_size, DWORD*, WCHAR* class_name, DWORD* class_size,
                  FILETIME* last_write_time) {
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
        if (target <= last_root_id) return code(ERROR_ACCESS_DENIED);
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
            if (sub_key)
                *sub_key = cut == std::u16string_view::npos ? std::u16string() : std::u16string(path.substr(cut + 1));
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
