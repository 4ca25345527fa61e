#include "foundation/directory_walk.h"

#include "foundation/file_stream.h"
#include "foundation/log.h"
#include "foundation/path.h"
#include "platform/device/storage_cards.h"
#include "platform/fs/files.h"

bool DirectoryWalkCallback::on_file(const std::u16string&) {
    return true;
}
bool DirectoryWalkCallback::on_directory(const std::u16string&) {
    return true;
}

bool PathCollector::on_file(const std::u16string& path) {
    files.push_back(path);
    return true;
}

bool PathCollector::on_directory(const std::u16string& path) {
    directories.push_back(path);
    return true;
}

void close_find_handle(ce::HANDLE search) {
    if (search != ce::INVALID_HANDLE_VALUE) ce::FindClose(search);
}

namespace {

std::u16string search_path(const std::u16string& folder, const std::u16string& pattern) {
    return get_expanded_path(folder.empty() ? pattern : join_path(folder, pattern));
}

bool is_dot_entry(const char16_t* name) {
    return std::u16string_view(name) == u"." || std::u16string_view(name) == u"..";
}

// A folder that is a link to another (on the host) is neither reported nor
// entered: "loop -> ." would repeat the tree without end, and a link to a
// sibling would list its files twice.
bool is_walkable_folder(const ce::WIN32_FIND_DATAW& entry) {
    return (entry.dwFileAttributes & ce::FILE_ATTRIBUTE_DIRECTORY) &&
           !(entry.dwFileAttributes & ce::FILE_ATTRIBUTE_REPARSE_POINT) && !is_dot_entry(entry.cFileName);
}

}  // namespace

bool walk_directory(DirectoryWalkCallback& callback, const std::u16string& folder, const std::u16string& file_pattern,
                    const std::u16string& directory_pattern, bool recurse) {
    ce::WIN32_FIND_DATAW entry;
    {
        ce::HANDLE search = ce::FindFirstFileW(search_path(folder, file_pattern), &entry);
        FindHandleCloser closer(search);
        for (bool more = search != ce::INVALID_HANDLE_VALUE; more; more = ce::FindNextFileW(search, &entry)) {
            if (entry.dwFileAttributes & ce::FILE_ATTRIBUTE_DIRECTORY) continue;
            if (!callback.on_file(join_path(folder, entry.cFileName))) return true;
        }
    }
    ce::HANDLE search = ce::FindFirstFileW(search_path(folder, directory_pattern), &entry);
    FindHandleCloser closer(search);
    for (bool more = search != ce::INVALID_HANDLE_VALUE; more; more = ce::FindNextFileW(search, &entry)) {
        if (!is_walkable_folder(entry)) continue;
        std::u16string path = join_path(folder, entry.cFileName);
        if (!callback.on_directory(path)) return true;
        if (recurse) walk_directory(callback, path, file_pattern, directory_pattern, recurse);
    }
    return true;
}

bool find_drives(DirectoryWalkCallback& callback) {
    const std::u16string my_documents = get_expanded_path(u"%my_documents%");
    get_log() << u"find_drives: mydoc={" << my_documents << u"}\n";
    ce::WIN32_FIND_DATAW card;
    ce::HANDLE search = ce::FindFirstFlashCard(&card);
    FindHandleCloser closer(search);
    for (bool more = search != ce::INVALID_HANDLE_VALUE; more; more = ce::FindNextFlashCard(search, &card)) {
        const std::u16string path = u"\\" + std::u16string(card.cFileName);
        if (!path_starts_with(path, my_documents) && get_total_space(path) > 1000000) {
            get_log() << u"returning result={" << path << u"}\n";
            if (!callback.on_directory(path)) break;
        } else {
            get_log() << u"skipping result={" << path << u"}\n";
        }
    }
    return true;
}
