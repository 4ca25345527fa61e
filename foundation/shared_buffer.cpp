#include "foundation/shared_buffer.h"

#include "foundation/thread.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cstring>

SharedBuffer::Block* SharedBuffer::new_block(int size) {
    size = std::max(size, 0);
    return new Block{1, new std::uint8_t[static_cast<std::size_t>(size)], size};
}

SharedBuffer::SharedBuffer() : block_(new_block(0)) {}

SharedBuffer::SharedBuffer(int size) : block_(new_block(size)), length_(block_->size) {}

SharedBuffer::SharedBuffer(int size, const void* bytes) : block_(new_block(size)), length_(block_->size) {
    if (length_) std::memcpy(block_->data, bytes, static_cast<std::size_t>(length_));
}

SharedBuffer::SharedBuffer(const SharedBuffer& other)
    : block_(other.block_), offset_(other.offset_), length_(other.length_) {
    atomic_increment(block_->count);
}

SharedBuffer& SharedBuffer::operator=(const SharedBuffer& other) {
    // Count the new block first, so that assigning a view to itself (or to
    // another view of the same block) never frees it in between.
    atomic_increment(other.block_->count);
    release();
    block_ = other.block_;
    offset_ = other.offset_;
    length_ = other.length_;
    return *this;
}

void SharedBuffer::release() {
    if (atomic_decrement(block_->count) == 0) {
        delete[] block_->data;
        delete block_;
    }
}

SharedBuffer SharedBuffer::slice(const SharedBuffer& parent, int offset, int length) {
    assert(offset >= 0 && length >= 0 && offset + length <= parent.length_);
    SharedBuffer view(parent);
    view.offset_ = parent.offset_ + offset;
    view.length_ = length;
    return view;
}

int SharedBuffer::share_count() const {
    return std::atomic_ref<std::int32_t>(block_->count).load();
}

std::uint8_t* SharedBuffer::writable_data() {
    if (share_count() != 1) {
        Block* own = new_block(length_);
        if (length_) std::memcpy(own->data, data(), static_cast<std::size_t>(length_));
        release();
        block_ = own;
        offset_ = 0;
    }
    return block_->data + offset_;
}

void SharedBuffer::fill(std::uint8_t value) {
    std::uint8_t* bytes = writable_data();
    if (length_) std::memset(bytes, value, static_cast<std::size_t>(length_));
}

int SharedBuffer::copy_from(int position, const SharedBuffer& source) {
    // A position past the end copies nothing rather than a negative count.
    int n = std::max(0, std::min(source.length_, length_ - position));
    if (n == 0) return 0;
    // The source's data is read after this view is made private: when it
    // shares the block it still holds the old one, and when it is this view
    // it reads the new one.
    std::uint8_t* to = writable_data();
    std::memmove(to + position, source.data(), static_cast<std::size_t>(n));
    return n;
}
