#include "platform/window/clipboard.h"

#include "platform/device/device.h"
#include "platform/system/last_error.h"
#include "platform/window/message_queue.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace ce {
namespace {

namespace fs = std::filesystem;

constexpr std::uint32_t clipboard_magic = 0x31424356;  // "VCB1"
// More than any clipboard entry a handheld program makes; a larger file is
// taken as broken rather than read into memory.
constexpr std::uintmax_t max_clipboard_bytes = 64u << 20;

using Formats = std::map<UINT, std::string>;

fs::path data_file() {
    return device_state_dir() / "clipboard";
}
fs::path lock_file() {
    return device_state_dir() / "clipboard.lock";
}

// A missing, short or broken file is an empty clipboard.
Formats read_formats() {
    Formats out;
    std::error_code ec;
    const auto size = fs::file_size(data_file(), ec);
    if (ec || size > max_clipboard_bytes) return out;
    std::ifstream in(data_file(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto word = [&](size_t at, std::uint32_t& v) {
        if (at + 4 > bytes.size()) return false;
        std::memcpy(&v, bytes.data() + at, 4);
        return true;
    };
    std::uint32_t magic = 0;
    if (!word(0, magic) || magic != clipboard_magic) return out;
    for (size_t at = 4; at < bytes.size();) {
        std::uint32_t format = 0, length = 0;
        if (!word(at, format) || !word(at + 4, length) || length > bytes.size() - at - 8) return Formats{};
        out[format] = bytes.substr(at + 8, length);
        at += 8 + size_t(length);
    }
    return out;
}

bool write_formats(const Formats& formats) {
    std::string bytes(4, '\0');
    std::memcpy(bytes.data(), &clipboard_magic, 4);
    for (const auto& [format, data] : formats) {
        const std::uint32_t head[2] = {std::uint32_t(format), std::uint32_t(data.size())};
        bytes.append(reinterpret_cast<const char*>(head), sizeof head);
        bytes += data;
    }
    const fs::path tmp = device_state_dir() / (".clipboard-" + std::to_string(::getpid()));
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), std::streamsize(bytes.size()));
        if (!out) return false;
    }
    std::error_code ec;
    fs::rename(tmp, data_file(), ec);
    return !ec;
}

struct ClipboardState {
    std::mutex m;
    bool open = false;
    DWORD thread = 0;
    int lock_fd = -1;
    // Blocks handed to or made by the clipboard in this process.
    std::map<UINT, HLOCAL> given;
    std::vector<HLOCAL> read;
};

ClipboardState& state() {
    static auto* s = new ClipboardState;
    return *s;
}

void free_all(std::vector<HLOCAL>& blocks) {
    for (HLOCAL b : blocks) LocalFree(b);
    blocks.clear();
}

void free_given(ClipboardState& s) {
    for (auto& [format, block] : s.given) LocalFree(block);
    s.given.clear();
}

// Whether the calling thread has the clipboard open; sets the error if not.
bool opened_here(ClipboardState& s) {
    if (s.open && s.thread == GetCurrentThreadId()) return true;
    SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
    return false;
}

}  // namespace

BOOL OpenClipboard(HWND) {
    auto& s = state();
    std::lock_guard lock(s.m);
    if (s.open) {
        if (s.thread == GetCurrentThreadId()) return 1;
        SetLastError(ERROR_ACCESS_DENIED);
        return 0;
    }
    const int fd = ::open(lock_file().c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        SetLastError(ERROR_ACCESS_DENIED);
        return 0;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        SetLastError(ERROR_ACCESS_DENIED);
        return 0;
    }
    s.open = true;
    s.thread = GetCurrentThreadId();
    s.lock_fd = fd;
    free_all(s.read);
    return 1;
}

BOOL CloseClipboard() {
    auto& s = state();
    std::lock_guard lock(s.m);
    if (!opened_here(s)) return 0;
    ::flock(s.lock_fd, LOCK_UN);
    ::close(s.lock_fd);
    s.lock_fd = -1;
    s.open = false;
    s.thread = 0;
    return 1;
}

BOOL EmptyClipboard() {
    auto& s = state();
    std::lock_guard lock(s.m);
    if (!opened_here(s)) return 0;
    free_given(s);
    if (!write_formats({})) {
        SetLastError(ERROR_ACCESS_DENIED);
        return 0;
    }
    return 1;
}

HANDLE SetClipboardData(UINT format, HANDLE data) {
    auto& s = state();
    std::lock_guard lock(s.m);
    if (!opened_here(s)) return nullptr;
    if (!data || !LocalLock(data)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const std::size_t size = LocalSize(data);
    Formats formats = read_formats();
    formats[format] = std::string(static_cast<const char*>(data), size);
    if (!write_formats(formats)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    auto& slot = s.given[format];
    if (slot && slot != data) LocalFree(slot);
    slot = data;
    return data;
}

HANDLE GetClipboardData(UINT format) {
    auto& s = state();
    std::lock_guard lock(s.m);
    if (!opened_here(s)) return nullptr;
    const Formats formats = read_formats();
    auto it = formats.find(format);
    if (it == formats.end()) return nullptr;
    HLOCAL block = LocalAlloc(LMEM_MOVEABLE, it->second.size());
    if (!block) return nullptr;
    std::memcpy(block, it->second.data(), it->second.size());
    s.read.push_back(block);
    return block;
}

BOOL IsClipboardFormatAvailable(UINT format) {
    return read_formats().count(format) ? 1 : 0;
}

}  // namespace ce
