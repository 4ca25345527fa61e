// Creation times of device files: the host's birth time where its file
// system keeps one, else the last write, never the change time that every
// rename, link or permission change moves.
#include "platform/fs/files.h"
#include "platform/kernel/handles.h"
#include "tests/support/temp_device.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

namespace {

namespace fs = std::filesystem;

std::uint64_t ticks(const ce::FILETIME& t) {
    return std::uint64_t(t.dwHighDateTime) << 32 | t.dwLowDateTime;
}
std::uint64_t ticks(const struct statx_timestamp& t) {
    return std::uint64_t(t.tv_sec + 11644473600LL) * 10000000ULL + std::uint64_t(t.tv_nsec / 100);
}

TEST(FileTimes, CreationIsTheBirthTimeElseTheLastWriteNeverTheChange) {
    testing_support::TempDevice device;
    const fs::path host = device.host("old.wav");
    std::ofstream(host) << "RIFF";
    // Past the file system's clock granularity, so that birth and change differ.
    ::usleep(30000);
    // Written long ago, changed now: the change time is the newest of all.
    const struct timespec times[2] = {{978307200, 0}, {978307200, 0}};  // 2001-01-01
    ASSERT_EQ(::utimensat(AT_FDCWD, host.c_str(), times, 0), 0);
    ASSERT_EQ(::chmod(host.c_str(), 0640), 0);
    struct statx sx;
    ASSERT_EQ(::statx(AT_FDCWD, host.c_str(), 0, STATX_BTIME | STATX_MTIME | STATX_CTIME, &sx), 0);
    const bool kept = (sx.stx_mask & STATX_BTIME) != 0;
    const std::uint64_t expected = kept ? ticks(sx.stx_btime) : ticks(sx.stx_mtime);
    ASSERT_NE(ticks(sx.stx_ctime), ticks(sx.stx_mtime));

    ce::WIN32_FIND_DATAW found;
    const ce::HANDLE search = ce::FindFirstFileW(u"\\old.wav", &found);
    ASSERT_NE(search, ce::INVALID_HANDLE_VALUE);
    ce::FindClose(search);
    EXPECT_EQ(ticks(found.ftCreationTime), expected) << (kept ? "birth time" : "last write");
    EXPECT_EQ(ticks(found.ftLastWriteTime), ticks(sx.stx_mtime));

    const ce::HANDLE file = ce::CreateFileW(u"\\old.wav", ce::GENERIC_READ, ce::FILE_SHARE_READ, ce::OPEN_EXISTING,
                                            ce::FILE_ATTRIBUTE_NORMAL);
    ASSERT_NE(file, ce::INVALID_HANDLE_VALUE);
    ce::FILETIME created, accessed, written;
    EXPECT_TRUE(ce::GetFileTime(file, &created, &accessed, &written));
    ce::CloseHandle(file);
    EXPECT_EQ(ticks(created), expected);
    EXPECT_NE(ticks(created), ticks(sx.stx_ctime)) << "the change time is no creation time";
}

}  // namespace
