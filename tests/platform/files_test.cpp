#include "platform/fs/files.h"
#include "platform/device/storage_cards.h"
#include "platform/fs/host_copy.h"
#include "platform/kernel/host_text.h"
#include "tests/support/temp_device.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>

namespace {

namespace fs = std::filesystem;

std::string host_text(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

struct OpenCase {
    const char* name;
    bool file_exists;
    ce::DWORD creation;
    bool opens;
    ce::DWORD error;            // last error after the call
    const char* content_after;  // host file content after open (+ nothing written)
};

class CreateFileModes : public ::testing::TestWithParam<OpenCase> {};

TEST_P(CreateFileModes, FollowsTheCreationRule) {
    testing_support::TempDevice device;
    const auto& c = GetParam();
    if (c.file_exists) std::ofstream(device.host("f.bin")) << "old";
    ce::HANDLE h = ce::CreateFileW(u"\\F.BIN", ce::GENERIC_READ | ce::GENERIC_WRITE, ce::FILE_SHARE_READ, c.creation,
                                   ce::FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(h != ce::INVALID_HANDLE_VALUE, c.opens);
    EXPECT_EQ(ce::GetLastError(), c.error);
    if (h != ce::INVALID_HANDLE_VALUE) {
        EXPECT_TRUE(ce::CloseHandle(h));
    }
    if (c.content_after) {
        bool upper = fs::exists(device.host("F.BIN"));
        EXPECT_EQ(host_text(device.host(upper ? "F.BIN" : "f.bin")), c.content_after);
    } else {
        EXPECT_FALSE(fs::exists(device.host("f.bin")) || fs::exists(device.host("F.BIN")));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Modes, CreateFileModes,
    ::testing::Values(OpenCase{"new_on_missing", false, ce::CREATE_NEW, true, ce::ERROR_SUCCESS, ""},
                      OpenCase{"new_on_existing", true, ce::CREATE_NEW, false, ce::ERROR_FILE_EXISTS, "old"},
                      OpenCase{"always_empties", true, ce::CREATE_ALWAYS, true, ce::ERROR_ALREADY_EXISTS, ""},
                      OpenCase{"existing_missing", false, ce::OPEN_EXISTING, false, ce::ERROR_FILE_NOT_FOUND, nullptr},
                      OpenCase{"existing_kept", true, ce::OPEN_EXISTING, true, ce::ERROR_SUCCESS, "old"},
                      OpenCase{"open_always_creates", false, ce::OPEN_ALWAYS, true, ce::ERROR_SUCCESS, ""},
                      OpenCase{"open_always_keeps", true, ce::OPEN_ALWAYS, true, ce::ERROR_ALREADY_EXISTS, "old"},
                      OpenCase{"truncate_existing", true, ce::TRUNCATE_EXISTING, true, ce::ERROR_SUCCESS, ""}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(Files, ReadWriteSeekTruncate) {
    testing_support::TempDevice device;
    ce::HANDLE h = ce::CreateFileW(u"/data.bin", ce::GENERIC_READ | ce::GENERIC_WRITE, 0, ce::CREATE_ALWAYS, 0);
    ASSERT_NE(h, ce::INVALID_HANDLE_VALUE);
    ce::DWORD n = 0;
    ASSERT_TRUE(ce::WriteFile(h, "abcdefgh", 8, &n));
    EXPECT_EQ(n, 8u);
    EXPECT_EQ(ce::GetFileSize(h, nullptr), 8u);
    EXPECT_EQ(ce::SetFilePointer(h, -3, nullptr, ce::FILE_CURRENT), 5u);
    char buf[8] = {};
    ASSERT_TRUE(ce::ReadFile(h, buf, 8, &n));
    EXPECT_EQ(std::string(buf, n), "fgh") << "a read at the end returns what is left";
    EXPECT_EQ(ce::SetFilePointer(h, -1, nullptr, ce::FILE_BEGIN), ce::INVALID_SET_FILE_POINTER);
    EXPECT_EQ(ce::GetLastError(), ce::ERROR_NEGATIVE_SEEK);
    EXPECT_EQ(ce::SetFilePointer(h, 2, nullptr, ce::FILE_BEGIN), 2u);
    EXPECT_TRUE(ce::SetEndOfFile(h));
    EXPECT_TRUE(ce::FlushFileBuffers(h));
    EXPECT_EQ(ce::GetFileSize(h, nullptr), 2u);
    EXPECT_TRUE(ce::CloseHandle(h));
    EXPECT_FALSE(ce::CloseHandle(h)) << "a closed handle is refused";
    EXPECT_EQ(ce::GetLastError(), ce::ERROR_INVALID_HANDLE);
    EXPECT_FALSE(ce::ReadFile(h, buf, 1, &n));
    EXPECT_EQ(host_text(device.host("data.bin")), "ab");

    ce::HANDLE r = ce::CreateFileW(u"\\data.bin", ce::GENERIC_READ, 0, ce::OPEN_EXISTING, 0);
    EXPECT_FALSE(ce::WriteFile(r, "x", 1, &n)) << "opened for reading only";
    EXPECT_EQ(ce::GetLastError(), ce::ERROR_ACCESS_DENIED);
    ce::CloseHandle(r);
}

TEST(Files, MissingFolderAndFolderAsFile) {
    testing_support::TempDevice device;
    EXPECT_EQ(ce::CreateFileW(u"\\nowhere\\x.txt", ce::GENERIC_WRITE, 0, ce::CREATE_ALWAYS, 0),
              ce::INVALID_HANDLE_VALUE);
    EXPECT_EQ(ce::GetLastError(), ce::ERROR_PATH_NOT_FOUND);
    EXPECT_EQ(ce::CreateFileW(u"\\", ce::GENERIC_READ, 0, ce::OPEN_EXISTING, 0), ce::INVALID_HANDLE_VALUE);
    EXPECT_EQ(ce::GetLastError(), ce::ERROR_ACCESS_DENIED);
}

TEST(Files, ReadOnlyIsHonouredEvenForRoot) {
    testing_support::TempDevice device;
    std::ofstream(device.host("rom.lnk")) << "22#\"\\Windows\\x.exe\"";
    ASSERT_TRUE(ce::SetFileAttributesW(u"\\rom.lnk", ce::FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(ce::GetFileAttributesW(u"\\ROM.LNK"), ce::FILE_ATTRIBUTE_READONLY | ce::FILE_ATTRIBUTE_ARCHIVE);
    EXPECT_EQ(ce::CreateFileW(u"\\rom.lnk", ce::GENERIC_WRITE, 0, ce::OPEN_EXISTING, 0), ce::INVALID_HANDLE_VALUE);
    EXPECT_EQ(ce::GetLastError(), ce::ERROR_ACCESS_DENIED);
    EXPECT_FALSE(ce::DeleteFileW(u"\\rom.lnk"));
    EXPECT_EQ(ce::GetLastError(), ce::ERROR_ACCESS_DENIED);
    ASSERT_TRUE(ce::SetFileAttributesW(u"\\rom.lnk", ce::FILE_ATTRIBUTE_NORMAL));
    EXPECT_TRUE(ce::DeleteFileW(u"\\rom.lnk"));
}

TEST(Files, DirectoriesAndDelete) {
    testing_support::TempDevice device;
    EXPECT_TRUE(ce::CreateDirectoryW(u"\\My Documents"));
    EXPECT_FALSE(ce::CreateDirectoryW(u"\\my documents"));
    EXPECT_EQ(ce::GetLastError(), ce::ERROR_ALREADY_EXISTS);
    EXPECT_FALSE(ce::CreateDirectoryW(u"\\a\\b"));
    EXPECT_EQ(ce::GetLastError(), ce::ERROR_PATH_NOT_FOUND);
    std::ofstream(device.host("My Documents/x.wav")) << "x";
    EXPECT_FALSE(ce::RemoveDirectoryW(u"\\My Documents"));
    EXPECT_EQ(ce::GetLastError(), ce::ERROR_DIR_NOT_EMPTY);
    EXPECT_FALSE(ce::DeleteFileW(u"\\My Documents"));
    EXPECT_EQ(ce::GetLastError(), ce::ERROR_ACCESS_DENIED);
    EXPECT_TRUE(ce::DeleteFileW(u"\\MY DOCUMENTS\\X.WAV"));
    EXPECT_FALSE(ce::DeleteFileW(u"\\My Documents\\x.wav"));
    EXPECT_EQ(ce::GetLastError(), ce::ERROR_FILE_NOT_FOUND);
    EXPECT_TRUE(ce::RemoveDirectoryW(u"\\My Documents"));
    EXPECT_EQ(ce::GetFileAttributesW(u"\\My Documents"), ce::INVALID_FILE_ATTRIBUTES);
}

TEST(Files, MoveNeverReplaces) {
    testing_support::TempDevice device;
    std::ofstream(device.host("a.mp3")) << "A";
    std::ofstream(device.host("b.mp3")) << "B";
    EXPECT_FALSE(ce::MoveFileW(u"\\a.mp3", u"\\B.MP3"));
    EXPECT_EQ(ce::GetLastError(), ce::ERROR_ALREADY_EXISTS);
    EXPECT_EQ(host_text(device.host("b.mp3")), "B");
    EXPECT_TRUE(ce::MoveFileW(u"\\a.mp3", u"\\A.mp3")) << "a change of case only";
    EXPECT_TRUE(fs::exists(device.host("A.mp3")));
    EXPECT_FALSE(fs::exists(device.host("a.mp3")));
    fs::create_directories(device.host("Storage Card"));
    EXPECT_TRUE(ce::MoveFileW(u"\\A.mp3", u"\\storage card\\c.mp3"));
    EXPECT_EQ(host_text(device.host("Storage Card/c.mp3")), "A");
    EXPECT_FALSE(ce::MoveFileW(u"\\missing.mp3", u"\\d.mp3"));
    EXPECT_EQ(ce::GetLastError(), ce::ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(ce::MoveFileW(u"\\b.mp3", u"\\no\\d.mp3"));
    EXPECT_EQ(ce::GetLastError(), ce::ERROR_PATH_NOT_FOUND);
}

TEST(Files, MoveByCopyAcrossFileSystems) {
    // /dev/shm is a tmpfs; when /tmp is another file system this is the path
    // MoveFileW takes for a card mounted elsewhere.
    testing_support::TempDevice device;
    fs::create_directories(device.host("tree/sub"));
    std::ofstream(device.host("tree/sub/r.wav")) << "RIFF";
    char tmpl[] = "/dev/shm/voxtrel-move-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    fs::path target = fs::path(tmpl) / "tree";
    EXPECT_EQ(ce::move_by_copy(device.host("tree"), target), ce::ERROR_SUCCESS);
    EXPECT_EQ(host_text(target / "sub/r.wav"), "RIFF");
    EXPECT_FALSE(fs::exists(device.host("tree")));
    std::ofstream(device.host("again.wav")) << "x";
    EXPECT_EQ(ce::move_by_copy(device.host("again.wav"), target), ce::ERROR_ALREADY_EXISTS);
    EXPECT_TRUE(fs::exists(device.host("again.wav"))) << "a refused move keeps the source";
    fs::remove_all(tmpl);
}

TEST(Files, FindFirstNextInNameOrder) {
    testing_support::TempDevice device;
    fs::create_directories(device.host("Lang/sub"));
    for (const char* n : {"b.lng", "A.lng", "c.txt", "bad:name.lng", "latin1-\xE9.lng"})
        std::ofstream(device.host(std::string("Lang/") + n)) << n;
    ce::WIN32_FIND_DATAW data;
    ce::HANDLE h = ce::FindFirstFileW(u"\\lang\\*.LNG", &data);
    ASSERT_NE(h, ce::INVALID_HANDLE_VALUE);
    EXPECT_EQ(std::u16string(data.cFileName), u"A.lng");
    EXPECT_EQ(data.nFileSizeLow, 5u) << "names the device cannot open again are not listed";
    ASSERT_TRUE(ce::FindNextFileW(h, &data));
    EXPECT_EQ(std::u16string(data.cFileName), u"b.lng");
    EXPECT_FALSE(ce::FindNextFileW(h, &data));
    EXPECT_EQ(ce::GetLastError(), ce::ERROR_NO_MORE_FILES);
    EXPECT_TRUE(ce::FindClose(h));

    h = ce::FindFirstFileW(u"\\Lang\\*", &data);
    std::vector<std::u16string> all{data.cFileName};
    while (ce::FindNextFileW(h, &data)) all.push_back(data.cFileName);
    ce::FindClose(h);
    EXPECT_EQ(all, (std::vector<std::u16string>{u"A.lng", u"b.lng", u"c.txt", u"sub"}));

    EXPECT_EQ(ce::FindFirstFileW(u"\\Lang\\*.mp3", &data), ce::INVALID_HANDLE_VALUE);
    EXPECT_EQ(ce::GetLastError(), ce::ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(ce::FindFirstFileW(u"\\None\\*", &data), ce::INVALID_HANDLE_VALUE);
    EXPECT_EQ(ce::GetLastError(), ce::ERROR_PATH_NOT_FOUND);

    h = ce::FindFirstFileW(u"\\*", &data);  // the state folder is not part of the device
    std::vector<std::u16string> root{data.cFileName};
    while (ce::FindNextFileW(h, &data)) root.push_back(data.cFileName);
    ce::FindClose(h);
    EXPECT_EQ(root, (std::vector<std::u16string>{u"Lang"}));

    fs::create_directory_symlink(device.root(), device.host("rootlink"));
    h = ce::FindFirstFileW(u"\\rootlink\\*", &data);  // nor through a link to the root
    std::vector<std::u16string> linked{data.cFileName};
    while (ce::FindNextFileW(h, &data)) linked.push_back(data.cFileName);
    ce::FindClose(h);
    EXPECT_EQ(linked, (std::vector<std::u16string>{u"Lang", u"rootlink"}));
}

// UTF-8 cannot carry a lone surrogate: each such name still gets a host file
// of its own, apart from its neighbours and from U+FFFD, and lists as written.
TEST(Files, LoneSurrogatesNameTheirOwnFiles) {
    testing_support::TempDevice device;
    fs::create_directories(device.host("Names"));
    const std::u16string names[] = {u"a\xD800", u"a\xD801", u"a\xDC00", u"a\uFFFD", u"a\xD83C\xDFB5", u"a\xDBFF\xDBFF"};
    for (std::size_t i = 0; i < std::size(names); ++i) {
        ce::HANDLE h = ce::CreateFileW(u"\\Names\\" + names[i], ce::GENERIC_WRITE, 0, ce::CREATE_NEW, 0);
        ASSERT_NE(h, ce::INVALID_HANDLE_VALUE) << i << " error " << ce::GetLastError();
        ce::DWORD n = 0;
        ce::WriteFile(h, &i, 1, &n);
        ce::CloseHandle(h);
    }
    std::vector<std::u16string> listed;
    ce::WIN32_FIND_DATAW data;
    ce::HANDLE search = ce::FindFirstFileW(u"\\Names\\*", &data);
    for (bool more = search != ce::INVALID_HANDLE_VALUE; more; more = ce::FindNextFileW(search, &data)) {
        listed.push_back(data.cFileName);
        EXPECT_EQ(data.nFileSizeLow, 1u);
    }
    ce::FindClose(search);
    std::vector<std::u16string> expected(std::begin(names), std::end(names));
    std::sort(listed.begin(), listed.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(listed, expected);
    for (std::size_t i = 0; i < std::size(names); ++i) {
        ce::HANDLE h =
            ce::CreateFileW(u"\\Names\\" + names[i], ce::GENERIC_READ, ce::FILE_SHARE_READ, ce::OPEN_EXISTING, 0);
        unsigned char b = 0xFF;
        ce::DWORD n = 0;
        ce::ReadFile(h, &b, 1, &n);
        ce::CloseHandle(h);
        EXPECT_EQ(b, i) << "name " << i << " reads its own file";
    }
}

// A name without wildcards finds the entry the other file calls open: the
// one of that very name when there is one (a host folder may hold names that
// differ in case only), else the one equal to it without regard to case.
struct FindByName {
    const char16_t* pattern;
    const char16_t* found;  // nullptr: nothing found
    ce::DWORD size_or_error;
    bool link = false;
};

class FindFirstByName : public ::testing::TestWithParam<FindByName> {};

TEST_P(FindFirstByName, FindsWhatOpenOpens) {
    testing_support::TempDevice device;
    fs::create_directories(device.host("F/sub"));
    std::ofstream(device.host("F/Take.mp3")) << "take";
    std::ofstream(device.host("F/a.mp3")) << "1";
    std::ofstream(device.host("F/A.mp3")) << "22";
    std::ofstream(device.host("F/file.txt")) << "t";
    fs::create_symlink(device.host("F/gone"), device.host("F/dangling.mp3"));
    fs::create_symlink("/etc/passwd", device.host("F/out.mp3"));
    fs::create_symlink(device.host("F/Take.mp3"), device.host("F/in.mp3"));

    const auto& c = GetParam();
    ce::WIN32_FIND_DATAW data;
    ce::HANDLE h = ce::FindFirstFileW(c.pattern, &data);
    if (!c.found) {
        EXPECT_EQ(h, ce::INVALID_HANDLE_VALUE);
        EXPECT_EQ(ce::GetLastError(), c.size_or_error);
        return;
    }
    ASSERT_NE(h, ce::INVALID_HANDLE_VALUE) << "error " << ce::GetLastError();
    EXPECT_EQ(std::u16string(data.cFileName), c.found);
    EXPECT_EQ(data.nFileSizeLow, c.size_or_error);
    EXPECT_EQ((data.dwFileAttributes & ce::FILE_ATTRIBUTE_REPARSE_POINT) != 0, c.link);
    EXPECT_FALSE(ce::FindNextFileW(h, &data)) << "one entry per name";
    ce::FindClose(h);

    // The same file as the open calls see it.
    ce::HANDLE file = ce::CreateFileW(c.pattern, ce::GENERIC_READ, ce::FILE_SHARE_READ, ce::OPEN_EXISTING, 0);
    ASSERT_NE(file, ce::INVALID_HANDLE_VALUE);
    EXPECT_EQ(ce::GetFileSize(file, nullptr), c.size_or_error);
    ce::CloseHandle(file);
}

INSTANTIATE_TEST_SUITE_P(Names, FindFirstByName,
                         ::testing::Values(FindByName{u"\\F\\Take.mp3", u"Take.mp3", 4},
                                           FindByName{u"/f/TAKE.MP3", u"Take.mp3", 4},
                                           FindByName{u"\\F\\a.mp3", u"a.mp3", 1},
                                           FindByName{u"\\F\\A.mp3", u"A.mp3", 2},
                                           FindByName{u"\\F\\in.mp3", u"in.mp3", 4, true},
                                           FindByName{u"\\F\\dangling.mp3", nullptr, ce::ERROR_FILE_NOT_FOUND},
                                           FindByName{u"\\F\\out.mp3", nullptr, ce::ERROR_FILE_NOT_FOUND},
                                           FindByName{u"\\F\\missing.mp3", nullptr, ce::ERROR_FILE_NOT_FOUND},
                                           FindByName{u"\\F\\file.txt\\x.mp3", nullptr, ce::ERROR_PATH_NOT_FOUND},
                                           FindByName{u"\\None\\x.mp3", nullptr, ce::ERROR_PATH_NOT_FOUND},
                                           FindByName{u"\\.device", nullptr, ce::ERROR_FILE_NOT_FOUND},
                                           FindByName{u"\\.Device", nullptr, ce::ERROR_FILE_NOT_FOUND}));

// No look-up is remembered: what another program adds or takes away is seen
// by the next call.
TEST(Files, FindsByNameWhatTheHostChangesAtOnce) {
    testing_support::TempDevice device;
    fs::create_directories(device.host("F"));
    ce::WIN32_FIND_DATAW data;
    for (const char* host_name : {"late.mp3", "LATE.mp3"}) {
        EXPECT_EQ(ce::FindFirstFileW(u"\\F\\late.mp3", &data), ce::INVALID_HANDLE_VALUE) << host_name;
        std::ofstream(device.host(std::string("F/") + host_name)) << host_name;
        ce::HANDLE h = ce::FindFirstFileW(u"\\F\\late.mp3", &data);
        ASSERT_NE(h, ce::INVALID_HANDLE_VALUE) << host_name;
        EXPECT_EQ(ce::to_host_text(data.cFileName), host_name);
        ce::FindClose(h);
        EXPECT_NE(ce::GetFileAttributesW(u"\\F\\late.mp3"), ce::INVALID_FILE_ATTRIBUTES) << host_name;
        fs::remove(device.host(std::string("F/") + host_name));
    }
}

TEST(StorageCards, ListedInsertedCardsWithTheirSize) {
    auto profile = ce::default_device_profile();
    profile.set("storage_cards", "Storage Card:2|SD Card|Gone:64");
    testing_support::TempDevice device(profile);
    fs::create_directories(device.host("Storage Card"));
    fs::create_directories(device.host("SD Card"));
    std::ofstream(device.host("Storage Card/a.mp3")) << std::string(1048576, 'x');

    ce::WIN32_FIND_DATAW data;
    ce::HANDLE h = ce::FindFirstFlashCard(&data);
    ASSERT_NE(h, ce::INVALID_HANDLE_VALUE);
    std::vector<std::u16string> names{data.cFileName};
    EXPECT_EQ(data.dwFileAttributes, ce::FILE_ATTRIBUTE_DIRECTORY | ce::FILE_ATTRIBUTE_TEMPORARY);
    while (ce::FindNextFlashCard(h, &data)) names.push_back(data.cFileName);
    EXPECT_TRUE(ce::FindClose(h));
    EXPECT_EQ(names, (std::vector<std::u16string>{u"Storage Card", u"SD Card"})) << "a card without folder is out";

    std::uint64_t free = 0, total = 0;
    ASSERT_TRUE(ce::GetDiskFreeSpaceExW(u"\\Storage Card", &free, &total, nullptr));
    EXPECT_EQ(total, 2u * 1048576);
    EXPECT_EQ(free, 1048576u) << "what its files leave";
    std::uint64_t host_total = 0;
    ASSERT_TRUE(ce::GetDiskFreeSpaceExW(u"\\SD Card", nullptr, &host_total, nullptr));
    ASSERT_TRUE(ce::GetDiskFreeSpaceExW(u"\\", nullptr, &total, nullptr));
    EXPECT_EQ(host_total, total) << "a card without size is the host volume";
    EXPECT_FALSE(ce::GetDiskFreeSpaceExW(u"\\Gone", &free, &total, nullptr));
}

TEST(StorageCards, FullCardStoresWhatFits) {
    auto profile = ce::default_device_profile();
    profile.set("storage_cards", "Storage Card:1");
    testing_support::TempDevice device(profile);
    fs::create_directories(device.host("Storage Card"));
    std::ofstream(device.host("Storage Card/old.mp3")) << std::string(1048576 - 1000, 'o');
    ce::HANDLE h = ce::CreateFileW(u"\\Storage Card\\new.wav", ce::GENERIC_WRITE, 0, ce::CREATE_ALWAYS, 0);
    ASSERT_NE(h, ce::INVALID_HANDLE_VALUE);
    std::string chunk(600, 'n');
    ce::DWORD n = 0;
    EXPECT_TRUE(ce::WriteFile(h, chunk.data(), 600, &n));
    EXPECT_FALSE(ce::WriteFile(h, chunk.data(), 600, &n));
    EXPECT_EQ(ce::GetLastError(), ce::ERROR_DISK_FULL);
    EXPECT_EQ(n, 400u) << "what fits is stored";
    EXPECT_EQ(ce::SetFilePointer(h, 0, nullptr, ce::FILE_BEGIN), 0u);
    EXPECT_TRUE(ce::WriteFile(h, chunk.data(), 600, &n)) << "overwriting needs no room";
    ce::CloseHandle(h);
    std::uint64_t free = 1;
    ASSERT_TRUE(ce::GetDiskFreeSpaceExW(u"\\Storage Card", &free, nullptr, nullptr));
    EXPECT_EQ(free, 0u);
}

TEST(StorageCards, ProfileText) {
    auto cards = ce::parse_storage_cards(" Storage Card : 0.5 | bad/name | SD | x:-1 ");
    ASSERT_EQ(cards.size(), 2u);
    EXPECT_EQ(cards[0].name, u"Storage Card");
    EXPECT_EQ(cards[0].size_bytes, 524288u);
    EXPECT_EQ(cards[1].size_bytes, 0u);
    EXPECT_EQ(ce::format_storage_cards(cards), "Storage Card:0.5|SD");
}

}  // namespace

namespace {

struct ShareCase {
    const char* name;
    ce::DWORD first_access, first_share;
    ce::DWORD second_access, second_share;
    bool second_opens;
};

class ShareModes : public ::testing::TestWithParam<ShareCase> {};

TEST_P(ShareModes, SecondOpenFollowsTheFirstsShareMode) {
    testing_support::TempDevice device;
    std::ofstream(device.host("rec.wav")) << "RIFF";
    const auto& c = GetParam();
    ce::HANDLE first = ce::CreateFileW(u"\\rec.wav", c.first_access, c.first_share, ce::OPEN_EXISTING, 0);
    ASSERT_NE(first, ce::INVALID_HANDLE_VALUE);
    ce::HANDLE second = ce::CreateFileW(u"\\REC.WAV", c.second_access, c.second_share, ce::OPEN_EXISTING, 0);
    EXPECT_EQ(second != ce::INVALID_HANDLE_VALUE, c.second_opens);
    if (second == ce::INVALID_HANDLE_VALUE)
        EXPECT_EQ(ce::GetLastError(), ce::ERROR_SHARING_VIOLATION);
    else
        ce::CloseHandle(second);
    ce::CloseHandle(first);
    second = ce::CreateFileW(u"\\rec.wav", c.second_access, c.second_share, ce::OPEN_EXISTING, 0);
    EXPECT_NE(second, ce::INVALID_HANDLE_VALUE) << "closing the first lifts its share mode";
    ce::CloseHandle(second);
}

constexpr ce::DWORD R = ce::GENERIC_READ, W = ce::GENERIC_WRITE, SR = ce::FILE_SHARE_READ,
                    SRW = ce::FILE_SHARE_READ | ce::FILE_SHARE_WRITE;

INSTANTIATE_TEST_SUITE_P(Opens, ShareModes,
                         ::testing::Values(ShareCase{"two_readers", R, SR, R, SR, true},
                                           ShareCase{"writer_then_writer", W, SR, W, SR, false},
                                           ShareCase{"writer_then_reader_refusing_writers", W, SR, R, SR, false},
                                           ShareCase{"writer_then_reader_sharing_writes", W, SR, R, SRW, true},
                                           ShareCase{"reader_then_writer", R, SR, R | W, SRW, false},
                                           ShareCase{"reader_sharing_writes_then_writer", R, SRW, W, SRW, true},
                                           ShareCase{"exclusive_reader", R, 0, R, SRW, false}),
                         [](const auto& row) { return std::string(row.param.name); });

// A second process creating the file anew while the first still writes it
// (two starts of a program logging to one file) is refused and empties nothing.
TEST(ShareModesAcrossProcesses, CreateOverAnOpenWriterIsRefused) {
    testing_support::TempDevice device;
    ce::HANDLE log = ce::CreateFileW(u"\\Temp.txt", ce::GENERIC_WRITE, ce::FILE_SHARE_READ, ce::CREATE_ALWAYS, 0);
    ASSERT_NE(log, ce::INVALID_HANDLE_VALUE);
    ce::DWORD n = 0;
    ce::WriteFile(log, "live", 4, &n);
    pid_t pid = ::fork();
    if (pid == 0) {
        ce::HANDLE again = ce::CreateFileW(u"\\temp.txt", ce::GENERIC_WRITE, ce::FILE_SHARE_READ, ce::CREATE_ALWAYS, 0);
        ::_exit(again == ce::INVALID_HANDLE_VALUE && ce::GetLastError() == ce::ERROR_SHARING_VIOLATION ? 0 : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(host_text(device.host("Temp.txt")), "live");
    ce::CloseHandle(log);
}

}  // namespace
