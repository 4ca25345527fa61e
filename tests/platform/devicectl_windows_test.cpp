// `devicectl windows` lists what other programs of the device would find.
#include "platform/window/message_queue.h"
#include "platform/window/window.h"
#include "tests/support/run_tool.h"
#include "tests/support/temp_device.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

using namespace ce;

// devicectl's output, stdout and stderr.
std::string run(std::vector<std::string> args) {
    args.insert(args.begin(), std::string(VOXTREL_BIN_DIR) + "/devicectl");
    return testing_support::run_tool(args).out;
}

TEST(DevicectlWindows, ListsClassTitleAndProcess) {
    testing_support::TempDevice device;
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = u"ListedClass";
    RegisterClass(&wc);
    HWND shown = CreateWindowEx(0, u"ListedClass", u"Listed Title", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    HWND child = CreateWindowEx(0, u"ListedClass", u"Child", WS_CHILD, 0, 0, 1, 1, shown, nullptr, nullptr, nullptr);
    ASSERT_NE(child, nullptr);
    const std::string out = run({"windows"});
    EXPECT_NE(out.find("\t" + std::to_string(GetCurrentProcessId()) + "\thidden\tListedClass\tListed Title\t"),
              std::string::npos)
        << out;
    EXPECT_EQ(out.find("Child"), std::string::npos) << "children are not top-level";
    DestroyWindow(shown);
    EXPECT_EQ(run({"windows"}).find("ListedClass"), std::string::npos);
    EXPECT_NE(run({"windows", "extra"}).find("takes no arguments"), std::string::npos);
}

}  // namespace
