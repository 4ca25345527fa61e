#include "platform/window/picture_file_internal.h"

#include "platform/device/device.h"
#include "platform/window/window_internal.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

namespace ce::detail {

namespace fs = std::filesystem;

fs::path pictures_dir() {
    return run_dir_path() / "pictures";
}

fs::path picture_path(HWND hwnd) {
    char name[32];
    std::snprintf(name, sizeof name, "%016llx.pix",
                  static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(hwnd)));
    return pictures_dir() / name;
}

namespace {

// Pictures larger than the largest screen are refused: a broken file must
// not make the shell map gigabytes.
constexpr std::uint32_t kLargest = 4096;

std::size_t bytes_for(std::uint32_t width, std::uint32_t height) {
    return sizeof(PictureHeader) + std::size_t(width) * height * 4;
}

}  // namespace

std::unique_ptr<PictureMapping> PictureMapping::open_for_writing(HWND hwnd, int width, int height) {
    if (width <= 0 || height <= 0 || std::uint32_t(width) > kLargest || std::uint32_t(height) > kLargest)
        return nullptr;
    std::error_code made;
    fs::create_directories(device_run_dir() / "pictures", made);
    const fs::path file = picture_path(hwnd);
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return nullptr;
    const std::size_t size = bytes_for(std::uint32_t(width), std::uint32_t(height));
    // Never shrunk: the shell may still map the larger picture of before.
    struct stat st {};
    if (::fstat(fd, &st) != 0 || (std::size_t(st.st_size) < size && ::ftruncate(fd, off_t(size)) != 0)) {
        ::close(fd);
        return nullptr;
    }
    void* base = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    ::close(fd);
    if (base == MAP_FAILED) return nullptr;
    std::unique_ptr<PictureMapping> m(new PictureMapping(base, size, width, height));
    PictureHeader* h = m->header();
    h->magic = picture_magic;
    h->width = std::uint32_t(width);
    h->height = std::uint32_t(height);
    return m;
}

std::unique_ptr<PictureMapping> PictureMapping::open_for_reading(HWND hwnd) {
    const int fd = ::open(picture_path(hwnd).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat st {};
    PictureHeader h{};
    const bool sane = ::fstat(fd, &st) == 0 && ::pread(fd, &h, sizeof h, 0) == ssize_t(sizeof h) &&
                      h.magic == picture_magic && h.width > 0 && h.height > 0 && h.width <= kLargest &&
                      h.height <= kLargest && std::size_t(st.st_size) >= bytes_for(h.width, h.height);
    if (!sane) {
        ::close(fd);
        return nullptr;
    }
    const std::size_t size = bytes_for(h.width, h.height);
    void* base = ::mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0);
    ::close(fd);
    if (base == MAP_FAILED) return nullptr;
    return std::unique_ptr<PictureMapping>(new PictureMapping(base, size, int(h.width), int(h.height)));
}

PictureMapping::~PictureMapping() {
    ::munmap(base_, size_);
}

}  // namespace ce::detail
