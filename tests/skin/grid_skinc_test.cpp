// What skinc says of scroll bar, scroll view and grid properties written so
// that those controls would not see them.
#include "tests/skin/skinc_runner.h"

#include <gtest/gtest.h>

namespace {

TEST(Skinc, WarnsOfScrollAndGridPropertiesTheControlsCannotUse) {
    const struct {
        const char* body;     // after "kind Part {" on lines 2 and 3, from line 4 on
        const char* warning;  // "" for none
    } cases[] = {
        {"kind Bar {\nstring KindMin = Part\nstring KindTrack = Part\nint Vertical = 1\n}", ""},
        {"kind Bar {\nstring KindMax = Prat\n}",
         "test.skinsrc:5: warning: KindMax \"Prat\" names no kind: the program stops when it makes that part"},
        {"form F {\ncontrol List {\nstring KindScroll = Bar\n}\n}",
         "test.skinsrc:6: warning: KindScroll \"Bar\" names no kind: the program stops when it makes that part"},
        {"form F {\ncontrol List {\nstring ItemHeight = 40\n}\n}",
         "test.skinsrc:6: warning: ItemHeight of List is read as an integer; written as another kind it is not seen"},
        {"form F {\ncontrol List {\nint ScrollBorderMin = 2\n}\n}",
         "test.skinsrc:6: warning: ScrollBorderMin of List is read as a point; written as another kind it is not "
         "seen"},
        {"kind Bar {\nstring KindTrack = Part\nint Page = 4\n}",
         "test.skinsrc:6: warning: Page of a scroll bar is the program's to set: it shows an \"Unsupported\" box "
         "for it and ignores it"},
        // Without a thumb it is no scroll bar: a Max of its own is no concern here.
        {"kind Spin {\nint Max = 4\n}", ""},
    };
    skin_testing::SkincRunner skinc;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        const auto result = skinc.compile(std::string("version \"Voxtrel_1.01\"\nkind Part {\n}\n") + c.body + "\n");
        ASSERT_EQ(result.status, 0) << result.messages;
        EXPECT_EQ(result.messages, *c.warning ? skinc.dir().string() + "/" + c.warning + "\n" : "");
    }
}

}  // namespace
