// A change counter shared by the device's processes through a small mapped
// file, so that a read can trust what this process remembers without asking
// SQLite (which costs system calls). A writer, while it holds SQLite's write
// lock, marks "writing", commits, bumps the generation and clears the mark; a
// reader uses its memory only when no write is marked and the generation is
// the one it filled its memory at. A writer that dies with the mark set only
// sends readers the slow way until the next write clears it. Private to
// platform/registry.
#pragma once

#include <cstdint>
#include <filesystem>

namespace ce::registry_detail {

class ChangeCounter {
public:
    // Without its file (it could not be mapped) every read takes the slow way.
    explicit ChangeCounter(const std::filesystem::path& file);
    ~ChangeCounter();
    ChangeCounter(const ChangeCounter&) = delete;
    ChangeCounter& operator=(const ChangeCounter&) = delete;

    static constexpr std::uint64_t unknown = ~std::uint64_t{0};

    // The generation when no write is under way, else unknown.
    std::uint64_t quiet_generation() const {
        if (!words_ || __atomic_load_n(&words_[1], __ATOMIC_SEQ_CST) != 0) return unknown;
        return __atomic_load_n(&words_[0], __ATOMIC_SEQ_CST);
    }
    void begin_write() {
        if (words_) __atomic_store_n(&words_[1], 1, __ATOMIC_SEQ_CST);
    }
    void end_write() {
        if (!words_) return;
        __atomic_add_fetch(&words_[0], 1, __ATOMIC_SEQ_CST);
        __atomic_store_n(&words_[1], 0, __ATOMIC_SEQ_CST);
    }

private:
    std::uint64_t* words_ = nullptr;
};

}  // namespace ce::registry_detail
