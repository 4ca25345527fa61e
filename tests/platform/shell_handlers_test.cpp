// Documents, web addresses and mail: ShellExecuteEx and the device's own
// browser and mail programs hand them to the host's handlers, here a
// recording stub in place of xdg-open and xdg-email.
#include "platform/process/shell_execute.h"
#include "platform/system/last_error.h"
#include "tests/support/eventually.h"
#include "tests/support/host_files.h"
#include "tests/support/run_tool.h"
#include "tests/support/temp_device.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace ce;
namespace fs = std::filesystem;
using testing_support::read_file;

// The device's handlers write each call's arguments, one a line, after a
// line naming the handler.
class ShellHandlers : public ::testing::Test {
protected:
    ShellHandlers() {
        fs::create_directories(stubs());
        auto profile = ce::device_profile();
        for (const char* name : {"open-stub", "mail-stub"}) {
            std::ofstream(stubs() / name)
                << "#!/bin/sh\n{ echo '== " << name << "'; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } >> \""
                << (stubs() / "calls.txt").string() << "\"\n";
            ::chmod((stubs() / name).c_str(), 0700);
        }
        profile.set("open_handler", (stubs() / "open-stub").string());
        profile.set("mail_handler", (stubs() / "mail-stub").string());
        profile.save(ce::device_profile_path());
    }

    fs::path stubs() const { return device.host("host-stubs"); }
    std::string calls() const { return read_file(stubs() / "calls.txt"); }
    // Waits for the handler's call.
    std::string called(const std::string& expected) const {
        testing_support::eventually([&] { return calls().size() >= expected.size(); }, 10000);
        return calls();
    }
    std::string log() const { return read_file(device.host(".device/shell.log")); }

    static int devicectl_init() {
        return testing_support::run_tool({std::string(VOXTREL_BIN_DIR) + "/devicectl", "init"}).status;
    }

    BOOL execute(const char16_t* file, const char16_t* parameters = u"") {
        SHELLEXECUTEINFO info{};
        info.cbSize = sizeof info;
        info.lpVerb = u"open";
        info.lpFile = file;
        info.lpParameters = parameters;
        info.fMask = SEE_MASK_NOCLOSEPROCESS;
        const BOOL ok = ShellExecuteEx(&info);
        if (info.hProcess) {
            WaitForSingleObject(info.hProcess, 10000);
            CloseHandle(info.hProcess);
        }
        return ok;
    }

    testing_support::TempDevice device;
};

struct HandOverCase {
    const char* name;
    const char16_t* file;
    const char16_t* parameters;
    const char* calls;   // what the stubs recorded; "%root%" is the device's host folder
    const char* logged;  // part of shell.log
};

void PrintTo(const HandOverCase& c, std::ostream* os) {
    *os << c.name;
}

class ShellHandOver : public ShellHandlers, public ::testing::WithParamInterface<HandOverCase> {};

std::string with_root(std::string text, const fs::path& root) {
    for (auto at = text.find("%root%"); at != std::string::npos; at = text.find("%root%"))
        text.replace(at, 6, root.string());
    return text;
}

TEST_P(ShellHandOver, GoesToTheHostHandlerAsOneArgument) {
    ASSERT_EQ(devicectl_init(), 0);
    fs::create_directories(device.host("My Documents/My Voxtrel"));
    std::ofstream(device.host("My Documents/My Voxtrel/take#1 'a' $(b).wav")) << "RIFF";
    std::ofstream(device.host("My Documents/help.htm")) << "<html>";
    const auto& c = GetParam();
    ASSERT_TRUE(execute(c.file, c.parameters)) << GetLastError() << "\n" << log();
    const std::string expected = with_root(c.calls, device.root());
    EXPECT_EQ(called(expected), expected);
    EXPECT_NE(log().find(with_root(c.logged, device.root())), std::string::npos) << log();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ShellHandOver,
    ::testing::Values(
        HandOverCase{"web_address", u"http://example.org/a?b=1&c=$(id) 'x'", u"",
                     "== open-stub\nhttp://example.org/a?b=1&c=$(id) 'x'\n",
                     "ShellExecuteEx http://example.org/a?b=1&c=$(id) 'x' -> handed to"},
        HandOverCase{"mail_address", u"mailto:someone@example.org?subject=a b", u"",
                     "== mail-stub\nmailto:someone@example.org?subject=a b\n", "-> handed to"},
        HandOverCase{"document", u"\\My Documents\\HELP.HTM", u"", "== open-stub\n%root%/My Documents/help.htm\n",
                     "ShellExecuteEx \\My Documents\\HELP.HTM -> handed to"},
        HandOverCase{"browser", u"iexplore.exe", u"http://example.org/x y", "== open-stub\nhttp://example.org/x y\n",
                     "iexplore.exe http://example.org/x y -> handed to"},
        HandOverCase{"new_mail", u"\\Windows/Tmail.exe", u"-attach \"\\My Documents\\My Voxtrel\\take#1 'a' $(b).wav\"",
                     "== mail-stub\n--attach\n%root%/My Documents/My Voxtrel/take#1 'a' $(b).wav\n",
                     "Tmail.exe -attach \"\\My Documents\\My Voxtrel\\take#1 'a' $(b).wav\" -> handed to"},
        HandOverCase{"old_mail", u"\\Windows\\pmail.exe", u"-attach \"\\My Documents\\help.htm\"",
                     "== mail-stub\n--attach\n%root%/My Documents/help.htm\n", "pmail.exe -attach"}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(ShellHandlers, WithoutAHandlerOrADocumentNothingStarts) {
    struct Row {
        const char* name;
        const char* open_handler;
        const char16_t* file;
        DWORD error;
        const char* logged;
    } rows[] = {
        {"no_document", nullptr, u"\\My Documents\\none.htm", ERROR_FILE_NOT_FOUND, "none.htm -> not found"},
        {"handler_none", "none", u"http://example.org/", ERROR_NO_ASSOCIATION, "-> no host handler"},
        {"handler_missing", "/nonexistent/xdg-open", u"http://example.org/", ERROR_NO_ASSOCIATION,
         "-> no host handler"},
    };
    for (const auto& r : rows) {
        if (r.open_handler) {
            auto profile = ce::device_profile();
            profile.set("open_handler", r.open_handler);
            ASSERT_TRUE(profile.save(ce::device_profile_path()));
        }
        SetLastError(0);
        EXPECT_FALSE(execute(r.file)) << r.name;
        EXPECT_EQ(GetLastError(), r.error) << r.name;
        EXPECT_NE(log().find(r.logged), std::string::npos) << r.name << "\n" << log();
    }
    EXPECT_EQ(calls(), "");
}

}  // namespace
