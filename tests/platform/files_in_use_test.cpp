// Files other handles hold open, and storage cards as volumes: their size
// counted across handles and processes, and their removal under open files.
#include "platform/device/device.h"
#include "platform/device/storage_cards.h"
#include "platform/fs/files.h"
#include "tests/support/temp_device.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <string>

namespace {

namespace fs = std::filesystem;

std::string host_text(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

constexpr ce::DWORD R = ce::GENERIC_READ, W = ce::GENERIC_WRITE, SR = ce::FILE_SHARE_READ,
                    SRW = ce::FILE_SHARE_READ | ce::FILE_SHARE_WRITE;

ce::HANDLE open_file(const std::u16string& path, ce::DWORD access, ce::DWORD creation = ce::OPEN_EXISTING,
                     ce::DWORD share = SRW) {
    return ce::CreateFileW(path, access, share, creation, 0);
}

bool write_bytes(ce::HANDLE h, std::size_t n, ce::DWORD* written = nullptr) {
    std::string data(n, 'w');
    ce::DWORD done = 0;
    bool ok = ce::WriteFile(h, data.data(), static_cast<ce::DWORD>(n), &done);
    if (written) *written = done;
    return ok;
}

// Runs body in a child process of the same device while the parent waits
// for its word; the child stays until the holder is destroyed, so what it
// opened stays open meanwhile.
class InOtherProcess {
public:
    explicit InOtherProcess(const std::function<bool()>& body) {
        int up[2], down[2];
        if (::pipe(up) != 0 || ::pipe(down) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(up[0]);
            ::close(down[1]);
            char word = body() ? 'y' : 'n';
            (void)!::write(up[1], &word, 1);
            char wait;
            (void)!::read(down[0], &wait, 1);
            ::_exit(0);
        }
        ::close(up[1]);
        ::close(down[0]);
        release_ = down[1];
        char word = 'n';
        if (::read(up[0], &word, 1) == 1) ok_ = word == 'y';
        ::close(up[0]);
    }
    ~InOtherProcess() {
        if (release_ >= 0) ::close(release_);
        if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
    }
    bool ok() const { return ok_; }

private:
    pid_t pid_ = -1;
    int release_ = -1;
    bool ok_ = false;
};

struct InUseCase {
    const char* name;
    ce::DWORD access;  // of the handle holding the file; 0 asks for nothing
    bool other_process;
    // The refused call, and what it needs to succeed once the file is closed.
    std::function<bool()> call;
};

class OpenFileStaysPut : public ::testing::TestWithParam<InUseCase> {
protected:
    void SetUp() override {
        auto profile = ce::default_device_profile();
        profile.set("storage_cards", "Storage Card:4");
        device_ = std::make_unique<testing_support::TempDevice>(profile);
        fs::create_directories(device_->host("My Documents/Rec"));
        fs::create_directories(device_->host("Storage Card"));
        std::ofstream(device_->host("My Documents/Rec/take.wav")) << "RIFF-take";
    }
    std::unique_ptr<testing_support::TempDevice> device_;
};

TEST_P(OpenFileStaysPut, IsRefusedWithASharingViolationUntilClosed) {
    const auto& c = GetParam();
    const std::u16string file = u"\\My Documents\\Rec\\take.wav";
    std::unique_ptr<InOtherProcess> other;
    ce::HANDLE mine = ce::INVALID_HANDLE_VALUE;
    if (c.other_process) {
        other = std::make_unique<InOtherProcess>([&] { return open_file(file, c.access) != ce::INVALID_HANDLE_VALUE; });
        ASSERT_TRUE(other->ok());
    } else {
        mine = open_file(file, c.access);
        ASSERT_NE(mine, ce::INVALID_HANDLE_VALUE);
    }
    ce::SetLastError(0);
    EXPECT_FALSE(c.call());
    EXPECT_EQ(ce::GetLastError(), ce::ERROR_SHARING_VIOLATION);
    EXPECT_EQ(host_text(device_->host("My Documents/Rec/take.wav")), "RIFF-take") << "the file is where it was";
    other.reset();
    if (mine != ce::INVALID_HANDLE_VALUE) ce::CloseHandle(mine);
    EXPECT_TRUE(c.call()) << "closed, the file may go; error " << ce::GetLastError();
}

bool delete_take() {
    return ce::DeleteFileW(u"\\My Documents\\Rec\\take.wav");
}
bool rename_take() {
    return ce::MoveFileW(u"\\My Documents\\Rec\\take.wav", u"\\My Documents\\Rec\\t2.wav");
}
bool take_to_card() {
    return ce::MoveFileW(u"\\My Documents\\Rec\\take.wav", u"\\Storage Card\\take.wav");
}
bool folder_to_card() {
    return ce::MoveFileW(u"\\My Documents\\Rec", u"\\Storage Card\\Rec");
}
bool copy_over_take() {
    std::ofstream(ce::device_root() / "other.wav") << "other";
    return ce::CopyFileW(u"\\other.wav", u"\\My Documents\\Rec\\take.wav", FALSE);
}

INSTANTIATE_TEST_SUITE_P(
    Calls, OpenFileStaysPut,
    ::testing::Values(InUseCase{"delete_while_reading", R, false, delete_take},
                      InUseCase{"delete_while_another_process_writes", W, true, delete_take},
                      InUseCase{"delete_with_a_handle_asking_nothing", 0, false, delete_take},
                      InUseCase{"rename_while_writing", W, false, rename_take},
                      InUseCase{"move_to_card_while_another_process_reads", R, true, take_to_card},
                      InUseCase{"move_its_folder_to_card", W, false, folder_to_card},
                      InUseCase{"move_its_folder_while_another_process_writes", W, true, folder_to_card},
                      InUseCase{"copy_over_it_while_another_process_writes", W, true, copy_over_take}),
    [](const auto& row) { return std::string(row.param.name); });

// A card declared with a size: every byte that lands on it, by any handle of
// any process, by a move or a copy, counts against it.
class SizedCard : public ::testing::Test {
protected:
    static constexpr std::uint64_t mb = 1048576;
    void SetUp() override {
        auto profile = ce::default_device_profile();
        profile.set("storage_cards", "Storage Card:1");
        device_ = std::make_unique<testing_support::TempDevice>(profile);
        fs::create_directories(device_->host("Storage Card/Rec"));
        fs::create_directories(device_->host("My Documents"));
    }
    std::uint64_t card_free() {
        std::uint64_t free = 0;
        EXPECT_TRUE(ce::GetDiskFreeSpaceExW(u"\\Storage Card\\Rec", &free, nullptr, nullptr));
        return free;
    }
    void host_file(const std::string& relative, std::size_t n) {
        std::ofstream(device_->host(relative)) << std::string(n, 'h');
    }
    std::unique_ptr<testing_support::TempDevice> device_;
};

TEST_F(SizedCard, TwoHandlesTogetherStopAtTheCardsSize) {
    ce::HANDLE a = open_file(u"\\Storage Card\\Rec\\a.wav", W, ce::CREATE_ALWAYS);
    ce::HANDLE b = open_file(u"\\Storage Card\\Rec\\b.wav", W, ce::CREATE_ALWAYS);
    ASSERT_NE(a, ce::INVALID_HANDLE_VALUE);
    ASSERT_NE(b, ce::INVALID_HANDLE_VALUE);
    EXPECT_TRUE(write_bytes(a, 600000));
    ce::DWORD written = 0;
    EXPECT_FALSE(write_bytes(b, 600000, &written));
    EXPECT_EQ(ce::GetLastError(), ce::ERROR_DISK_FULL);
    EXPECT_EQ(written, mb - 600000) << "what fits is stored";
    EXPECT_EQ(card_free(), 0u);
    ce::CloseHandle(a);
    ce::CloseHandle(b);
    EXPECT_EQ(
        fs::file_size(device_->host("Storage Card/Rec/a.wav")) + fs::file_size(device_->host("Storage Card/Rec/b.wav")),
        mb);
}

TEST_F(SizedCard, AnotherProcessWritesCountToo) {
    ce::HANDLE mine = open_file(u"\\Storage Card\\Rec\\mine.wav", W, ce::CREATE_ALWAYS);
    ASSERT_NE(mine, ce::INVALID_HANDLE_VALUE);
    ASSERT_TRUE(write_bytes(mine, 1000));
    {
        InOtherProcess other([] {
            ce::HANDLE h = open_file(u"\\Storage Card\\Rec\\theirs.wav", W, ce::CREATE_ALWAYS);
            return write_bytes(h, mb - 1000 - 10);
        });
        ASSERT_TRUE(other.ok());
    }
    EXPECT_EQ(card_free(), 10u);
    ce::DWORD written = 0;
    EXPECT_FALSE(write_bytes(mine, 100, &written));
    EXPECT_EQ(written, 10u);
    ce::CloseHandle(mine);
}

TEST_F(SizedCard, SetEndOfFileCannotGrowPastTheSize) {
    host_file("Storage Card/Rec/old.wav", mb - 100);
    ce::HANDLE h = open_file(u"\\Storage Card\\Rec\\new.wav", W, ce::CREATE_ALWAYS);
    ASSERT_NE(h, ce::INVALID_HANDLE_VALUE);
    ASSERT_EQ(ce::SetFilePointer(h, 101, nullptr, ce::FILE_BEGIN), 101u);
    EXPECT_FALSE(ce::SetEndOfFile(h));
    EXPECT_EQ(ce::GetLastError(), ce::ERROR_DISK_FULL);
    ASSERT_EQ(ce::SetFilePointer(h, 100, nullptr, ce::FILE_BEGIN), 100u);
    EXPECT_TRUE(ce::SetEndOfFile(h));
    EXPECT_EQ(card_free(), 0u);
    ASSERT_EQ(ce::SetFilePointer(h, 40, nullptr, ce::FILE_BEGIN), 40u);
    EXPECT_TRUE(ce::SetEndOfFile(h));
    EXPECT_EQ(card_free(), 60u) << "a shorter file gives its bytes back";
    ce::CloseHandle(h);
}

TEST_F(SizedCard, MovesAndCopiesNeedRoomAndKeepTheCount) {
    host_file("Storage Card/Rec/held.wav", 600000);
    host_file("My Documents/big.wav", 500000);
    host_file("My Documents/small.wav", 300000);
    const struct {
        const char* name;
        std::function<bool()> call;
        bool ok;
        ce::DWORD error;
        std::uint64_t free_after;
    } steps[] = {
        {"too big to move on", [] { return ce::MoveFileW(u"\\My Documents\\big.wav", u"\\Storage Card\\big.wav"); },
         false, ce::ERROR_DISK_FULL, mb - 600000},
        {"too big to copy on",
         [] { return ce::CopyFileW(u"\\My Documents\\big.wav", u"\\Storage Card\\Rec\\big.wav", TRUE); }, false,
         ce::ERROR_DISK_FULL, mb - 600000},
        {"fits", [] { return ce::MoveFileW(u"\\My Documents\\small.wav", u"\\Storage Card\\Rec\\small.wav"); }, true, 0,
         mb - 900000},
        {"moved within the card",
         [] { return ce::MoveFileW(u"\\Storage Card\\Rec\\small.wav", u"\\Storage Card\\small.wav"); }, true, 0,
         mb - 900000},
        {"moved off", [] { return ce::MoveFileW(u"\\Storage Card\\Rec\\held.wav", u"\\My Documents\\held.wav"); }, true,
         0, mb - 300000},
        {"copied on", [] { return ce::CopyFileW(u"\\My Documents\\big.wav", u"\\Storage Card\\big.wav", TRUE); }, true,
         0, mb - 800000},
        {"replaced by a smaller copy",
         [] { return ce::CopyFileW(u"\\Storage Card\\small.wav", u"\\Storage Card\\big.wav", FALSE); }, true, 0,
         mb - 600000},
        {"deleted", [] { return ce::DeleteFileW(u"\\Storage Card\\big.wav"); }, true, 0, mb - 300000},
    };
    for (const auto& step : steps) {
        ce::SetLastError(0);
        EXPECT_EQ(step.call(), step.ok) << step.name;
        if (!step.ok) {
            EXPECT_EQ(ce::GetLastError(), step.error) << step.name;
        }
        EXPECT_EQ(card_free(), step.free_after) << step.name;
    }
    EXPECT_TRUE(fs::exists(device_->host("My Documents/big.wav"))) << "a refused move keeps its source";
}

// Files put into a card's folder from the host, past the device's calls, are
// counted once the card is inserted again (or whenever the top of its folder
// changes from outside).
TEST_F(SizedCard, HostFilesAreCountedWhenTheCardIsInsertedAgain) {
    const std::string devicectl = std::string(VOXTREL_BIN_DIR) + "/devicectl card ";
    EXPECT_EQ(card_free(), mb);
    host_file("Storage Card/Rec/copied.wav", 1000);
    ASSERT_EQ(std::system((devicectl + "remove 'Storage Card' > /dev/null").c_str()), 0);
    ASSERT_EQ(std::system((devicectl + "insert 'Storage Card' --size 1 > /dev/null").c_str()), 0);
    EXPECT_EQ(card_free(), mb - 1000);
    host_file("Storage Card/top.wav", 500);
    EXPECT_EQ(card_free(), mb - 1500);
}

// A card removed under an open file: the handle's calls fail with the
// error of a volume that went away, opens find no folder, what was written
// waits with the card; inserting the card again brings the handle back.
TEST_F(SizedCard, RemovedUnderAnOpenFile) {
    auto devicectl = [](const std::string& args) {
        return std::system((std::string(VOXTREL_BIN_DIR) + "/devicectl card " + args + " > /dev/null").c_str());
    };
    ce::HANDLE h = open_file(u"\\Storage Card\\Rec\\live.wav", R | W, ce::CREATE_ALWAYS);
    ASSERT_NE(h, ce::INVALID_HANDLE_VALUE);
    ASSERT_TRUE(write_bytes(h, 1000));
    ASSERT_EQ(devicectl("remove 'Storage Card'"), 0);

    const fs::path aside = device_->host(".device/removed-cards/Storage Card/Rec/live.wav");
    ASSERT_TRUE(fs::exists(aside));
    char buffer[16];
    ce::DWORD n = 0;
    const struct {
        const char* name;
        std::function<bool()> call;
    } calls[] = {
        {"write", [&] { return write_bytes(h, 500); }},
        {"read", [&] { return ce::ReadFile(h, buffer, sizeof buffer, &n) != FALSE; }},
        {"end of file", [&] { return ce::SetEndOfFile(h) != FALSE; }},
        {"flush", [&] { return ce::FlushFileBuffers(h) != FALSE; }},
        {"size", [&] { return ce::GetFileSize(h, nullptr) != ce::INVALID_FILE_SIZE; }},
    };
    for (const auto& call : calls) {
        EXPECT_FALSE(call.call()) << call.name;
        EXPECT_EQ(ce::GetLastError(), ce::ERROR_DEVICE_NOT_AVAILABLE) << call.name;
    }
    EXPECT_EQ(open_file(u"\\Storage Card\\Rec\\next.wav", W, ce::CREATE_ALWAYS), ce::INVALID_HANDLE_VALUE);
    EXPECT_EQ(ce::GetLastError(), ce::ERROR_PATH_NOT_FOUND);
    std::uint64_t free = 0;
    EXPECT_FALSE(ce::GetDiskFreeSpaceExW(u"\\Storage Card\\Rec", &free, nullptr, nullptr));
    EXPECT_EQ(fs::file_size(aside), 1000u) << "the card keeps what was written, and gets nothing more";

    ASSERT_EQ(devicectl("insert 'Storage Card' --size 1"), 0);
    EXPECT_TRUE(write_bytes(h, 500)) << "the same card inserted again: the handle works again";
    EXPECT_EQ(ce::GetFileSize(h, nullptr), 1500u);
    ce::CloseHandle(h);
    EXPECT_EQ(card_free(), mb - 1500);
}

}  // namespace
