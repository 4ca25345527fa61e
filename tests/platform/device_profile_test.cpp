#include "platform/device/device.h"
#include "tests/support/scoped_env.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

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

}  // namespace
