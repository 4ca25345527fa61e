// The single-instance check between real processes of one device: a second
// start hands its command line to the first instance's main window and ends.
#include "tests/e2e/support.h"
#include "tests/support/temp_device.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using e2e::bin;

class SingleInstance : public ::testing::Test {
protected:
    std::string out() const { return (device_.root() / "instances.txt").string(); }
    std::vector<std::string> lines() const { return e2e::lines_of(out()); }
    int count(const std::string& prefix) const {
        const auto l = lines();
        return int(std::count_if(l.begin(), l.end(), [&](const std::string& s) { return s.rfind(prefix, 0) == 0; }));
    }
    pid_t start(const std::vector<std::string>& args) {
        std::vector<std::string> argv{bin("e2e-instance"), "Vox", out()};
        argv.insert(argv.end(), args.begin(), args.end());
        return e2e::spawn(argv);
    }
    int run(const std::vector<std::string>& args) { return e2e::wait_for(start(args)); }
    // The first instance, up and serving.
    pid_t first(const std::vector<std::string>& args = {"first"}) {
        const pid_t pid = start(args);
        EXPECT_TRUE(e2e::eventually([&] { return count("instance") == 1; }));
        return pid;
    }
    void quit(pid_t first_pid) {
        EXPECT_EQ(run({"quit"}), 0);
        EXPECT_EQ(e2e::wait_for(first_pid), 0);
    }
    testing_support::TempDevice device_;
};

TEST_F(SingleInstance, ASecondStartHandsItsCommandLineToTheMainWindowOnly) {
    const pid_t a = first();
    EXPECT_EQ(run({}), 0);
    EXPECT_EQ(run({"record"}), 0);
    quit(a);
    // Sent with dwData 0, two bytes a character and no terminator; the owned
    // window of the same class and the longer class name got nothing.
    EXPECT_EQ(lines(), (std::vector<std::string>{"instance first", "copydata 0 36 %CommandLineEmpty%", "returned ",
                                                 "copydata 0 12 record", "returned record", "copydata 0 8 quit",
                                                 "returned quit"}));
}

TEST_F(SingleInstance, ASecondStartWaitsForABusyFirstInstance) {
    const pid_t a = first({"first", "--busy", "500"});
    EXPECT_EQ(run({"call"}), 0);
    quit(a);
    const auto l = lines();
    const auto handled = std::find(l.begin(), l.end(), "copydata 0 8 call");
    const auto returned = std::find(l.begin(), l.end(), "returned call");
    ASSERT_NE(handled, l.end());
    ASSERT_NE(returned, l.end());
    EXPECT_LT(handled, returned);  // the sender went on only after the receiver had handled it
}

TEST_F(SingleInstance, TwentyStartsAtOnceGiveExactlyOneInstance) {
    std::vector<pid_t> pids;
    for (int i = 0; i < 20; ++i) pids.push_back(start({"s" + std::to_string(i)}));
    ASSERT_TRUE(e2e::eventually([&] { return count("returned") == 19; }, 30000)) << count("returned");
    EXPECT_EQ(count("instance"), 1);
    EXPECT_EQ(count("copydata"), 19);
    EXPECT_EQ(run({"quit"}), 0);
    for (pid_t p : pids) EXPECT_EQ(e2e::wait_for(p), 0);
}

TEST_F(SingleInstance, AMessageBoxOfTheProgramIsOnlyBroughtToTheFront) {
    const pid_t box = e2e::spawn({bin("e2e-instance"), "--dialog", "Vox", out()});
    ASSERT_TRUE(e2e::eventually([&] { return count("dialog up") == 1; }));
    EXPECT_EQ(run({"record"}), 0);
    EXPECT_EQ(e2e::wait_for(box), 0);
    EXPECT_EQ(lines(), (std::vector<std::string>{"dialog up", "returned record", "dialog in front"}));
}

}  // namespace
