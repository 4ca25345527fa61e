#include "foundation/directory_scanner.h"

#include "foundation/directory_walk.h"
#include "foundation/path.h"
#include "platform/fs/files.h"

namespace {
constexpr double step_seconds = 0.001;
}

DirectoryScanner::DirectoryScanner(DirectoryScannerListener& listener)
    : listener_(listener), impl_(std::make_unique<DirectoryScannerImpl>(*this)) {}

DirectoryScanner::~DirectoryScanner() = default;

void DirectoryScanner::start(const std::u16string& folder, bool recursive) {
    impl_->start(folder, recursive);
}

DirectoryScannerImpl::DirectoryScannerImpl(DirectoryScanner& owner)
    : owner_(owner), search_(ce::INVALID_HANDLE_VALUE), timer_(*this) {}

DirectoryScannerImpl::~DirectoryScannerImpl() {
    timer_.cancel();
    queue_.clear();
    close_search();
}

void DirectoryScannerImpl::close_search() {
    close_find_handle(search_);
    search_ = ce::INVALID_HANDLE_VALUE;
}

void DirectoryScannerImpl::take_entry(const ce::WIN32_FIND_DATAW& entry) {
    entry_name_ = entry.cFileName;
    entry_is_directory_ = (entry.dwFileAttributes & ce::FILE_ATTRIBUTE_DIRECTORY) != 0;
    entry_is_link_ = (entry.dwFileAttributes & ce::FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

void DirectoryScannerImpl::start(const std::u16string& folder, bool recursive) {
    timer_.cancel();
    recursive_ = recursive;
    queue_.push_back(folder);
    close_search();
    timer_.start(step_seconds);
}

void DirectoryScannerImpl::on_timer_event(Timer&) {
    if (search_ == ce::INVALID_HANDLE_VALUE) {
        if (queue_.empty()) {
            owner_.listener().on_finished(owner_);
            return;
        }
        current_folder_ = queue_.front();
        queue_.pop_front();
        ce::WIN32_FIND_DATAW entry;
        search_ = ce::FindFirstFileW(get_expanded_path(join_path(current_folder_, u"*")), &entry);
        if (search_ != ce::INVALID_HANDLE_VALUE) {
            take_entry(entry);
        }
    }
    if (search_ != ce::INVALID_HANDLE_VALUE) {
        // The listener may start another folder, which closes this search:
        // everything about the entry is taken before it is told.
        const std::u16string path = join_path(current_folder_, entry_name_);
        if (!entry_is_directory_) {
            ce::HANDLE search = search_;
            owner_.listener().on_file(owner_, path);
            if (search_ != search) {
                timer_.start(step_seconds);
                return;
            }
        } else if (entry_name_ != u"." && entry_name_ != u".." && !entry_is_link_ && recursive_) {
            queue_.push_back(path);
        }
        ce::WIN32_FIND_DATAW entry;
        if (ce::FindNextFileW(search_, &entry)) {
            take_entry(entry);
        } else {
            close_search();
        }
    }
    timer_.start(step_seconds);
}
