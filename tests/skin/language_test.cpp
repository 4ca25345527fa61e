// Language files of the program folder: the start language, the language
// menu, the switch and what it does to the open forms and the next start.
#include "skin/language.h"
#include "foundation/registry.h"
#include "skin/menu_item.h"
#include "tests/skin/form_fixture.h"
#include "tests/support/host_files.h"

#include <filesystem>
#include <fstream>
#include <optional>

namespace {

namespace fs = std::filesystem;
using form_testing::narrow;

const char16_t subkey[] = u"QUARN Voxtrel";
const char16_t key[] = u"HKEY_CURRENT_USER\\Software\\QUARN\\QUARN Voxtrel";
const std::string data_folder = std::string(VOXTREL_SOURCE_DIR) + "/tests/skin/data/languages/";

class Languages : public form_testing::FormTest {
protected:
    explicit Languages(const ce::DeviceProfile& profile = form_testing::headless_profile()) : FormTest(profile) {
        fs::create_directories(program_folder());
    }
    // The test program's folder on the device: "\Windows".
    fs::path program_folder() const { return device_.host("Windows"); }
    // A file of the test data, under its own name or another.
    void install(const std::string& name, const std::string& as = "") const {
        fs::copy_file(data_folder + name, program_folder() / (as.empty() ? name : as),
                      fs::copy_options::overwrite_existing);
    }
    // A one-line file "skin_ProgramName=TEXT" at a host path.
    static void write(const fs::path& path, const std::string& text) {
        fs::create_directories(path.parent_path());
        std::ofstream(path) << "skin_ProgramName=" << text << "\n";
    }
    std::string loaded() { return narrow(skin().translate(u"skin_ProgramName")); }
    std::optional<std::string> remembered() {
        std::u16string value;
        if (!read_registry_string(key, u"Language", value)) return std::nullopt;
        return narrow(value);
    }
};

struct StartCase {
    const char* name;
    std::vector<std::string> files;  // "NAME" of the program folder, or "sub/NAME"
    const char16_t* registry;        // null: no value
    int language_id;
    const char* expected;  // the loaded file's skin_ProgramName; "" none
};
void PrintTo(const StartCase& c, std::ostream* out) {
    *out << c.name;
}

ce::DeviceProfile profile_with_language(int id) {
    ce::DeviceProfile p = form_testing::headless_profile();
    p.set("language_id", std::to_string(id));
    return p;
}

class StartLanguage : public Languages, public ::testing::WithParamInterface<StartCase> {
protected:
    StartLanguage() : Languages(profile_with_language(GetParam().language_id)) {}
};

TEST_P(StartLanguage, TheFirstFileThatLoadsWins) {
    const StartCase& c = GetParam();
    for (const std::string& f : c.files) write(program_folder() / (f + ".lng"), f);
    write(device_.host("Temp/evil.lng"), "Temp/evil");
    if (c.registry) {
        ASSERT_TRUE(write_registry_string(key, u"Language", c.registry));
    }
    EXPECT_EQ(skin::load_start_language(skin(), subkey), c.expected[0] != 0);
    EXPECT_EQ(loaded(), c.expected[0] ? c.expected : "skin_ProgramName");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StartLanguage,
    ::testing::Values(
        StartCase{"TheRememberedOne", {"english", "german"}, u"german", 0x0409, "german"},
        StartCase{"TheUsersLanguageInCapitals", {"english", "german"}, nullptr, 0x0407, "german"},
        StartCase{"EnglishWhenTheUsersIsMissing", {"english", "zulu"}, nullptr, 0x0407, "english"},
        StartCase{"ARememberedFileThatIsGoneFallsBack", {"english"}, u"german", 0x0409, "english"},
        StartCase{"AValueWithAFolderIsIgnored", {"english", "sub/german"}, u"sub\\german", 0x0409, "english"},
        StartCase{"AValueWithASlashIsIgnored", {"english", "sub/german"}, u"sub/german", 0x0409, "english"},
        StartCase{"AValueLeadingUpIsIgnored", {"english"}, u"..\\Temp\\evil", 0x0409, "english"},
        StartCase{"AValueWithADriveIsIgnored", {"english"}, u"C:evil", 0x0409, "english"},
        // The platform lists without regard to case (alpha, Zulu); the
        // search goes by code units (Zulu first).
        StartCase{"TheSearchGoesByCodeUnits", {"alpha", "Zulu"}, nullptr, 0x0407, "Zulu"},
        StartCase{"SubfoldersAreNotSearched", {"sub/alpha"}, nullptr, 0x0407, ""},
        StartCase{"NoFileAtAll", {}, u"german", 0x0409, ""}),
    [](const auto& row) { return std::string(row.param.name); });

// "id/caption" per item, "*" when checked.
std::string describe(const skin::MenuItem& parent) {
    std::string out;
    for (const skin::MenuItem& menu : parent.children) {
        out += narrow(menu.id) + "/" + narrow(menu.caption) + "[";
        for (int32_t i = 0; i < menu.children.size(); ++i) {
            const skin::MenuItem& item = menu.children[i];
            out += (i ? " " : "") + narrow(item.id) + "/" + narrow(item.caption) + (item.checked ? "*" : "");
        }
        out += "]";
    }
    return out;
}

TEST_F(Languages, TheMenuListsTheFilesInCodeUnitOrderAndChecksTheCurrentOne) {
    const struct {
        const char* name;
        std::vector<std::string> files;
        const char16_t* load;  // null: the start language
        const char* expected;
    } cases[] = {
        {"one file only", {"english.lng"}, nullptr, ""},
        {"capitals first",
         {"english.lng", "German.lng"},
         u"%app_path%/english.lng",
         "Language/Language[Language#German/German Language#english/english*]"},
        {"the check ignores case",
         {"english.lng", "German.lng"},
         u"%app_path%/ENGLISH.lng",
         "Language/Language[Language#German/German Language#english/english*]"},
        {"a translated caption",
         {"english.lng", "German.lng"},
         u"%app_path%/german.lng",
         "Language/Sprache[Language#German/German* Language#english/english]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(program_folder());
        fs::create_directories(program_folder());
        for (const std::string& f : c.files) install(f);
        if (c.load) {
            ASSERT_TRUE(skin().load_language(c.load));
        }
        skin::MenuItem parent(u"#FakeId#", u"");
        parent.children.push_back(skin::MenuItem(u"Other", u"Other"));
        skin::add_language_menu(skin(), parent);
        parent.children = [&] {
            skin::VBCollection rest;
            for (const skin::MenuItem& item : parent.children)
                if (item.id != u"Other") rest.push_back(item);
            return rest;
        }();
        EXPECT_EQ(describe(parent), c.expected);
    }
}

TEST_F(Languages, ASwitchLoadsRemembersAndRetitlesTheOpenForms) {
    install("english.lng");
    install("German.lng");
    ASSERT_TRUE(skin::load_start_language(skin(), subkey));
    skin::Form focus(nullptr, skin(), u"FormFocus");
    skin::Form anchors(nullptr, skin(), u"FormAnchors");
    char16_t title[64];
    ce::GetWindowText(focus.window(), title, 64);
    EXPECT_EQ(narrow(title), "Focus order");

    const struct {
        const char* name;
        const char16_t* command;
        bool switched;
        const char* program_name;
        std::optional<std::string> remembered;
    } steps[] = {
        {"not a language command", u"Quit", false, "Form demo", std::nullopt},
        {"the prefix is exact", u"language#German", false, "Form demo", std::nullopt},
        {"a file that is not there", u"Language#french", false, "Form demo", std::nullopt},
        {"German", u"Language#German", true, "Formularvorschau", "German"},
        {"the same path again", u"Language#German", false, "Formularvorschau", "German"},
        {"back to english", u"Language#english", true, "Form demo", "english"},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.name);
        EXPECT_EQ(skin::switch_language(skin(), subkey, s.command), s.switched);
        EXPECT_EQ(loaded(), s.program_name);
        EXPECT_EQ(remembered(), s.remembered);
    }
    ASSERT_TRUE(skin::switch_language(skin(), subkey, u"Language#German"));
    ce::GetWindowText(focus.window(), title, 64);
    EXPECT_EQ(narrow(title), "Fokusfolge") << "the form's own caption";
    ce::GetWindowText(anchors.window(), title, 64);
    EXPECT_EQ(narrow(title), "Formularvorschau") << "no caption key: the program's name";

    // A language without either key leaves the titles as they were.
    std::ofstream(program_folder() / "bare.lng") << "Other=1\n";
    ASSERT_TRUE(skin::switch_language(skin(), subkey, u"Language#bare"));
    ce::GetWindowText(anchors.window(), title, 64);
    EXPECT_EQ(narrow(title), "Formularvorschau");

    // The next start begins with the remembered choice.
    ASSERT_TRUE(skin::switch_language(skin(), subkey, u"Language#German"));
    skin::Properties next(u"\\Temp\\forms.skin", skin::get_screen_size(), skin::Point{0, 0});
    ASSERT_TRUE(skin::load_start_language(next, subkey));
    EXPECT_EQ(narrow(next.translate(u"skin_ProgramName")), "Formularvorschau");
}

TEST_F(Languages, ReselectingAFileFoundByTheSearchReloadsItUnderItsName) {
    std::ofstream(program_folder() / "Zulu.lng") << "skin_ProgramName=Zulu\n";
    std::ofstream(program_folder() / "alpha.lng") << "skin_ProgramName=alpha\n";
    ASSERT_TRUE(skin::load_start_language(skin(), subkey));
    const std::u16string found = skin().language_file();
    EXPECT_EQ(found.find(u"%app_path%"), std::u16string::npos) << "a full path";
    EXPECT_TRUE(skin::switch_language(skin(), subkey, u"Language#Zulu"));
    EXPECT_EQ(narrow(skin().language_file()), "%app_path%/Zulu.lng");
    EXPECT_EQ(remembered(), "Zulu");
    EXPECT_FALSE(skin::switch_language(skin(), subkey, u"Language#Zulu"));
}

}  // namespace
