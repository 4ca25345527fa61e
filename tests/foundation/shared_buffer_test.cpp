#include "foundation/shared_buffer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <numeric>
#include <thread>
#include <vector>

namespace {

SharedBuffer counting(int size) {
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    std::iota(bytes.begin(), bytes.end(), std::uint8_t{0});
    return SharedBuffer(size, bytes.data());
}

TEST(SharedBuffer, SliceOutlivingItsParentWritesInPlace) {
    SharedBuffer slice;
    const std::uint8_t* block_start = nullptr;
    {
        SharedBuffer parent = counting(400);
        block_start = parent.data();
        slice = SharedBuffer::slice(parent, 50, 100);
        EXPECT_EQ(slice.share_count(), 2);
    }
    EXPECT_EQ(slice.share_count(), 1);
    EXPECT_EQ(slice.writable_data(), block_start + 50) << "sole holder: no copy";
    slice.fill(0xAA);
    EXPECT_EQ(block_start[49], 49);
    EXPECT_EQ(block_start[50], 0xAA);
    EXPECT_EQ(block_start[149], 0xAA);
    EXPECT_EQ(block_start[150], 150);
}

TEST(SharedBuffer, WritingThroughACopyLeavesTheOriginal) {
    SharedBuffer first = counting(16);
    SharedBuffer second(first);
    EXPECT_EQ(second.data(), first.data()) << "copies share the block";
    second.fill(7);
    EXPECT_NE(second.data(), first.data());
    EXPECT_EQ(first.data()[3], 3);
    EXPECT_EQ(second.data()[3], 7);
    EXPECT_EQ(first.share_count(), 1);
    EXPECT_EQ(second.share_count(), 1);
}

TEST(SharedBuffer, CopyOfASharedSliceHoldsOnlyTheView) {
    SharedBuffer parent = counting(100);
    SharedBuffer slice = SharedBuffer::slice(SharedBuffer::slice(parent, 10, 50), 5, 20);
    EXPECT_EQ(slice.data()[0], 15);
    std::uint8_t* bytes = slice.writable_data();
    EXPECT_EQ(slice.length(), 20);
    EXPECT_EQ(bytes[0], 15);
    EXPECT_EQ(bytes[19], 34);
    EXPECT_EQ(parent.share_count(), 1);
}

TEST(SharedBuffer, CopyFromClipsToTheView) {
    const struct {
        int size, position, source, copied;
    } rows[] = {{400, 250, 300, 150}, {400, 0, 300, 300}, {400, 400, 10, 0}, {400, 500, 10, 0}, {10, 0, 0, 0}};
    for (const auto& row : rows) {
        SharedBuffer target(row.size);
        target.fill(0);
        SharedBuffer source(row.source);
        source.fill(1);
        EXPECT_EQ(target.copy_from(row.position, source), row.copied) << row.position;
        int ones = 0;
        for (int i = 0; i < target.length(); ++i) ones += target.data()[i];
        EXPECT_EQ(ones, row.copied);
    }
}

TEST(SharedBuffer, CopyFromOverlappingViewsOfOneBlock) {
    SharedBuffer whole = counting(10);
    SharedBuffer head = SharedBuffer::slice(whole, 0, 6);
    // Shift the first six bytes up by two within the same view.
    SharedBuffer self = head;
    EXPECT_EQ(self.copy_from(2, head), 4);
    const std::uint8_t expected[] = {0, 1, 0, 1, 2, 3};
    EXPECT_TRUE(std::equal(expected, expected + 6, self.data()));
    EXPECT_EQ(head.data()[2], 2) << "the other views keep the old bytes";
    EXPECT_EQ(self.copy_from(1, self), 5);
    const std::uint8_t shifted[] = {0, 0, 1, 0, 1, 2};
    EXPECT_TRUE(std::equal(shifted, shifted + 6, self.data()));
}

TEST(SharedBuffer, SelfAssignmentKeepsBlockAndCount) {
    SharedBuffer a = counting(8);
    SharedBuffer b(a);
    const std::uint8_t* data = a.data();
    SharedBuffer& alias = a;
    a = alias;
    EXPECT_EQ(a.share_count(), 2);
    EXPECT_EQ(a.data(), data);
    EXPECT_EQ(a.data()[7], 7);
    b = SharedBuffer();
    EXPECT_EQ(a.share_count(), 1);
    EXPECT_EQ(b.length(), 0);
}

TEST(SharedBuffer, CountsStayExactAcrossThreads) {
    SharedBuffer shared = counting(64);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([shared] {
            for (int i = 0; i < 5000; ++i) {
                SharedBuffer copy(shared);
                SharedBuffer part = SharedBuffer::slice(copy, 1, 2);
                if (part.data()[0] != 1) std::abort();
            }
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(shared.share_count(), 1);
}

}  // namespace
