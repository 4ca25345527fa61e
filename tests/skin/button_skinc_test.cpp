// What skinc says of the skin's own buttons, pictures and panels written
// so that the program would not see a value or would not know a name.
#include "tests/skin/skinc_runner.h"

#include <gtest/gtest.h>

namespace {

TEST(SkincButtons, WarnsOfButtonPictureAndPanelPropertiesTheProgramCannotUse) {
    const struct {
        const char* control;  // the control block (line 3 on) inside "form F {"
        const char* warning;  // "" for none
    } cases[] = {
        {"control B : Auto.Button {\nstring Action = BUTTON_OK\nstring Bind = SOFT_LEFT\nstring HAlignment = LEFT\n}",
         ""},
        {"control B : Auto.Button {\nstring Action = button_ok\n}",
         "test.skinsrc:4: warning: Action \"button_ok\" is no action (NOTHING, CAPTION, BUTTON_OK, ...; case "
         "counts): the button keeps NOTHING"},
        {"control B : Auto.Button {\nstring Bind = Escape\n}",
         "test.skinsrc:4: warning: Bind \"Escape\" is no key name (Esc, Enter, SOFT_LEFT, ...; case counts): no key "
         "is bound"},
        {"control B : Auto.Button {\nstring VAlignment = CENTER\n}",
         "test.skinsrc:4: warning: VAlignment \"CENTER\" is none of TOP, VCENTER, BOTTOM (case counts): the text "
         "stays centred"},
        {"control B : Auto.Button {\nint BorderMin = 3\n}",
         "test.skinsrc:4: warning: BorderMin of B is read as a point; written as another kind it is not seen"},
        {"control P : Auto.Picture {\nstring PictureHAlignment = Right\n}",
         "test.skinsrc:4: warning: PictureHAlignment \"Right\" is none of LEFT, CENTER, RIGHT (case counts): the "
         "picture stays centred"},
        {"control P : Auto.Panel {\nstring FormTemplate = Missing\n}",
         "test.skinsrc:4: warning: FormTemplate \"Missing\" names no form of this skin: the program stops when it "
         "builds the panel"},
        {"control P : Auto.Panel {\nstring FormTemplate = F\n}", ""},
        // The program's own controls read what their code says.
        {"control B {\nstring Action = button_ok\n}", ""},
    };
    skin_testing::SkincRunner skinc;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.control);
        const auto result = skinc.compile(std::string("version \"Voxtrel_1.01\"\nform F {\n") + c.control + "\n}\n");
        ASSERT_EQ(result.status, 0) << result.messages;
        EXPECT_EQ(result.messages, *c.warning ? skinc.dir().string() + "/" + c.warning + "\n" : "");
    }
}

}  // namespace
