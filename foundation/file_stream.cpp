#include "foundation/file_stream.h"

#include "foundation/log.h"
#include "foundation/path.h"
#include "foundation/text.h"
#include "platform/fs/files.h"

#include <algorithm>

namespace {

// SetFilePointer's failure value is also a valid position, so the last
// error tells them apart.
bool move_pointer(ce::HANDLE handle, ce::LONG distance, ce::DWORD method, std::uint32_t& position) {
    ce::SetLastError(ce::ERROR_SUCCESS);
    ce::DWORD result = ce::SetFilePointer(handle, distance, nullptr, method);
    if (result == ce::INVALID_SET_FILE_POINTER && ce::GetLastError() != ce::ERROR_SUCCESS) return false;
    position = result;
    return true;
}

}  // namespace

FileStream::FileStream(const std::u16string& path, int mode) {
    std::u16string expanded = get_expanded_path(path);
    ce::DWORD access = 0;
    ce::DWORD creation = 0;
    switch (mode) {
    case mode_read:
        access = ce::GENERIC_READ;
        creation = ce::OPEN_EXISTING;
        break;
    case mode_create:
        access = ce::GENERIC_WRITE;
        creation = ce::CREATE_ALWAYS;
        break;
    case mode_append:
        access = ce::GENERIC_WRITE;
        creation = ce::OPEN_ALWAYS;
        break;
    default:
        access = ce::GENERIC_READ | ce::GENERIC_WRITE;
        creation = ce::OPEN_ALWAYS;
        break;
    }
    handle_ = ce::CreateFileW(expanded, access, ce::FILE_SHARE_READ, creation,
                              ce::FILE_FLAG_RANDOM_ACCESS | ce::FILE_ATTRIBUTE_NORMAL);
    std::uint32_t end = 0;
    if (mode == mode_append && is_open() && !move_pointer(handle_, 0, ce::FILE_END, end)) close();
}

FileStream::~FileStream() {
    close();
}

void FileStream::close() {
    if (is_open()) ce::CloseHandle(handle_);
    handle_ = ce::INVALID_HANDLE_VALUE;
}

bool FileStream::is_open() const {
    return handle_ != ce::INVALID_HANDLE_VALUE;
}

int FileStream::read(void* buffer, int n) {
    if (!is_open() || n <= 0) return 0;
    ce::DWORD done = 0;
    if (!ce::ReadFile(handle_, buffer, static_cast<ce::DWORD>(n), &done)) return 0;
    return static_cast<int>(done);
}

int FileStream::write(const void* bytes, int n) {
    if (!is_open() || n <= 0) return 0;
    ce::DWORD done = 0;
    if (!ce::WriteFile(handle_, bytes, static_cast<ce::DWORD>(n), &done)) return 0;
    return static_cast<int>(done);
}

int FileStream::skip(std::int32_t distance) {
    if (!is_open() || distance == 0) return 0;
    std::uint32_t before = 0, after = 0;
    if (!move_pointer(handle_, 0, ce::FILE_CURRENT, before)) return 0;
    if (!move_pointer(handle_, distance, ce::FILE_CURRENT, after)) return 0;
    return static_cast<int>(static_cast<std::int64_t>(after) - static_cast<std::int64_t>(before));
}

std::uint32_t FileStream::size() {
    if (!is_open()) return 0;
    ce::SetLastError(ce::ERROR_SUCCESS);
    ce::DWORD size = ce::GetFileSize(handle_, nullptr);
    if (size == ce::INVALID_FILE_SIZE && ce::GetLastError() != ce::ERROR_SUCCESS) return 0;
    return size;
}

bool FileStream::seek(std::uint32_t position) {
    if (!is_open()) return false;
    std::uint32_t now = 0;
    return move_pointer(handle_, static_cast<ce::LONG>(position), ce::FILE_BEGIN, now) && now == position;
}

std::uint32_t FileStream::tell() {
    std::uint32_t position = 0;
    if (!is_open() || !move_pointer(handle_, 0, ce::FILE_CURRENT, position)) return 0;
    return position;
}

bool FileStream::truncate(std::uint32_t position) {
    if (!is_open()) return false;
    return seek(position) && ce::SetEndOfFile(handle_);
}

bool FileStream::flush() {
    if (!is_open()) return false;
    return ce::FlushFileBuffers(handle_);
}

bool read_text_bytes(ReadStream& stream, std::string* narrow, std::u16string* wide, std::uint32_t limit) {
    std::uint32_t size = stream.size();
    std::uint32_t position = stream.tell();
    std::uint32_t n = std::min(limit, size > position ? size - position : 0u);
    if (n > 0x7FFFFFFFu) return false;  // more than one read can carry
    const int count = static_cast<int>(n);
    std::string bytes(n, '\0');
    if (n % 2 != 0 || n < 2) {
        if (stream.read(bytes.data(), count) == count && narrow) narrow->swap(bytes);
        return false;
    }
    if (stream.read(bytes.data(), 2) != 2) return false;
    bool marked = static_cast<unsigned char>(bytes[0]) == 0xFF && static_cast<unsigned char>(bytes[1]) == 0xFE;
    if (stream.read(bytes.data() + 2, count - 2) != count - 2) return marked;
    if (!marked) {
        if (narrow) narrow->swap(bytes);
        return false;
    }
    if (wide) {
        std::u16string text((n - 2) / 2, u'\0');
        for (std::size_t i = 0; i < text.size(); ++i)
            text[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 + 2 * i]) |
                                            static_cast<unsigned char>(bytes[3 + 2 * i]) << 8);
        wide->swap(text);
    }
    return true;
}

std::u16string read_text(ReadStream& stream, std::uint32_t limit) {
    std::string narrow;
    std::u16string wide;
    if (read_text_bytes(stream, &narrow, &wide, limit)) return wide;
    return narrow_to_wide(narrow);
}

std::string read_narrow_text(ReadStream& stream, std::uint32_t limit) {
    std::string narrow;
    std::u16string wide;
    if (read_text_bytes(stream, &narrow, &wide, limit)) return wide_to_narrow(wide);
    return narrow;
}

FileInfo::FileInfo(const std::u16string& path) : path_(path) {
    std::u16string expanded = get_expanded_path(strip_trailing_separator(path));
    ce::WIN32_FIND_DATAW data;
    ce::HANDLE search = ce::FindFirstFileW(expanded, &data);
    last_error_ = ce::GetLastError();
    if (search == ce::INVALID_HANDLE_VALUE) return;
    ce::FindClose(search);
    attributes_ = data.dwFileAttributes;
    size_ = static_cast<std::uint64_t>(data.nFileSizeHigh) << 32 | data.nFileSizeLow;
    creation_time_ = TimeStamp::local_from_utc(data.ftCreationTime);
    last_write_time_ = TimeStamp::local_from_utc(data.ftLastWriteTime);
}

bool FileInfo::is_directory() const {
    return exists() && (attributes_ & ce::FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool FileInfo::rename_to(const std::u16string& new_path) {
    bool moved = ce::MoveFileW(get_expanded_path(path_), get_expanded_path(new_path));
    last_error_ = ce::GetLastError();
    return moved;
}

std::uint64_t get_free_space(const std::u16string& path) {
    std::uint64_t free = 0;
    if (!ce::GetDiskFreeSpaceExW(get_expanded_path(path), &free, nullptr, nullptr)) return 0;
    return free;
}

std::uint64_t get_total_space(const std::u16string& path) {
    std::uint64_t total = 0;
    if (!ce::GetDiskFreeSpaceExW(get_expanded_path(path), nullptr, &total, nullptr)) return 0;
    return total;
}

bool remove_file(const std::u16string& path) {
    return ce::DeleteFileW(get_expanded_path(path));
}

void create_directory_path(const std::u16string& path) {
    create_directories(get_expanded_path(path));
}

void create_directories(const std::u16string& path) {
    if (path.empty()) return;
    create_directories(parent_directory(path));
    std::u16string folder = strip_trailing_separator(path);
    bool created = ce::CreateDirectoryW(folder);
    get_log() << u"CreateDirectoryW {" << folder << u"} result=" << created << u"\n";
}

bool file_exists(const std::u16string& path) {
    ce::WIN32_FIND_DATAW data;
    ce::HANDLE search = ce::FindFirstFileW(path, &data);
    if (search == ce::INVALID_HANDLE_VALUE) return false;
    ce::FindClose(search);
    return true;
}
