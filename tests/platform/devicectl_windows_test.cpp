// `devicectl windows` lists what other programs of the device would find.
#include "platform/window/message_queue.h"
#include "platform/window/window.h"
#include "tests/support/temp_device.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

using namespace ce;

std::string run(const std::string& command) {
    std::string out;
    if (FILE* p = ::popen(command.c_str(), "r")) {
        char buf[512];
        while (std::fgets(buf, sizeof buf, p)) out += buf;
        ::pclose(p);
    }
    return out;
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
    const std::string out = run(std::string(VOXTREL_BIN_DIR) + "/devicectl windows");
    EXPECT_NE(out.find("\t" + std::to_string(GetCurrentProcessId()) + "\thidden\tListedClass\tListed Title\t"),
              std::string::npos)
        << out;
    EXPECT_EQ(out.find("Child"), std::string::npos) << "children are not top-level";
    DestroyWindow(shown);
    EXPECT_EQ(run(std::string(VOXTREL_BIN_DIR) + "/devicectl windows").find("ListedClass"), std::string::npos);
    EXPECT_NE(run(std::string(VOXTREL_BIN_DIR) + "/devicectl windows extra 2>&1").find("takes no arguments"),
              std::string::npos);
}

}  // namespace
