// What skinc says about label properties that a label would not see.
#include "tests/skin/skinc_runner.h"

#include <gtest/gtest.h>

namespace {

TEST(SkincLabels, WarnsOfLabelPropertiesTheLabelCannotUse) {
    const struct {
        const char* body;     // inside "control L : Auto.Frame {" (line 3 on)
        const char* warning;  // "" for none
    } cases[] = {
        {"string HAlignment = RIGHT\nstring VAlignment = BOTTOM\nint Wrap = 1\npoint BorderMin = 1 2", ""},
        {"string HAlignment = right",
         "test.skinsrc:4: warning: HAlignment \"right\" is none of LEFT, CENTER, RIGHT (case counts): the text "
         "stays centred"},
        {"string VAlignment = CENTER",
         "test.skinsrc:4: warning: VAlignment \"CENTER\" is none of TOP, VCENTER, BOTTOM (case counts): the text "
         "stays centred"},
        {"int HAlignment = 2",
         "test.skinsrc:4: warning: HAlignment of L is read as a string; written as another kind it is not seen"},
        {"string Wrap = 1",
         "test.skinsrc:4: warning: Wrap of L is read as an integer; written as another kind it is not seen"},
        {"int BorderMax = 3",
         "test.skinsrc:4: warning: BorderMax of L is read as a point; written as another kind it is not seen"},
        {"int Text = 3",
         "test.skinsrc:4: warning: Text of L is read as a string; written as another kind it is not seen"},
        {"color Disabled = 1 2 3", ""},
        {"string Disabled = grey",
         "test.skinsrc:4: warning: Disabled of L is read as a colour; written as another kind it is not seen"},
    };
    skin_testing::SkincRunner skinc;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        const auto result = skinc.compile(
            std::string("version \"Voxtrel_1.01\"\nform F {\ncontrol L : Auto.Frame {\n") + c.body + "\n}\n}\n");
        ASSERT_EQ(result.status, 0) << result.messages;
        EXPECT_EQ(result.messages, *c.warning ? skinc.dir().string() + "/" + c.warning + "\n" : "");
    }
    // Other kinds do not read what only a label reads; the label kind's
    // own block is read as a label.
    const auto other =
        skinc.compile("version \"Voxtrel_1.01\"\nform F {\ncontrol B : Auto.Button {\nstring Wrap = 1\n}\n}\n");
    EXPECT_EQ(other.messages, "");
    const auto kind = skinc.compile("version \"Voxtrel_1.01\"\nkind Auto.Frame {\nstring VAlignment = Top\n}\n");
    EXPECT_NE(kind.messages.find("test.skinsrc:3: warning: VAlignment \"Top\" is none of"), std::string::npos)
        << kind.messages;
}

}  // namespace
