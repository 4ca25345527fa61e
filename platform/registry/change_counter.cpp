#include "platform/registry/change_counter_internal.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ce::registry_detail {

ChangeCounter::ChangeCounter(const std::filesystem::path& file) {
    int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return;
    struct stat st;
    if (::fstat(fd, &st) == 0 && st.st_size < 16 && ::ftruncate(fd, 16) != 0) {
        ::close(fd);
        return;
    }
    void* p = ::mmap(nullptr, 16, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    ::close(fd);
    if (p != MAP_FAILED) words_ = static_cast<std::uint64_t*>(p);
}

ChangeCounter::~ChangeCounter() {
    if (words_) ::munmap(words_, 16);
}

}  // namespace ce::registry_detail
