#include "platform/shell/shortcut.h"

#include "platform/fs/files.h"

#include <vector>

namespace ce {
namespace {

bool write_bytes(std::u16string_view path, const std::string& bytes) {
    HANDLE f = CreateFileW(path, GENERIC_WRITE, 0, CREATE_NEW, FILE_ATTRIBUTE_NORMAL);
    if (f == INVALID_HANDLE_VALUE) {
        if (GetLastError() == ERROR_FILE_EXISTS) SetLastError(ERROR_ALREADY_EXISTS);
        return false;
    }
    DWORD written = 0;
    const bool ok = WriteFile(f, bytes.data(), DWORD(bytes.size()), &written) && written == bytes.size();
    const DWORD error = ok ? ERROR_SUCCESS : GetLastError();
    CloseHandle(f);
    if (!ok) {
        DeleteFileW(path);
        SetLastError(error);
    }
    return ok;
}

}  // namespace

BOOL SHCreateShortcut(const char16_t* shortcut_file, const char16_t* target) {
    if (!shortcut_file || !*shortcut_file || !target) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::u16string_view t(target);
    std::u16string text;
    for (char c : std::to_string(t.size())) text += char16_t(c);
    text += u'#';
    text += t;
    bool ascii = true;
    for (char16_t c : text) ascii = ascii && c < 0x80;
    std::string bytes;
    if (ascii) {
        for (char16_t c : text) bytes += char(c);
    } else {
        bytes = "\xFF\xFE";
        for (char16_t c : text) {
            bytes += char(c & 0xFF);
            bytes += char(c >> 8);
        }
    }
    return write_bytes(shortcut_file, bytes) ? TRUE : FALSE;
}

ShortcutTarget parse_shortcut_text(std::u16string_view text, bool* valid) {
    ShortcutTarget out;
    const std::size_t hash = text.find(u'#');
    *valid = hash != std::u16string_view::npos;
    if (!*valid) return out;
    long long length = 0;
    std::size_t i = 0;
    while (i < hash && text[i] == u' ') ++i;
    bool negative = false;
    if (i < hash && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
    for (; i < hash && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        length = length * 10 + (text[i] - u'0');
        if (length > 1 << 20) length = 1 << 20;
    }
    if (negative) length = 0;
    const std::u16string_view rest = text.substr(hash + 1);
    out.target = std::u16string(rest.substr(0, std::min<std::size_t>(rest.size(), std::size_t(length))));
    const std::size_t question = out.target.find(u'?');
    out.command = out.target.substr(0, question);
    if (question != std::u16string::npos) out.icon = out.target.substr(question + 1);
    return out;
}

std::optional<ShortcutTarget> read_shortcut(std::u16string_view shortcut_file) {
    HANDLE f = CreateFileW(shortcut_file, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL);
    if (f == INVALID_HANDLE_VALUE) return std::nullopt;
    std::string bytes;
    char buffer[4096];
    DWORD n = 0;
    while (ReadFile(f, buffer, sizeof buffer, &n) && n > 0 && bytes.size() < (1u << 20)) bytes.append(buffer, n);
    CloseHandle(f);
    std::u16string text;
    if (bytes.size() >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xFE') {
        for (std::size_t i = 2; i + 1 < bytes.size(); i += 2)
            text += char16_t(static_cast<unsigned char>(bytes[i]) | (static_cast<unsigned char>(bytes[i + 1]) << 8));
    } else {
        for (char c : bytes) text += char16_t(static_cast<unsigned char>(c));
    }
    bool valid = false;
    ShortcutTarget t = parse_shortcut_text(text, &valid);
    if (!valid) return std::nullopt;
    return t;
}

}  // namespace ce
