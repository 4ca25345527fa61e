#include "platform/device/device_path.h"
#include "platform/device/module_path.h"
#include "platform/device/special_folders.h"
#include "platform/kernel/host_text.h"
#include "tests/support/run_tool.h"
#include "tests/support/temp_device.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

namespace fs = std::filesystem;

TEST(HostText, RoundTripsAndReplacesBrokenUnits) {
    const std::u16string text = u"Grüße \u20AC \U0001F3B5";
    EXPECT_EQ(ce::from_host_text(ce::to_host_text(text)), text);
    EXPECT_EQ(ce::to_host_text(u"a\xD800"
                               u"b"),
              "a\xEF\xBF\xBD"
              "b")
        << "lone surrogate";
    EXPECT_EQ(ce::from_host_text("a\xC3"), u"a\uFFFD") << "cut sequence";
    EXPECT_EQ(ce::from_host_text("\xC0\xAF"), u"\uFFFD\uFFFD") << "overlong form";
}

struct ResolveCase {
    const char16_t* device;
    const char* host;  // relative to the root; nullptr: refused
    bool exists;
    ce::DWORD error;  // last error when refused
};

class Resolve : public ::testing::TestWithParam<ResolveCase> {};

TEST_P(Resolve, MapsUnderTheRoot) {
    testing_support::TempDevice device;
    fs::create_directories(device.host("My Documents/My Voxtrel"));
    std::ofstream(device.host("My Documents/My Voxtrel/Note.MP3")) << "x";
    fs::create_directories(device.host("outside-target"));
    fs::create_symlink("/tmp", device.host("escape"));
    fs::create_directory_symlink("/etc", device.host("My Documents/etc-link"));
    fs::create_symlink(device.host("My Documents"), device.host("docs-link"));
    fs::create_symlink(device.host(".device"), device.host("state-link"));
    fs::create_directory_symlink(device.root(), device.host("root-link"));
    fs::create_directory_symlink(device.host(".device/run"), device.host("run-link"));
    fs::create_directory_symlink("..", device.host("My Documents/up"));

    const auto& c = GetParam();
    ce::SetLastError(0);
    auto host = ce::resolve_device_path(c.device);
    if (!c.host) {
        EXPECT_FALSE(host.has_value());
        EXPECT_EQ(ce::GetLastError(), c.error);
        return;
    }
    ASSERT_TRUE(host.has_value()) << "error " << ce::GetLastError();
    EXPECT_EQ(host->path, *c.host ? device.root() / c.host : device.root());
    EXPECT_EQ(host->exists, c.exists);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, Resolve,
    ::testing::Values(ResolveCase{u"\\", "", true, 0},
                      ResolveCase{u"\\My Documents\\My Voxtrel\\Note.MP3", "My Documents/My Voxtrel/Note.MP3", true, 0},
                      ResolveCase{u"/my documents/MY VOXTREL/note.mp3", "My Documents/My Voxtrel/Note.MP3", true, 0},
                      ResolveCase{u"\\My Documents\\\\.\\new.wav", "My Documents/new.wav", false, 0},
                      ResolveCase{u"\\MY DOCUMENTS\\missing\\a.wav", "My Documents/missing/a.wav", false, 0},
                      ResolveCase{u"\\My Documents\\..\\Temp", "Temp", false, 0},
                      ResolveCase{u"\\docs-link\\My Voxtrel", "docs-link/My Voxtrel", true, 0},
                      ResolveCase{u"\\..\\etc\\passwd", nullptr, false, ce::ERROR_ACCESS_DENIED},
                      ResolveCase{u"\\a\\..\\..\\x", nullptr, false, ce::ERROR_ACCESS_DENIED},
                      ResolveCase{u"\\escape\\passwd", nullptr, false, ce::ERROR_ACCESS_DENIED},
                      ResolveCase{u"\\escape", nullptr, false, ce::ERROR_ACCESS_DENIED},
                      ResolveCase{u"\\My Documents\\etc-link\\passwd", nullptr, false, ce::ERROR_ACCESS_DENIED},
                      ResolveCase{u"\\.device\\registry.db", nullptr, false, ce::ERROR_ACCESS_DENIED},
                      ResolveCase{u"\\.DEVICE", nullptr, false, ce::ERROR_ACCESS_DENIED},
                      ResolveCase{u"\\state-link\\profile.ini", nullptr, false, ce::ERROR_ACCESS_DENIED},
                      ResolveCase{u"\\Temp\\..\\STATE-LINK", nullptr, false, ce::ERROR_ACCESS_DENIED},
                      ResolveCase{u"\\root-link\\My Documents\\My Voxtrel\\Note.MP3",
                                  "root-link/My Documents/My Voxtrel/Note.MP3", true, 0},
                      ResolveCase{u"\\root-link\\.device\\registry.db", nullptr, false, ce::ERROR_ACCESS_DENIED},
                      ResolveCase{u"\\ROOT-LINK\\root-link\\.Device", nullptr, false, ce::ERROR_ACCESS_DENIED},
                      ResolveCase{u"\\My Documents\\up\\.device\\profile.ini", nullptr, false, ce::ERROR_ACCESS_DENIED},
                      ResolveCase{u"\\Temp\\..\\root-link\\x\\..\\.device", nullptr, false, ce::ERROR_ACCESS_DENIED},
                      ResolveCase{u"\\run-link\\lock", nullptr, false, ce::ERROR_ACCESS_DENIED},
                      ResolveCase{u"\\My Documents\\a?.mp3", nullptr, false, ce::ERROR_INVALID_NAME},
                      ResolveCase{u"\\My Documents\\a:b", nullptr, false, ce::ERROR_INVALID_NAME}));

TEST(DevicePath, OfHostPathUnderTheRootOnly) {
    testing_support::TempDevice device;
    EXPECT_EQ(ce::device_path_of_host(device.host("Program Files/Voxtrel/Voxtrel.exe")),
              u"\\Program Files\\Voxtrel\\Voxtrel.exe");
    EXPECT_EQ(ce::device_path_of_host(device.root()), u"\\");
    EXPECT_FALSE(ce::device_path_of_host("/usr/bin/true").has_value());
}

TEST(DevicePath, WildcardsIgnoreCase) {
    struct Row {
        const char16_t* pattern;
        const char16_t* name;
        bool match;
    } rows[] = {
        {u"*", u"anything", true},
        {u"*.*", u"no_dot", true},
        {u"*.mp3", u"A.MP3", true},
        {u"*.mp3", u"a.mp3.wav", false},
        {u"?.wav", u"ab.wav", false},
        {u"a*b*c", u"aXbYc", true},
        {u"english.lng", u"ENGLISH.lng", true},
        {u"*.lng", u"lng", false},
    };
    for (const auto& r : rows)
        EXPECT_EQ(ce::wildcard_match(r.pattern, r.name), r.match)
            << ce::to_host_text(r.pattern) << " " << ce::to_host_text(r.name);
    EXPECT_TRUE(ce::names_equal_ignoring_case(u"ÄÖÜ Straße", u"äöü STRAßE"));
}

TEST(ModulePath, OutsideTheDeviceIsInWindows) {
    testing_support::TempDevice device;
    EXPECT_EQ(ce::module_device_path(), u"\\Windows\\platform_tests");
    ce::WCHAR buffer[1024];
    EXPECT_EQ(ce::GetModuleFileNameW(nullptr, buffer, 1024), 23u);
    EXPECT_EQ(std::u16string(buffer), u"\\Windows\\platform_tests");
    EXPECT_EQ(ce::GetModuleFileNameW(nullptr, buffer, 10), 10u) << "a path that does not fit fills the buffer";
    ce::set_module_path_for_testing(u"\\Windows\\wceload.exe");
    EXPECT_EQ(ce::module_device_path(), u"\\Windows\\wceload.exe");
    ce::set_module_path_for_testing({});
}

TEST(ModulePath, InstalledProgramHasItsDevicePath) {
    testing_support::TempDevice device;
    fs::create_directories(device.host("Program Files/Voxtrel"));
    fs::copy_file("/proc/self/exe", device.host("Program Files/Voxtrel/Voxtrel.exe"));
    ::setenv("VOXTREL_PRINT_MODULE", "1", 1);
    testing_support::ToolOptions stdout_only;
    stdout_only.merge_stderr = false;
    const auto run = testing_support::run_tool(
        {device.host("Program Files/Voxtrel/Voxtrel.exe").string(), "--gtest_filter=ModulePath.PrintForParent"},
        stdout_only);
    ::unsetenv("VOXTREL_PRINT_MODULE");
    ASSERT_EQ(run.status, 0) << run.out;
    const std::string& all = run.out;
    EXPECT_NE(all.find("MODULE=\\Program Files\\Voxtrel\\Voxtrel.exe"), std::string::npos) << all;
}

TEST(ModulePath, PrintForParent) {
    // Run by the test above from inside a device; prints nothing otherwise.
    if (!std::getenv("VOXTREL_PRINT_MODULE")) return;
    std::printf("MODULE=%s\n", ce::to_host_text(ce::module_device_path()).c_str());
}

TEST(SpecialFolders, KnownAndUnknown) {
    testing_support::TempDevice device;
    EXPECT_EQ(ce::special_folder_path(ce::CSIDL_PERSONAL), u"\\My Documents");
    EXPECT_EQ(ce::special_folder_path(ce::CSIDL_PROGRAMS), u"\\Windows\\Start Menu\\Programs");
    EXPECT_EQ(ce::special_folder_path(0x10), u"");
    ce::WCHAR buffer[ce::MAX_PATH];
    EXPECT_FALSE(ce::SHGetSpecialFolderPath(nullptr, buffer, 0x10, FALSE));
    ASSERT_TRUE(ce::create_device_folders());
    for (const char* f : {"My Documents", "Windows/StartUp", "Windows/Start Menu/Programs", "Windows/Favorites",
                          "Program Files", "Application Data", "Temp"})
        EXPECT_TRUE(fs::is_directory(device.host(f))) << f;
}

}  // namespace
