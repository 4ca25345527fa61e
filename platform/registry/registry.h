// The handheld's registry, shared by every process of the device through
// <root>/.device/registry.db (SQLite, WAL). Keys and value names compare
// without regard to case and keep the case they were created with.
//
// As on the handheld: samDesired and the reserved arguments are ignored,
// RegDeleteKey removes a key with all its sub-keys, a key deleted while a
// handle is open answers ERROR_KEY_DELETED through that handle. Volatile keys
// are kept like any other (the device never reboots).
#pragma once

#include "platform/kernel/types.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace ce {

inline HKEY const HKEY_CLASSES_ROOT = reinterpret_cast<HKEY>(std::uintptr_t{0x80000000});
inline HKEY const HKEY_CURRENT_USER = reinterpret_cast<HKEY>(std::uintptr_t{0x80000001});
inline HKEY const HKEY_LOCAL_MACHINE = reinterpret_cast<HKEY>(std::uintptr_t{0x80000002});
inline HKEY const HKEY_USERS = reinterpret_cast<HKEY>(std::uintptr_t{0x80000003});

constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_EXPAND_SZ = 2;
constexpr DWORD REG_BINARY = 3;
constexpr DWORD REG_DWORD = 4;
constexpr DWORD REG_MULTI_SZ = 7;

constexpr DWORD KEY_QUERY_VALUE = 0x0001;
constexpr DWORD KEY_SET_VALUE = 0x0002;
constexpr DWORD KEY_CREATE_SUB_KEY = 0x0004;
constexpr DWORD KEY_ENUMERATE_SUB_KEYS = 0x0008;
constexpr DWORD KEY_NOTIFY = 0x0010;
constexpr DWORD KEY_READ = 0x20019;
constexpr DWORD KEY_WRITE = 0x20006;
constexpr DWORD KEY_ALL_ACCESS = 0xF003F;

constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
constexpr DWORD REG_OPTION_VOLATILE = 1;
constexpr DWORD REG_CREATED_NEW_KEY = 1;
constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

// Longest key-name component and value name, in characters.
constexpr DWORD MAX_REGISTRY_NAME = 255;

// Results are the handheld's codes: ERROR_SUCCESS, ERROR_FILE_NOT_FOUND (no
// such key or value), ERROR_MORE_DATA (buffer too small), ERROR_NO_MORE_ITEMS
// (end of an enumeration), ERROR_INVALID_HANDLE, ERROR_INVALID_PARAMETER,
// ERROR_ACCESS_DENIED (deleting a root), ERROR_KEY_DELETED,
// ERROR_REGISTRY_IO_FAILED (the database cannot be opened or written).
//
// sub_key: levels separated by '\'; nullptr or "" names the key itself.
LONG RegOpenKeyEx(HKEY key, const WCHAR* sub_key, DWORD options, DWORD sam_desired, HKEY* result);
// Opens the key, creating every missing level; *disposition (may be nullptr)
// tells which happened.
LONG RegCreateKeyEx(HKEY key, const WCHAR* sub_key, DWORD reserved, const WCHAR* class_name, DWORD options,
                    DWORD sam_desired, void* security, HKEY* result, DWORD* disposition);
// name nullptr or "" is the key's default value. With data nullptr, *size
// gets the value's size (the probe). With a buffer of *size bytes too small:
// ERROR_MORE_DATA, *size the size needed, *type set, the buffer untouched.
LONG RegQueryValueEx(HKEY key, const WCHAR* name, DWORD* reserved, DWORD* type, BYTE* data, DWORD* size);
// Stores size bytes of data as they are (a REG_SZ carries its terminating
// zero when the caller counts it).
LONG RegSetValueEx(HKEY key, const WCHAR* name, DWORD reserved, DWORD type, const BYTE* data, DWORD size);
// Sub-keys in name order (without regard to case). *name_size: the buffer's
// characters on entry, the name's length without the zero on success;
// ERROR_MORE_DATA when the name and its zero do not fit.
LONG RegEnumKeyEx(HKEY key, DWORD index, WCHAR* name, DWORD* name_size, DWORD* reserved, WCHAR* class_name,
                  DWORD* class_size, FILETIME* last_write_time);
// Values in name order; name and data as in RegEnumKeyEx and RegQueryValueEx.
LONG RegEnumValue(HKEY key, DWORD index, WCHAR* name, DWORD* name_size, DWORD* reserved, DWORD* type, BYTE* data,
                  DWORD* data_size);
LONG RegDeleteKey(HKEY key, const WCHAR* sub_key);
LONG RegDeleteValue(HKEY key, const WCHAR* name);
// Makes everything written so far durable (a WAL checkpoint).
LONG RegFlushKey(HKEY key);
LONG RegCloseKey(HKEY key);

// "HKEY_CURRENT_USER\Software\QUARN" or "HKCU\Software\QUARN" (root names in
// any case; HKCR, HKCU, HKLM, HKU) to the root key and the sub-key path.
// False for any other root.
bool parse_registry_path(std::u16string_view path, HKEY* root, std::u16string* sub_key);
// "HKEY_LOCAL_MACHINE" and so on; empty for a key that is not a root.
std::u16string registry_root_name(HKEY root);

// Called in the writing process after each value write or deletion has been
// committed, with the key's root, its path below the root as stored
// ("Software\QUARN") and the value name. Persistent notifications hang on
// this. One observer per process; an empty function removes it.
using RegistryWriteObserver =
    std::function<void(HKEY root, std::u16string_view key_path, std::u16string_view value_name)>;
void set_registry_write_observer(RegistryWriteObserver observer);

// The database file of the current device, and the SQLite schema version
// (PRAGMA user_version) this code writes. Tables: reg_keys, reg_values and
// reg_notifications (the persistent notifications' rows).
std::string registry_database_path();
constexpr int REGISTRY_SCHEMA_VERSION = 1;

}  // namespace ce
