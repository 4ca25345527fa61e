#include "foundation/registry.h"
#include "tests/support/temp_device.h"

#include <gtest/gtest.h>

namespace {

using namespace ce;

const std::u16string quarn = u"HKEY_CURRENT_USER\\Software\\QUARN";

class RegistryAccess : public ::testing::Test {
protected:
    testing_support::TempDevice device;
    void TearDown() override { set_registry_reads_create_keys(false); }

    static bool key_exists(HKEY root, const char16_t* sub) {
        HKEY key = nullptr;
        if (RegOpenKeyEx(root, sub, 0, 0, &key) != ERROR_SUCCESS) return false;
        RegCloseKey(key);
        return true;
    }
    static void set_raw(const char16_t* name, DWORD type, const void* data, DWORD size) {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, u"Software\\QUARN", 0, nullptr, 0, 0, nullptr, &key, nullptr), 0);
        ASSERT_EQ(RegSetValueEx(key, name, 0, type, static_cast<const BYTE*>(data), size), 0);
        RegCloseKey(key);
    }
};

TEST(RegistryPaths, SplitByExactCaseRoot) {
    struct Row {
        const char16_t* path;
        HKEY root;
        const char16_t* sub;
    } rows[] = {
        {u"HKEY_CURRENT_USER\\Software\\QUARN", HKEY_CURRENT_USER, u"Software\\QUARN"},
        {u"HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Shell\\Keys", HKEY_LOCAL_MACHINE,
         u"SOFTWARE\\Microsoft\\Shell\\Keys"},
        {u"HKEY_USERS\\x", HKEY_USERS, u"x"},
        {u"HKEY_CLASSES_ROOT", HKEY_CLASSES_ROOT, u""},
        {u"HKEY_CURRENT_CONFIG\\x", nullptr, u""},
        {u"hkey_current_user\\Software", nullptr, u""},
    };
    for (const auto& r : rows) {
        HKEY root = reinterpret_cast<HKEY>(1);
        EXPECT_EQ(split_registry_path(r.path, &root), r.sub);
        EXPECT_EQ(root, r.root);
    }
}

TEST_F(RegistryAccess, StringsAndDwordsRoundTrip) {
    EXPECT_TRUE(write_registry_string(quarn + u"\\QUARN Voxtrel", u"Language", u"deutsch"));
    std::u16string text = u"unchanged";
    EXPECT_TRUE(read_registry_string(quarn + u"\\QUARN Voxtrel", u"Language", text));
    EXPECT_EQ(text, u"deutsch");
    EXPECT_TRUE(write_registry_dword(quarn, u"Log", 1));
    std::uint32_t v = 7;
    EXPECT_TRUE(read_registry_dword(quarn, u"Log", v));
    EXPECT_EQ(v, 1u);
}

TEST_F(RegistryAccess, EmptyStringIsTwoBytes) {
    ASSERT_TRUE(write_registry_string(quarn, u"Empty", u""));
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, u"Software\\QUARN", 0, 0, &key), 0);
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueEx(key, u"Empty", nullptr, nullptr, nullptr, &size), 0);
    EXPECT_EQ(size, 2u);
    RegCloseKey(key);
    std::u16string text = u"x";
    EXPECT_TRUE(read_registry_string(quarn, u"Empty", text));
    EXPECT_EQ(text, u"");
}

TEST_F(RegistryAccess, TypesAreChecked) {
    const char16_t sz[] = u"1";
    set_raw(u"AsText", REG_SZ, sz, sizeof sz);
    const BYTE one = 1;
    set_raw(u"OneByte", REG_BINARY, &one, 1);
    const std::uint64_t wide = 1;
    set_raw(u"EightBytes", REG_DWORD, &wide, 8);
    const char16_t cut[] = u"ab\0cd";
    set_raw(u"Cut", REG_SZ, cut, sizeof cut);

    std::uint32_t v = 42;
    EXPECT_FALSE(read_registry_dword(quarn, u"AsText", v)) << "a REG_SZ is no DWORD, whatever its text";
    EXPECT_FALSE(read_registry_dword(quarn, u"EightBytes", v)) << "nor a DWORD of another size";
    EXPECT_FALSE(read_registry_dword(quarn, u"Missing", v));
    EXPECT_EQ(v, 42u) << "out is left alone";

    std::u16string text = u"keep";
    EXPECT_FALSE(read_registry_string(quarn, u"EightBytes", text));
    EXPECT_EQ(text, u"keep");
    EXPECT_TRUE(read_registry_string(quarn, u"OneByte", text)) << "one byte of any type is an empty text";
    EXPECT_EQ(text, u"");
    EXPECT_TRUE(read_registry_string(quarn, u"Cut", text));
    EXPECT_EQ(text, u"ab") << "the text ends at its first zero";
}

TEST_F(RegistryAccess, ReadingNeverCreatesInTheMainProgram) {
    std::u16string text;
    EXPECT_FALSE(read_registry_string(u"HKEY_CURRENT_USER\\Software\\Nobody", u"x", text));
    EXPECT_FALSE(key_exists(HKEY_CURRENT_USER, u"Software\\Nobody"));
    set_registry_reads_create_keys(true);  // the launcher's and the setup library's way
    EXPECT_FALSE(read_registry_string(u"HKEY_CURRENT_USER\\Software\\Nobody", u"x", text));
    EXPECT_TRUE(key_exists(HKEY_CURRENT_USER, u"Software\\Nobody"));
}

TEST_F(RegistryAccess, UnknownRootFailsEverywhere) {
    const std::u16string bad = u"HKEY_CURRENT_CONFIG\\Software";
    std::u16string text;
    std::uint32_t v = 0;
    EXPECT_FALSE(write_registry_string(bad, u"a", u"b"));
    EXPECT_FALSE(write_registry_dword(bad, u"a", 1));
    EXPECT_FALSE(read_registry_string(bad, u"a", text));
    EXPECT_FALSE(read_registry_dword(bad, u"a", v));
    EXPECT_TRUE(list_registry_subkeys(bad).empty());
}

TEST_F(RegistryAccess, ListsSubkeys) {
    EXPECT_TRUE(list_registry_subkeys(quarn).empty());
    write_registry_dword(quarn, u"Log", 0);
    EXPECT_TRUE(list_registry_subkeys(quarn).empty()) << "a key without sub-keys";
    write_registry_dword(quarn + u"\\B", u"x", 0);
    write_registry_dword(quarn + u"\\a", u"x", 0);
    EXPECT_EQ(list_registry_subkeys(quarn), (std::vector<std::u16string>{u"a", u"B"}));
    flush_registry();
}

}  // namespace
