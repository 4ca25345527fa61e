#include "foundation/hardware_key.h"

#include "foundation/file_stream.h"
#include "foundation/log.h"
#include "foundation/path.h"
#include "foundation/platform_detection.h"
#include "foundation/registry.h"
#include "foundation/text.h"
#include "platform/fs/files.h"
#include "platform/shell/file_info.h"
#include "platform/shell/shortcut.h"

#include <algorithm>

namespace {

struct SmartphoneKey {
    const char16_t* name;
    const char16_t* file;
};
const SmartphoneKey smartphone_keys[] = {
    {u"Hold Home", u"Long_HOME"},
    {u"Hold Camera", u"Long_CAMERA"},
    {u"Hold Comm Manager", u"Long_POC"},
    {u"Hold Volume Up", u"Long_VolUp"},
};

std::u16string shortcut_path(const char16_t* file) {
    return u"%windows%/" + std::u16string(file) + u".lnk";
}

// Exists, and opens for reading and writing. Looked at before the open,
// which would create a missing file.
bool usable_shortcut(const std::u16string& path) {
    FileInfo info(path);
    if (!info.exists() || info.is_directory()) return false;
    FileStream stream(path, FileStream::mode_read_write);
    return stream.is_open();
}

std::u16string drop_leading_quote(const std::u16string& s) {
    return !s.empty() && (s[0] == u'"' || s[0] == u'\'') ? s.substr(1) : s;
}

bool recompute_assigned(const std::u16string& command) {
    return command_starts_with_path(get_expanded_path(u"%app_path%"), command);
}

bool delete_shortcut(const std::u16string& path) {
    const std::u16string expanded = get_expanded_path(path);
    return ce::DeleteFileW(expanded) || ce::GetLastError() == ce::ERROR_FILE_NOT_FOUND;
}

}  // namespace

HardwareKey::HardwareKey(const std::u16string& key_path) : key_path_(key_path) {}

HardwareKey::HardwareKey(const std::u16string& name, const std::u16string& shortcut_file)
    : name_(name), shortcut_file_(shortcut_file) {}

std::u16string HardwareKey::reset_value_name() const {
    return file_title(shortcut_file_);
}

void HardwareKey::load() {
    if (is_pocket_pc_key()) {
        read_registry_string(key_path_, u"Name", name_);
        read_registry_string(key_path_, u"", command_);
        read_registry_string(key_path_, u"ResetCmd", reset_command_);
        load_icon();
        assigned_ = recompute_assigned(command_);
        return;
    }
    if (shortcut_file_.empty()) return;
    FileStream stream(shortcut_file_, FileStream::mode_read);
    if (!stream.is_open()) return;
    if (auto command = shortcut_command(read_text(stream)))
        command_ = *command;
    else
        return;
    read_registry_string(smartphone_reset_commands_key, reset_value_name(), reset_command_);
    assigned_ = recompute_assigned(command_);
}

void HardwareKey::load_icon() {
    icon_ = nullptr;
    std::u16string source;
    read_registry_string(key_path_, u"Icon", source);
    if (source.empty()) return;
    constexpr ce::UINT flags = ce::SHGFI_SYSICONINDEX | ce::SHGFI_ICON | ce::SHGFI_SMALLICON;  // 0x4101
    ce::SHFILEINFO info{};
    ce::DWORD_PTR found = 0;
    const std::size_t comma = source.rfind(u',');
    if (comma != std::u16string::npos) {
        const std::u16string file = source.substr(0, comma);
        found = ce::SHGetFileInfo(file.c_str(), 0, &info, sizeof info, flags);
    }
    if (comma == std::u16string::npos || !found || info.iIcon == ce::shell_document_icon_index) {
        info = {};
        found = ce::SHGetFileInfo(source.c_str(), 0, &info, sizeof info, flags);
        if (!found) return;
    }
    icon_ = info.hIcon;
}

bool HardwareKey::write_pocket_pc(const std::u16string& command, const std::u16string* reset_command) {
    bool ok = true;
    if (reset_command) ok = write_registry_string(key_path_, u"ResetCmd", *reset_command);
    ok = ok && write_registry_string(key_path_, u"", command);
    flush_registry();
    return ok;
}

// Replaces the shortcut by one to command; on failure the old one is put
// back, so the button keeps working.
bool HardwareKey::write_shortcut(const std::u16string& command) {
    const std::u16string expanded = get_expanded_path(shortcut_file_);
    if (!delete_shortcut(shortcut_file_)) return false;
    if (command.empty()) return true;
    if (ce::SHCreateShortcut(expanded.c_str(), command.c_str())) return true;
    if (!command_.empty()) ce::SHCreateShortcut(expanded.c_str(), command_.c_str());
    return false;
}

bool HardwareKey::assign(const std::u16string& command) {
    get_log() << u"assign:" << command << u"\n";
    // What reset gives back: the command replaced now, unless that is one of
    // ours (a second assignment, or one from an older installation), which
    // would leave the button to this program for good.
    const bool keep_remembered = is_program_command(command_);
    const std::u16string remembered = keep_remembered ? reset_command_ : command_;
    bool ok = true;
    if (is_pocket_pc_key()) {
        ok = write_pocket_pc(command, keep_remembered ? nullptr : &remembered);
    } else if (!shortcut_file_.empty()) {
        ok = remembered.empty() || write_registry_string(smartphone_reset_commands_key, reset_value_name(), remembered);
        ok = ok && write_shortcut(command);
        flush_registry();
    }
    if (!ok) {
        get_log() << u"assign failed\n";
        return false;
    }
    reset_command_ = remembered;
    command_ = command;
    assigned_ = recompute_assigned(command_);
    return true;
}

bool HardwareKey::reset() {
    bool ok = true;
    if (is_pocket_pc_key()) {
        const std::u16string current = command_;
        ok = write_pocket_pc(reset_command_, &current);
    } else if (!shortcut_file_.empty()) {
        ok = write_shortcut(reset_command_);
        if (ok) {
            ce::HKEY root = nullptr;
            const std::u16string sub = split_registry_path(smartphone_reset_commands_key, &root);
            ce::HKEY key = nullptr;
            if (ce::RegOpenKeyEx(root, sub.c_str(), 0, ce::KEY_ALL_ACCESS, &key) == ce::ERROR_SUCCESS) {
                const std::u16string value = reset_value_name();
                ce::RegDeleteValue(key, value.c_str());
                ce::DWORD name_size = ce::MAX_REGISTRY_NAME + 1;
                char16_t name[ce::MAX_REGISTRY_NAME + 1];
                const bool empty = ce::RegEnumValue(key, 0, name, &name_size, nullptr, nullptr, nullptr, nullptr) ==
                                   ce::LONG(ce::ERROR_NO_MORE_ITEMS);
                ce::RegCloseKey(key);
                if (empty) ce::RegDeleteKey(root, sub.c_str());
            }
            flush_registry();
        }
    }
    if (!ok) {
        get_log() << u"reset failed\n";
        return false;
    }
    command_ = reset_command_;
    reset_command_.clear();
    assigned_ = recompute_assigned(command_);
    return true;
}

bool HardwareKey::name_less(const HardwareKey& a, const HardwareKey& b) {
    return normalize_path(a.name_) < normalize_path(b.name_);
}

int count_hardware_keys() {
    if (is_smartphone()) {
        int n = 0;
        for (const auto& k : smartphone_keys) n += usable_shortcut(shortcut_path(k.file)) ? 1 : 0;
        return n;
    }
    return int(list_registry_subkeys(hardware_keys_root).size());
}

std::vector<HardwareKey> list_hardware_keys() {
    std::vector<HardwareKey> keys;
    if (is_smartphone()) {
        for (const auto& k : smartphone_keys) {
            const std::u16string path = shortcut_path(k.file);
            if (usable_shortcut(path)) keys.emplace_back(k.name, path);
        }
        return keys;
    }
    for (const auto& sub : list_registry_subkeys(hardware_keys_root))
        keys.emplace_back(hardware_keys_root + u"\\" + sub);
    for (auto& key : keys) key.load();
    std::sort(keys.begin(), keys.end(), HardwareKey::name_less);
    return keys;
}

std::optional<std::u16string> shortcut_command(const std::u16string& text) {
    const std::size_t hash = text.find(u'#');
    if (hash == std::u16string::npos) return std::nullopt;
    int length = 0;
    parse_int(text.substr(0, hash), length);
    // The length is the file's word: never more than the file holds.
    const std::size_t count = length < 0 ? 0 : std::min<std::size_t>(std::size_t(length), text.size() - hash - 1);
    return text.substr(hash + 1, count);
}

bool command_starts_with_path(const std::u16string& folder, const std::u16string& command) {
    if (folder.empty()) return true;
    if (command.empty()) return false;
    return path_starts_with(drop_leading_quote(folder), drop_leading_quote(command));
}

bool is_program_command(const std::u16string& command) {
    if (command.empty()) return false;
    if (recompute_assigned(command)) return true;
    // The program part: up to the closing quote, else to the first blank.
    std::u16string program;
    if (command[0] == u'"' || command[0] == u'\'') {
        const std::size_t close = command.find(command[0], 1);
        program = command.substr(1, close == std::u16string::npos ? std::u16string::npos : close - 1);
    } else {
        program = command.substr(0, command.find(u' '));
    }
    const std::u16string name = to_lower(file_name_part(program));
    return name == u"voxtrel.exe" || name == u"voxtrelcommands.exe";
}
