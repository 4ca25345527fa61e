// The handheld's file calls over the device folder. Paths are device paths
// (see device_path.h); every call sets the thread's last error on failure.
//
// Emulation notes:
// - Share modes hold across the device's processes (an open that the share
//   mode of an earlier one excludes fails with ERROR_SHARING_VIOLATION,
//   changing nothing). Deleting, moving or copying over a file that any
//   handle of any process of the device holds open fails the same way, as
//   does moving a folder that holds one: every handle keeps a lock on its
//   host file that those calls test for.
// - FILE_ATTRIBUTE_READONLY is a file without the owner's write bit; the
//   calls refuse to write, truncate or delete such a file themselves, so the
//   rule holds when tests run as root.
// - A storage card declared with a size reports that size as its volume and
//   fills up at it: a write or SetEndOfFile beyond it (whichever handles and
//   processes wrote the rest) stores what fits and fails with
//   ERROR_DISK_FULL, and so do moves and copies onto it that do not fit
//   (card_space.h keeps the count).
// - A storage card removed while its files are open: every call on their
//   handles fails with ERROR_DEVICE_NOT_AVAILABLE, and works again when the
//   same card is inserted again; opening a path on it fails with
//   ERROR_PATH_NOT_FOUND, since its folder has left the root.
#pragma once

#include "platform/kernel/handles.h"
#include "platform/kernel/types.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace ce {

constexpr DWORD GENERIC_READ = 0x80000000;
constexpr DWORD GENERIC_WRITE = 0x40000000;
constexpr DWORD FILE_SHARE_READ = 0x1;
constexpr DWORD FILE_SHARE_WRITE = 0x2;

constexpr DWORD CREATE_NEW = 1;
constexpr DWORD CREATE_ALWAYS = 2;
constexpr DWORD OPEN_EXISTING = 3;
constexpr DWORD OPEN_ALWAYS = 4;
constexpr DWORD TRUNCATE_EXISTING = 5;

constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x1;
constexpr DWORD FILE_ATTRIBUTE_HIDDEN = 0x2;
constexpr DWORD FILE_ATTRIBUTE_SYSTEM = 0x4;
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
constexpr DWORD FILE_ATTRIBUTE_ARCHIVE = 0x20;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;
constexpr DWORD FILE_ATTRIBUTE_TEMPORARY = 0x100;  // storage card folders carry it
// A host symlink (the handheld has none). Folder walks never enter a folder
// that carries it, so a link such as "loop -> ." cannot repeat a tree.
constexpr DWORD FILE_ATTRIBUTE_REPARSE_POINT = 0x400;
constexpr DWORD FILE_FLAG_WRITE_THROUGH = 0x80000000;
constexpr DWORD FILE_FLAG_RANDOM_ACCESS = 0x10000000;
constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFF;

constexpr DWORD FILE_BEGIN = 0;
constexpr DWORD FILE_CURRENT = 1;
constexpr DWORD FILE_END = 2;
constexpr DWORD INVALID_SET_FILE_POINTER = 0xFFFFFFFF;
constexpr DWORD INVALID_FILE_SIZE = 0xFFFFFFFF;

// --- open files --------------------------------------------------------
// INVALID_HANDLE_VALUE on failure: ERROR_FILE_NOT_FOUND (OPEN_EXISTING or
// TRUNCATE_EXISTING of a missing file), ERROR_PATH_NOT_FOUND (missing
// folder), ERROR_FILE_EXISTS (CREATE_NEW of an existing file),
// ERROR_ACCESS_DENIED (a folder, a read-only file opened for writing).
// CREATE_ALWAYS and OPEN_ALWAYS on an existing file succeed with last error
// ERROR_ALREADY_EXISTS, as on the handheld.
HANDLE CreateFileW(std::u16string_view path, DWORD access, DWORD share_mode, DWORD creation,
                   DWORD flags_and_attributes);
BOOL ReadFile(HANDLE file, void* buffer, DWORD to_read, DWORD* read);
BOOL WriteFile(HANDLE file, const void* data, DWORD to_write, DWORD* written);
// Moves the position; returns its low 32 bits (INVALID_SET_FILE_POINTER with
// ERROR_NEGATIVE_SEEK before the start). distance_high may be nullptr.
DWORD SetFilePointer(HANDLE file, LONG distance, LONG* distance_high, DWORD method);
// The size's low 32 bits; the high ones go to *high when given.
DWORD GetFileSize(HANDLE file, DWORD* high);
BOOL SetEndOfFile(HANDLE file);      // ends (or extends) the file at the position
BOOL FlushFileBuffers(HANDLE file);  // fsync
BOOL GetFileTime(HANDLE file, FILETIME* creation, FILETIME* last_access, FILETIME* last_write);
// Close with CloseHandle (handles.h).

// --- names ---------------------------------------------------------------
BOOL DeleteFileW(std::u16string_view path);  // files only (a folder: ERROR_ACCESS_DENIED)
// Never replaces an existing target (ERROR_ALREADY_EXISTS); a name that
// differs from the source only in case renames it. Moves files and folders
// across host file systems by copying, then deleting the source; a failed
// copy leaves the source untouched and no partial target.
BOOL MoveFileW(std::u16string_view from, std::u16string_view to);
BOOL CopyFileW(std::u16string_view from, std::u16string_view to, BOOL fail_if_exists);
// FALSE with ERROR_ALREADY_EXISTS when the folder (or a file) exists,
// ERROR_PATH_NOT_FOUND when its parent does not.
BOOL CreateDirectoryW(std::u16string_view path);
BOOL RemoveDirectoryW(std::u16string_view path);                      // ERROR_DIR_NOT_EMPTY when not empty
DWORD GetFileAttributesW(std::u16string_view path);                   // INVALID_FILE_ATTRIBUTES when missing
BOOL SetFileAttributesW(std::u16string_view path, DWORD attributes);  // READONLY is kept

// --- enumeration -----------------------------------------------------------
struct WIN32_FIND_DATAW {
    DWORD dwFileAttributes = 0;
    FILETIME ftCreationTime;  // the host's birth time where it keeps one, else last write
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh = 0;
    DWORD nFileSizeLow = 0;
    DWORD dwOID = 0;
    WCHAR cFileName[MAX_PATH] = {};
};

// pattern: a folder and a last component that may hold '*' and '?'
// ("\My Documents\*.mp3", "\Windows\*"); without wildcards it finds that one
// entry. Entries come in case-insensitive name order; "." and ".." never;
// the device's state folder never. INVALID_HANDLE_VALUE with
// ERROR_FILE_NOT_FOUND when nothing matches, ERROR_PATH_NOT_FOUND when the
// folder is missing. End of the search: FALSE with ERROR_NO_MORE_FILES.
HANDLE FindFirstFileW(std::u16string_view pattern, WIN32_FIND_DATAW* data);
BOOL FindNextFileW(HANDLE search, WIN32_FIND_DATAW* data);
BOOL FindClose(HANDLE search);

// --- volumes ---------------------------------------------------------------
// Space of the volume that holds path: a storage card declared with a size
// is a volume of that size (free: what its files leave, at most the host's
// free space); everything else is the host file system of the device root.
// Any out-pointer may be nullptr.
BOOL GetDiskFreeSpaceExW(std::u16string_view path, std::uint64_t* free_to_caller, std::uint64_t* total,
                         std::uint64_t* total_free);

// The handheld's temporary folder, "\Temp\", with its trailing separator.
DWORD GetTempPathW(DWORD buffer_length, WCHAR* buffer);

}  // namespace ce
