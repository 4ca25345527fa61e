// The incremental scanner: one entry per timer step, breadth first, on a
// stepped clock.
#include "foundation/directory_scanner.h"
#include "foundation/application.h"
#include "platform/system/clock.h"
#include "tests/support/temp_device.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

class Collect : public DirectoryScannerListener {
public:
    void on_file(DirectoryScanner& scanner, const std::u16string& path) override {
        events.push_back(std::string(path.begin(), path.end()));
        if (on_first_file) {
            auto f = std::move(on_first_file);
            on_first_file = nullptr;
            f(scanner);
        }
    }
    void on_finished(DirectoryScanner&) override {
        events.push_back("finished");
        ++finished;
    }
    std::vector<std::string> events;
    int finished = 0;
    std::function<void(DirectoryScanner&)> on_first_file;
};

class Scanner : public ::testing::Test {
protected:
    void SetUp() override {
        ce::set_clock(&clock_);
        for (const char* f : {"Rec/a.wav", "Rec/b.wav", "Rec/c.wav", "Rec/Sub/d.wav", "Rec/Sub/e.wav", "Other/x.wav"}) {
            std::filesystem::create_directories(device_.host(f).parent_path());
            std::ofstream(device_.host(f)) << "x";
        }
    }
    void TearDown() override {
        app_.reset();
        ce::set_clock(nullptr);
    }
    // Steps the clock a millisecond at a time until the scan reports its end.
    int run_to_end(Collect& c) {
        int steps = 0;
        while (c.finished == 0 && steps < 1000) {
            clock_.advance(1);
            ce::MSG m;
            while (ce::PeekMessage(&m, nullptr, 0, 0, ce::PM_REMOVE)) ce::DispatchMessage(&m);
            ++steps;
        }
        return steps;
    }

    testing_support::TempDevice device_;
    ce::StepClock clock_{1000};
    std::unique_ptr<Application> app_ = std::make_unique<Application>(nullptr, u"ScannerTest");
};

TEST_F(Scanner, ReportsFilesBreadthFirstThenFinishes) {
    struct Case {
        bool recursive;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {true, {"\\Rec\\a.wav", "\\Rec\\b.wav", "\\Rec\\c.wav", "\\Rec\\Sub\\d.wav", "\\Rec\\Sub\\e.wav", "finished"}},
        {false, {"\\Rec\\a.wav", "\\Rec\\b.wav", "\\Rec\\c.wav", "finished"}},
    };
    for (const auto& c : cases) {
        Collect listener;
        DirectoryScanner scanner(listener);
        scanner.start(u"\\Rec", c.recursive);
        EXPECT_TRUE(listener.events.empty());  // nothing before the first step
        run_to_end(listener);
        EXPECT_EQ(listener.events, c.expected) << "recursive " << c.recursive;
    }
}

TEST_F(Scanner, NeverQueuesAFolderLink) {
    std::filesystem::create_directory_symlink(".", device_.host("Rec/Sub/loop"));
    std::filesystem::create_directory_symlink("../Other", device_.host("Rec/other"));
    Collect listener;
    DirectoryScanner scanner(listener);
    scanner.start(u"\\Rec", true);
    run_to_end(listener);
    EXPECT_EQ(listener.events, (std::vector<std::string>{"\\Rec\\a.wav", "\\Rec\\b.wav", "\\Rec\\c.wav",
                                                         "\\Rec\\Sub\\d.wav", "\\Rec\\Sub\\e.wav", "finished"}));
}

TEST_F(Scanner, EachEntryCostsOneStep) {
    Collect listener;
    DirectoryScanner scanner(listener);
    scanner.start(u"\\Rec", false);
    // a, b, c, Sub: four entries, then one step that finds the queue empty.
    EXPECT_EQ(run_to_end(listener), 5);
}

TEST_F(Scanner, AMissingFolderOnlyFinishes) {
    Collect listener;
    DirectoryScanner scanner(listener);
    scanner.start(u"\\Missing", true);
    run_to_end(listener);
    EXPECT_EQ(listener.events, std::vector<std::string>{"finished"});
}

TEST_F(Scanner, StartingAnotherFolderSkipsTheRestOfTheCurrentOne) {
    Collect listener;
    listener.on_first_file = [](DirectoryScanner& s) { s.start(u"\\Other", false); };
    DirectoryScanner scanner(listener);
    scanner.start(u"\\Rec", false);
    run_to_end(listener);
    EXPECT_EQ(listener.events, (std::vector<std::string>{"\\Rec\\a.wav", "\\Other\\x.wav", "finished"}));
}

TEST_F(Scanner, DestroyedMidScanLeavesNoTimerBehind) {
    Collect listener;
    {
        DirectoryScanner scanner(listener);
        scanner.start(u"\\Rec", true);
        clock_.advance(1);
        ce::MSG m;
        while (ce::PeekMessage(&m, nullptr, 0, 0, ce::PM_REMOVE)) ce::DispatchMessage(&m);
    }
    EXPECT_EQ(active_scheduler().active_count(), 0);
    EXPECT_EQ(listener.events.size(), 1u);
}

}  // namespace
