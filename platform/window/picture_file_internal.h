// A top-level window's picture as the device shell sees it: a file in
// <run>/pictures named by the window's handle, mapped by the program that
// draws it and by the shell. Private to platform/window.
#pragma once

#include "platform/kernel/types.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>

namespace ce::detail {

struct PictureHeader {
    std::uint32_t magic;  // "VXP1"
    std::uint32_t width;
    std::uint32_t height;
    std::uint32_t pad;
    std::uint64_t serial;  // bumped after every change of the pixels
};
constexpr std::uint32_t picture_magic = 0x31505856;

std::filesystem::path pictures_dir();
std::filesystem::path picture_path(HWND hwnd);

// A mapping of a picture file: read-write for its program, read-only for the shell.
class PictureMapping {
public:
    // Opens (and for writing, creates or resizes to width x height) the file;
    // valid() tells whether it worked.
    static std::unique_ptr<PictureMapping> open_for_writing(HWND hwnd, int width, int height);
    static std::unique_ptr<PictureMapping> open_for_reading(HWND hwnd);
    ~PictureMapping();
    PictureMapping(const PictureMapping&) = delete;
    PictureMapping& operator=(const PictureMapping&) = delete;

    // The size when it was opened: a reader keeps to what it mapped.
    int width() const { return width_; }
    int height() const { return height_; }
    // Acquire, to pair with the drawing program's release of each new serial.
    std::uint64_t serial() const {
        return std::atomic_ref(const_cast<std::uint64_t&>(header()->serial)).load(std::memory_order_acquire);
    }
    const PictureHeader* header() const { return static_cast<const PictureHeader*>(base_); }
    PictureHeader* header() { return static_cast<PictureHeader*>(base_); }
    const std::uint32_t* pixels() const {
        return reinterpret_cast<const std::uint32_t*>(static_cast<const char*>(base_) + sizeof(PictureHeader));
    }
    std::uint32_t* pixels() {
        return reinterpret_cast<std::uint32_t*>(static_cast<char*>(base_) + sizeof(PictureHeader));
    }

private:
    PictureMapping(void* base, std::size_t size, int width, int height)
        : base_(base), size_(size), width_(width), height_(height) {}
    void* base_;
    std::size_t size_;
    int width_;
    int height_;
};

}  // namespace ce::detail
