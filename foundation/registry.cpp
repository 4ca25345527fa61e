#include "foundation/registry.h"

#include <atomic>
#include <cstring>

using namespace ce;

namespace {

std::atomic<bool> reads_create_keys{false};

struct RootName {
    const char16_t* name;
    HKEY key;
};
// Tested in this order, each an exact-case prefix test.
const RootName root_names[] = {
    {u"HKEY_CLASSES_ROOT", HKEY_CLASSES_ROOT},
    {u"HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE},
    {u"HKEY_USERS", HKEY_USERS},
    {u"HKEY_CURRENT_USER", HKEY_CURRENT_USER},
};

HKEY open_for_reading(const std::u16string& key_path) {
    HKEY root = nullptr;
    std::u16string sub = split_registry_path(key_path, &root);
    if (!root) return nullptr;
    HKEY key = nullptr;
    LONG rc = reads_create_keys.load() ? RegCreateKeyEx(root, sub.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                                        KEY_READ, nullptr, &key, nullptr)
                                       : RegOpenKeyEx(root, sub.c_str(), 0, KEY_READ, &key);
    return rc == ERROR_SUCCESS ? key : nullptr;
}

HKEY open_for_writing(const std::u16string& key_path) {
    HKEY root = nullptr;
    std::u16string sub = split_registry_path(key_path, &root);
    if (!root) return nullptr;
    HKEY key = nullptr;
    LONG rc =
        RegCreateKeyEx(root, sub.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key, nullptr);
    return rc == ERROR_SUCCESS ? key : nullptr;
}

// Asks a value's type and size with a one-byte buffer: ERROR_SUCCESS when
// the value fits in it, ERROR_MORE_DATA with the full size when it does not.
LONG probe_value(HKEY key, const std::u16string& name, DWORD& type, DWORD& size) {
    BYTE probe[1];
    size = sizeof probe;
    return RegQueryValueEx(key, name.c_str(), nullptr, &type, probe, &size);
}

}  // namespace

bool starts_with(const std::u16string& text, const std::u16string& prefix) {
    return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

std::u16string split_registry_path(const std::u16string& key_path, HKEY* root) {
    for (const auto& r : root_names) {
        std::u16string name = r.name;
        if (starts_with(key_path, name)) {
            if (root) *root = r.key;
            std::size_t rest = name.size() + 1;
            return rest < key_path.size() ? key_path.substr(rest) : std::u16string();
        }
    }
    if (root) *root = nullptr;
    return {};
}

bool write_registry_string(const std::u16string& key_path, const std::u16string& name, const std::u16string& text) {
    HKEY key = open_for_writing(key_path);
    if (!key) return false;
    RegistryKeyCloser closer(key);
    return RegSetValueEx(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                         static_cast<DWORD>((text.size() + 1) * sizeof(char16_t))) == ERROR_SUCCESS;
}

bool read_registry_string(const std::u16string& key_path, const std::u16string& name, std::u16string& out) {
    HKEY key = open_for_reading(key_path);
    if (!key) return false;
    RegistryKeyCloser closer(key);
    DWORD type = 0, size = 0;
    LONG rc = probe_value(key, name, type, size);
    if (rc == ERROR_SUCCESS) {  // one byte or less: no text in it
        out.clear();
        return true;
    }
    if (rc != ERROR_MORE_DATA || type != REG_SZ) return false;
    std::u16string buffer(size + 1, u'\0');
    DWORD bytes = static_cast<DWORD>(buffer.size() * sizeof(char16_t));
    if (RegQueryValueEx(key, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &bytes) !=
            ERROR_SUCCESS ||
        type != REG_SZ)
        return false;
    buffer.resize(bytes / sizeof(char16_t));
    out.assign(buffer.c_str());  // up to the first zero
    return true;
}

bool write_registry_dword(const std::u16string& key_path, const std::u16string& name, std::uint32_t value) {
    HKEY key = open_for_writing(key_path);
    if (!key) return false;
    RegistryKeyCloser closer(key);
    DWORD v = value;
    return RegSetValueEx(key, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), sizeof v) == ERROR_SUCCESS;
}

bool read_registry_dword(const std::u16string& key_path, const std::u16string& name, std::uint32_t& out) {
    HKEY key = open_for_reading(key_path);
    if (!key) return false;
    RegistryKeyCloser closer(key);
    DWORD type = 0, size = 0;
    LONG rc = probe_value(key, name, type, size);
    if (type != REG_DWORD || (rc != ERROR_MORE_DATA && rc != ERROR_SUCCESS)) return false;
    DWORD value = 0;
    size = sizeof value;
    if (RegQueryValueEx(key, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) != ERROR_SUCCESS ||
        type != REG_DWORD || size != sizeof value)
        return false;
    out = value;
    return true;
}

std::vector<std::u16string> list_registry_subkeys(const std::u16string& key_path) {
    std::vector<std::u16string> names;
    HKEY key = open_for_reading(key_path);
    if (!key) return names;
    RegistryKeyCloser closer(key);
    for (DWORD index = 0;; ++index) {
        WCHAR name[256];
        DWORD chars = 255;
        if (RegEnumKeyEx(key, index, name, &chars, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        names.emplace_back(name, chars);
    }
    return names;
}

void flush_registry() {
    RegFlushKey(HKEY_CURRENT_USER);
    RegFlushKey(HKEY_LOCAL_MACHINE);
}

void set_registry_reads_create_keys(bool create) {
    reads_create_keys.store(create);
}

void RegistryKeyCloser::close_registry_key(HKEY key) {
    if (key) RegCloseKey(key);
}
