// The unit of byte data handed along the audio chain. Copies and slices share
// one reference-counted block; a holder that writes gets its own copy of its
// view first when the block is shared (copy on write). Buffers cross threads,
// so the count changes only through interlocked operations; one SharedBuffer
// object is used by one thread at a time.
#pragma once

#include <cstdint>

class SharedBuffer {
public:
    SharedBuffer();
    explicit SharedBuffer(int size);  // not initialised
    SharedBuffer(int size, const void* bytes);
    SharedBuffer(const SharedBuffer& other);
    SharedBuffer& operator=(const SharedBuffer& other);
    ~SharedBuffer() { release(); }

    // A view of the parent's block at parent offset + offset. The caller keeps
    // the slice inside the parent's view.
    static SharedBuffer slice(const SharedBuffer& parent, int offset, int length);

    const std::uint8_t* data() const { return block_->data + offset_; }
    int length() const { return length_; }
    bool empty() const { return length_ == 0; }

    // Makes the view private (copying its bytes when the block is shared) and
    // returns a pointer to its first byte.
    std::uint8_t* writable_data();
    void fill(std::uint8_t value);
    // Copies min(source length, length - position) bytes of source to the
    // position (at most length) and returns the count. Regions may overlap.
    int copy_from(int position, const SharedBuffer& source);

    // How many views share the block; for diagnostics and tests.
    int share_count() const;

private:
    struct Block {
        std::int32_t count;
        std::uint8_t* data;
        int size;
    };
    static Block* new_block(int size);
    void release();

    Block* block_;
    int offset_ = 0;
    int length_ = 0;
};
