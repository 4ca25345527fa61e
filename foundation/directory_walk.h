// Folder trees: a synchronous recursive walk with a callback object, and the
// list of storage cards. "." and ".." are never reported nor entered.
#pragma once

#include "platform/kernel/types.h"

#include <string>
#include <vector>

class DirectoryWalkCallback {
public:
    // Each answers whether to go on; the base answers true.
    virtual bool on_file(const std::u16string& path);
    virtual bool on_directory(const std::u16string& path);
    virtual ~DirectoryWalkCallback() = default;
};

// Collects every path it is told of.
class PathCollector : public DirectoryWalkCallback {
public:
    bool on_file(const std::u16string& path) override;
    bool on_directory(const std::u16string& path) override;

    std::vector<std::u16string> files;
    std::vector<std::u16string> directories;
};

// Reports the folder's files matching file_pattern, then its folders
// matching directory_pattern, each folder just before its own contents when
// recurse is set. A false answer ends the walk of the folder it was given
// in (a subfolder's parent goes on). The search paths are expanded; the
// reported paths are join_path(folder, name). Always true.
bool walk_directory(DirectoryWalkCallback& callback, const std::u16string& folder, const std::u16string& file_pattern,
                    const std::u16string& directory_pattern, bool recurse);

// Reports through on_directory every storage card ("\Storage Card") that
// does not hold My Documents and is larger than 1,000,000 bytes; a false
// answer ends the list. Logs each card as returned or skipped. Always true.
bool find_drives(DirectoryWalkCallback& callback);

// Closes a search handle unless it is the invalid handle.
void close_find_handle(ce::HANDLE search);

class FindHandleCloser {
public:
    explicit FindHandleCloser(ce::HANDLE search) : search_(search) {}
    ~FindHandleCloser() { close_find_handle(search_); }
    FindHandleCloser(const FindHandleCloser&) = delete;
    FindHandleCloser& operator=(const FindHandleCloser&) = delete;

private:
    ce::HANDLE search_;
};
