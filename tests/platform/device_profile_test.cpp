#include "platform/device/device.h"
#include "platform/device/storage_cards.h"
#include "platform/kernel/host_text.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_device.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <thread>

namespace {

struct TempDir {
    std::filesystem::path path;
    TempDir() {
        char tmpl[] = "/tmp/voxtrel-profile-XXXXXX";
        path = ::mkdtemp(tmpl);
    }
    ~TempDir() { std::filesystem::remove_all(path); }
};

TEST(DeviceProfile, ReadsKeysIgnoringCommentsAndBlanks) {
    TempDir dir;
    auto file = dir.path / "profile.ini";
    std::ofstream(file) << "# comment\nplatform = Smartphone\n\nscreen_width=176\nbroken line\n";
    auto p = ce::DeviceProfile::load(file);
    EXPECT_EQ(p.get("platform"), "Smartphone");
    EXPECT_EQ(p.get_int("screen_width", 0), 176);
    EXPECT_EQ(p.get_int("screen_height", 0), 320) << "defaults fill what the file leaves out";
    EXPECT_EQ(p.get("missing", "x"), "x");
}

TEST(DeviceProfile, HashAndSemicolonInsideValuesAreKept) {
    TempDir dir;
    auto file = dir.path / "profile.ini";
    std::ofstream(file) << "; a comment\n  # an indented comment\nstorage_cards = Card#1:64|B;2\n"
                           "speaker = /tmp/take#1.wav\nname = a # b\n";
    const auto p = ce::DeviceProfile::load(file);
    struct Row {
        const char* key;
        const char* value;
    } rows[] = {{"storage_cards", "Card#1:64|B;2"}, {"speaker", "/tmp/take#1.wav"}, {"name", "a # b"}};
    for (const auto& r : rows) EXPECT_EQ(p.get(r.key), r.value) << r.key;
    EXPECT_EQ(p.values().count("; a comment"), 0u);
    // And they survive a save.
    ASSERT_TRUE(p.save(file));
    const auto back = ce::DeviceProfile::load(file);
    for (const auto& r : rows) EXPECT_EQ(back.get(r.key), r.value) << r.key;
}

TEST(DeviceProfile, EnvironmentOverridesBackends) {
    TempDir dir;
    auto file = dir.path / "profile.ini";
    std::ofstream(file) << "audio = sdl\n";
    {
        const testing_support::ScopedEnv audio("VOXTREL_AUDIO", "null");
        EXPECT_EQ(ce::DeviceProfile::load(file).get("audio"), "null");
    }
    const testing_support::ScopedEnv audio("VOXTREL_AUDIO", nullptr);
    EXPECT_EQ(ce::DeviceProfile::load(file).get("audio"), "sdl");
}

TEST(DeviceProfile, SaveRoundTrips) {
    TempDir dir;
    auto file = dir.path / "sub" / "profile.ini";
    auto p = ce::default_device_profile();
    p.set("platform", "Smartphone");
    ASSERT_TRUE(p.save(file));
    EXPECT_EQ(ce::DeviceProfile::load(file).get("platform"), "Smartphone");
}

namespace fs = std::filesystem;

std::string card_names() {
    std::string out;
    for (const auto& card : ce::listed_storage_cards()) out += (out.empty() ? "" : "|") + ce::to_host_text(card.name);
    return out;
}

// Writes the file again in place (the same inode and size), with "Old Card"
// turned into "New Card"; with keep_times its access and write times are put
// back, so that only its change time tells.
void rewrite_in_place(const fs::path& file, bool keep_times) {
    struct stat before;
    ASSERT_EQ(::stat(file.c_str(), &before), 0);
    std::stringstream text;
    text << std::ifstream(file).rdbuf();
    std::string body = text.str();
    const auto at = body.find("Old Card");
    ASSERT_NE(at, std::string::npos);
    body.replace(at, 8, "New Card");
    std::ofstream(file, std::ios::trunc) << body;
    if (keep_times) {
        const struct timespec times[2] = {before.st_atim, before.st_mtim};
        ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
    }
}

ce::DeviceProfile profile_with_cards(const char* cards) {
    auto p = ce::default_device_profile();
    p.set("storage_cards", cards);
    return p;
}

// The current profile is read again whenever its file changed, however it
// changed: once an earlier state was read and kept, a later one is still
// seen by the next call.
TEST(CurrentProfile, FollowsEveryChangeOfItsFile) {
    struct Row {
        const char* change;
        std::function<void(const fs::path&)> apply;
        const char* cards;  // afterwards
    };
    const Row rows[] = {
        {"saved anew", [](const fs::path& f) { profile_with_cards("New Card").save(f); }, "New Card"},
        {"rewritten in place", [](const fs::path& f) { rewrite_in_place(f, false); }, "New Card"},
        {"rewritten, times put back", [](const fs::path& f) { rewrite_in_place(f, true); }, "New Card"},
        {"removed", [](const fs::path& f) { fs::remove(f); }, ""},
    };
    std::vector<std::unique_ptr<testing_support::TempDevice>> devices;
    for (std::size_t i = 0; i < std::size(rows); ++i)
        devices.push_back(std::make_unique<testing_support::TempDevice>(profile_with_cards("Old Card")));
    // A read is kept only once the file has been left alone for a while.
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        ce::set_device_root(devices[i]->root());
        EXPECT_EQ(card_names(), "Old Card") << rows[i].change;
        EXPECT_EQ(ce::device_profile().get("storage_cards"), "Old Card") << rows[i].change;
        rows[i].apply(ce::device_profile_path());
        EXPECT_EQ(ce::device_profile().get("storage_cards"), rows[i].cards) << rows[i].change;
        EXPECT_EQ(card_names(), rows[i].cards) << rows[i].change;
    }
    ce::set_device_root(devices.back()->root());
}

// However soon a change follows the last one, the next call sees it: no
// read is trusted for a while just because it is recent.
TEST(CurrentProfile, ChangesInQuickSuccessionAreEachSeen) {
    testing_support::TempDevice device(profile_with_cards("Old Card"));
    const auto file = ce::device_profile_path();
    for (int round = 0; round < 20; ++round) {
        ASSERT_EQ(card_names(), "Old Card") << round;
        rewrite_in_place(file, true);
        ASSERT_EQ(card_names(), "New Card") << round;
        ASSERT_TRUE(profile_with_cards("Old Card").save(file));
    }
}

}  // namespace
