#include "platform/process/module.h"

#include "platform/device/device_path.h"
#include "platform/kernel/host_text.h"
#include "platform/shell/registry_notify.h"
#include "platform/system/last_error.h"

#include <dlfcn.h>

#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace ce {
namespace {

struct BuiltinExport {
    std::string name;
    unsigned ordinal;
    FARPROC function;
    ExportAvailable available;
};

struct Module {
    std::string builtin;  // lower-case name of a built-in library, or empty
    void* dl = nullptr;   // dlopen handle otherwise
    bool data_only = false;
    int references = 1;
};

std::mutex modules_mutex;
std::map<std::string, std::vector<BuiltinExport>>& builtins() {
    static auto* b = new std::map<std::string, std::vector<BuiltinExport>>;
    return *b;
}
std::map<std::uintptr_t, Module>& loaded() {
    static auto* m = new std::map<std::uintptr_t, Module>;
    return *m;
}
std::uintptr_t next_module = 0x10000;

std::string lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return s;
}

// Libraries of the system that need no code of their own here.
struct SystemLibraries {
    SystemLibraries() {
        for (const char* name : {"aygshell.dll", "tapres.dll", "imgdecmp.dll", "coredll.dll"}) builtins()[name];
    }
};
SystemLibraries system_libraries;

// Exports of platform parts are added once, on first use of the table.
void ensure_exports() {
    static const bool done = [] {
        shell::register_notification_exports();
        return true;
    }();
    (void)done;
}

HMODULE add_module(Module m) {
    const std::uintptr_t h = next_module;
    next_module += 0x1000;
    loaded()[h] = std::move(m);
    return reinterpret_cast<HMODULE>(h);
}

}  // namespace

void register_builtin_export(const char* library, const char* name, unsigned ordinal, FARPROC function,
                             ExportAvailable available) {
    std::lock_guard lock(modules_mutex);
    builtins();
    auto& exports = builtins()[lower(library)];
    if (!name && !ordinal) return;
    const std::string key = name ? name : "";
    // A later registration replaces an earlier one of the same export.
    for (auto& e : exports)
        if ((!key.empty() && e.name == key) || (ordinal && e.ordinal == ordinal)) {
            e = BuiltinExport{key, ordinal, function, available};
            return;
        }
    exports.push_back({key, ordinal, function, available});
}

HMODULE LoadLibraryEx(const char16_t* name, HANDLE, DWORD flags) {
    if (!name || !*name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    ensure_exports();
    const std::u16string wide = name;
    std::string text = to_host_text(wide);
    // A system library may be named with or without its folder.
    std::string base = text.substr(text.find_last_of("\\/") == std::string::npos ? 0 : text.find_last_of("\\/") + 1);
    base = lower(base);
    std::lock_guard lock(modules_mutex);
    if (builtins().count(base) && (base == lower(text) || lower(text) == "\\windows\\" + base)) {
        for (auto& [h, m] : loaded())
            if (m.builtin == base) {
                ++m.references;
                return reinterpret_cast<HMODULE>(h);
            }
        Module m;
        m.builtin = base;
        return add_module(std::move(m));
    }
    const auto host = host_path_of(wide);
    if (!host) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    void* dl = ::dlopen(host->c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!dl) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    for (auto& [h, m] : loaded())
        if (m.dl == dl) {
            ++m.references;
            ::dlclose(dl);  // the earlier load keeps it
            return reinterpret_cast<HMODULE>(h);
        }
    Module m;
    m.dl = dl;
    m.data_only = (flags & LOAD_LIBRARY_AS_DATAFILE) != 0;
    return add_module(std::move(m));
}

HMODULE LoadLibrary(const char16_t* name) {
    return LoadLibraryEx(name, nullptr, 0);
}

FARPROC GetProcAddress(HMODULE module, const char* name) {
    std::unique_lock lock(modules_mutex);
    auto it = loaded().find(reinterpret_cast<std::uintptr_t>(module));
    if (it == loaded().end() || !name) {
        SetLastError(it == loaded().end() ? ERROR_INVALID_HANDLE : ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    const auto by_ordinal = reinterpret_cast<std::uintptr_t>(name) < 0x10000;
    if (it->second.dl) {
        if (by_ordinal || it->second.data_only) {
            SetLastError(ERROR_PROC_NOT_FOUND);
            return nullptr;
        }
        void* sym = ::dlsym(it->second.dl, name);
        if (!sym) {
            SetLastError(ERROR_PROC_NOT_FOUND);
            return nullptr;
        }
        return reinterpret_cast<FARPROC>(sym);
    }
    const BuiltinExport* found = nullptr;
    for (const auto& e : builtins()[it->second.builtin]) {
        if (by_ordinal ? e.ordinal == reinterpret_cast<std::uintptr_t>(name) : e.name == name) {
            found = &e;
            break;
        }
    }
    const BuiltinExport copy = found ? *found : BuiltinExport{};
    lock.unlock();
    if (!found || (copy.available && !copy.available())) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    return copy.function;
}

BOOL FreeLibrary(HMODULE module) {
    std::lock_guard lock(modules_mutex);
    auto it = loaded().find(reinterpret_cast<std::uintptr_t>(module));
    if (it == loaded().end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    if (--it->second.references == 0) {
        if (it->second.dl) ::dlclose(it->second.dl);
        loaded().erase(it);
    }
    return 1;
}

}  // namespace ce
