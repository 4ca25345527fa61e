// The device's clipboard and the local memory blocks it holds: who may open
// it, what survives between openings, and broken or foreign data.
#include "platform/window/clipboard.h"
#include "platform/kernel/local_memory.h"
#include "platform/system/last_error.h"
#include "tests/support/temp_device.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <string>
#include <thread>

namespace {

ce::HLOCAL block_of(const std::string& bytes) {
    ce::HLOCAL b = ce::LocalAlloc(ce::LMEM_MOVEABLE, bytes.size());
    std::memcpy(ce::LocalLock(b), bytes.data(), bytes.size());
    ce::LocalUnlock(b);
    return b;
}

std::string bytes_of(ce::HANDLE h) {
    return h ? std::string(static_cast<const char*>(ce::LocalLock(h)), ce::LocalSize(h)) : std::string("<none>");
}

class ClipboardTest : public ::testing::Test {
protected:
    ~ClipboardTest() override { ce::CloseClipboard(); }
    testing_support::TempDevice device_;
};

TEST_F(ClipboardTest, FormatsSurviveClosingAndEmptyingDropsThemAll) {
    ASSERT_TRUE(ce::OpenClipboard(nullptr));
    ASSERT_TRUE(ce::EmptyClipboard());
    ce::HLOCAL text = block_of(std::string("h\0i\0\0\0", 6));
    EXPECT_EQ(ce::SetClipboardData(ce::CF_UNICODETEXT, text), text);
    EXPECT_NE(ce::SetClipboardData(ce::CF_RIFF, block_of("RIFF")), nullptr);
    // A second block of a format replaces the first.
    EXPECT_NE(ce::SetClipboardData(ce::CF_RIFF, block_of("RIFF2")), nullptr);
    ASSERT_TRUE(ce::CloseClipboard());

    EXPECT_TRUE(ce::IsClipboardFormatAvailable(ce::CF_UNICODETEXT));
    EXPECT_FALSE(ce::IsClipboardFormatAvailable(ce::CF_DIB));
    ASSERT_TRUE(ce::OpenClipboard(nullptr));
    EXPECT_EQ(bytes_of(ce::GetClipboardData(ce::CF_UNICODETEXT)), std::string("h\0i\0\0\0", 6));
    EXPECT_EQ(bytes_of(ce::GetClipboardData(ce::CF_RIFF)), "RIFF2");
    EXPECT_EQ(ce::GetClipboardData(ce::CF_DIB), nullptr);
    ASSERT_TRUE(ce::EmptyClipboard());
    EXPECT_EQ(ce::GetClipboardData(ce::CF_UNICODETEXT), nullptr);
    ASSERT_TRUE(ce::CloseClipboard());
}

TEST_F(ClipboardTest, CallsNeedTheClipboardOpenByThisThread) {
    ce::HLOCAL b = block_of("x");
    const struct {
        const char* name;
        bool ok;
    } calls[] = {
        {"close", ce::CloseClipboard() != 0},
        {"empty", ce::EmptyClipboard() != 0},
        {"set", ce::SetClipboardData(ce::CF_TEXT, b) != nullptr},
        {"get", ce::GetClipboardData(ce::CF_TEXT) != nullptr},
    };
    for (const auto& c : calls) EXPECT_FALSE(c.ok) << c.name;
    EXPECT_EQ(ce::GetLastError(), ce::ERROR_CLIPBOARD_NOT_OPEN);
    ce::LocalFree(b);

    ASSERT_TRUE(ce::OpenClipboard(nullptr));
    EXPECT_TRUE(ce::OpenClipboard(nullptr));  // again by the same thread
    bool other_thread_opened = true;
    std::thread([&] { other_thread_opened = ce::OpenClipboard(nullptr) != 0; }).join();
    EXPECT_FALSE(other_thread_opened);
    // Data on request is not offered; a block that is none is refused.
    EXPECT_EQ(ce::SetClipboardData(ce::CF_TEXT, nullptr), nullptr);
    int not_a_block = 0;
    EXPECT_EQ(ce::SetClipboardData(ce::CF_TEXT, &not_a_block), nullptr);
    EXPECT_EQ(ce::GetLastError(), ce::ERROR_INVALID_PARAMETER);
}

TEST_F(ClipboardTest, AnotherProcessHoldingItMakesOpenFail) {
    // Another process's hold is a lock on the same file.
    const int fd = ::open(device_.host(".device/clipboard.lock").c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    EXPECT_FALSE(ce::OpenClipboard(nullptr));
    EXPECT_EQ(ce::GetLastError(), ce::ERROR_ACCESS_DENIED);
    ::close(fd);
    EXPECT_TRUE(ce::OpenClipboard(nullptr));
}

TEST_F(ClipboardTest, BrokenDataIsAnEmptyClipboard) {
    std::string good = std::string("VCB1", 4);
    good += std::string("\x0d\0\0\0\x04\0\0\0a\0\0\0", 12);
    const std::string files[] = {
        "", "junk that is no clipboard", good.substr(0, good.size() - 1),  // cut short
        good.substr(0, 8) + std::string("\xff\xff\xff\x7f", 4),            // a length past the end
    };
    for (const std::string& f : files) {
        std::ofstream(device_.host(".device/clipboard"), std::ios::binary | std::ios::trunc) << f;
        ASSERT_TRUE(ce::OpenClipboard(nullptr));
        EXPECT_EQ(ce::GetClipboardData(ce::CF_UNICODETEXT), nullptr) << f.size();
        ce::CloseClipboard();
    }
    std::ofstream(device_.host(".device/clipboard"), std::ios::binary | std::ios::trunc) << good;
    ASSERT_TRUE(ce::OpenClipboard(nullptr));
    EXPECT_EQ(bytes_of(ce::GetClipboardData(ce::CF_UNICODETEXT)), std::string("a\0\0\0", 4));
}

TEST(LocalMemory, BlocksKnowTheirSizeAndForeignHandlesFail) {
    ce::HLOCAL zeroed = ce::LocalAlloc(ce::LPTR, 16);
    ASSERT_NE(zeroed, nullptr);
    EXPECT_EQ(ce::LocalSize(zeroed), 16u);
    EXPECT_EQ(std::string(static_cast<const char*>(ce::LocalLock(zeroed)), 16), std::string(16, '\0'));
    ce::HLOCAL empty = ce::LocalAlloc(ce::LMEM_MOVEABLE, 0);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(ce::LocalSize(empty), 0u);
    EXPECT_EQ(ce::LocalFree(zeroed), nullptr);
    EXPECT_EQ(ce::LocalFree(empty), nullptr);
    int other = 0;
    EXPECT_EQ(ce::LocalSize(&other), 0u);
    EXPECT_EQ(ce::LocalLock(&other), nullptr);
    EXPECT_EQ(ce::LocalFree(&other), &other);
    EXPECT_EQ(ce::GetLastError(), ce::ERROR_INVALID_HANDLE);
    EXPECT_EQ(ce::LocalFree(nullptr), nullptr);
}

}  // namespace
