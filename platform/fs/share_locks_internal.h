// Share modes across every process of the device: each open file holds read
// locks (open file description locks, released with the last descriptor or
// the process) on marker bytes far beyond any real data, one for "reads",
// "writes", "refuses readers", "refuses writers". An open is refused when it
// meets a marker that excludes it. Private to platform/fs.
#pragma once

#include "platform/kernel/types.h"

#include <filesystem>

namespace ce::fs_detail {

enum ShareMarker { marker_reads, marker_writes, marker_refuses_readers, marker_refuses_writers, marker_open };

bool marker_held(int fd, ShareMarker marker);
bool hold_marker(int fd, ShareMarker marker);

// Every handle holds a read lock on the "open" marker, whatever its access.
// A deletion or a move takes it as a write lock first, so it fails while any
// handle of any process of the device has the file open (the handheld
// refuses both with ERROR_SHARING_VIOLATION) and, while it runs, a new open
// waits for it and then finds the file gone or moved.
bool hold_open_marker(int fd);

// An exclusive claim on a file for a deletion or move; releases on
// destruction. A file the claim cannot open (a link, a file without read
// permission) is not guarded.
class FileClaim {
public:
    FileClaim() = default;
    FileClaim(const FileClaim&) = delete;
    FileClaim& operator=(const FileClaim&) = delete;
    ~FileClaim();
    // False when a handle has the file open.
    bool take(const std::filesystem::path& host);

private:
    int fd_ = -1;
};

// True when any regular file below a folder is open somewhere on the device.
bool holds_open_file(const std::filesystem::path& folder);

// The reads, writes and share mode of a new handle, or false when a handle
// already open excludes them.
bool take_share_locks(int fd, bool reads, bool writes, DWORD share_mode);

}  // namespace ce::fs_detail
