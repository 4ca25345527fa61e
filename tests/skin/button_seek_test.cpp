// The auto-repeat button on the GUI thread's timers, with the platform
// clock stepped by hand one millisecond at a time.
#include "platform/system/clock.h"
#include "skin/seek_button.h"
#include "tests/skin/buttons_fixture.h"

namespace {

using button_testing::ButtonTest;
using button_testing::events;
using button_testing::RecordingForm;
using Events = std::vector<std::string>;

class SeekButtons : public ButtonTest {
protected:
    SeekButtons() : form_(buttons(), u"FormButtons"), seek_(form_, u"Seek", skin::MODE_NORMAL) {
        form_.set_active(true);
        pump();
        events.clear();
    }
    ~SeekButtons() override { ce::set_clock(nullptr); }

    // Steps the clock to ms after the start, noting when each event came.
    void run_until(std::uint32_t ms) {
        while (now_ < ms) {
            clock_.advance(1);
            ++now_;
            const size_t before = events.size();
            pump();
            for (size_t i = before; i < events.size(); ++i) times_.push_back({now_, events[i]});
        }
    }
    void press() { form_.on_pointer_down({130, 200}, false); }
    void release(skin::Point at = {130, 200}) { form_.on_pointer_up(at, false); }

    struct Timed {
        std::uint32_t ms;
        std::string event;
        bool operator==(const Timed&) const = default;
    };
    std::vector<std::uint32_t> click_times() const {
        std::vector<std::uint32_t> out;
        for (const Timed& t : times_)
            if (t.event.rfind("click", 0) == 0) out.push_back(t.ms);
        return out;
    }

    ce::StepClock clock_{1000};
    bool installed_ = (ce::set_clock(&clock_), true);
    std::uint32_t now_ = 0;
    std::vector<Timed> times_;
    RecordingForm form_;
    skin::SeekButton seek_;
};

TEST_F(SeekButtons, RepeatsComeAtHalvingIntervalsDownToTheMinimum) {
    press();
    EXPECT_EQ(events, Events{}) << "no state event from a seek button";
    run_until(1200);
    // 0.5 s, then 0.25, 0.125, 0.0625 (63 ms on the millisecond clock),
    // then every 0.05 s.
    EXPECT_EQ(click_times(), (std::vector<std::uint32_t>{500, 750, 875, 938, 988, 1038, 1088, 1138, 1188}));
    for (const std::string& e : events) EXPECT_EQ(e, "click Seek 0,0");
    EXPECT_DOUBLE_EQ(seek_.current_interval(), 0.05);
    events.clear();
    release();
    // The end of the run, then the ordinary click of a release inside.
    EXPECT_EQ(events, (Events{"click Seek 0,0", "click Seek 130,200"}));
    events.clear();
    run_until(2000);
    EXPECT_EQ(events, Events{});
}

TEST_F(SeekButtons, ReleasesAndDisablingEndTheRun) {
    const struct {
        const char* name;
        std::uint32_t release_at;
        skin::Point release_point;
        std::uint32_t disable_at;  // 0: never
        Events at_release;
        size_t repeats;
    } cases[] = {
        {"a short press is one ordinary click", 300, {130, 200}, 0, {"click Seek 130,200"}, 0},
        {"a release outside after repeats gives only the run's end", 800, {0, 0}, 0, {"click Seek 0,0"}, 2},
        {"disabled while held: the next tick ends the repeats", 1000, {130, 200}, 600, {"click Seek 0,0"}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        seek_.set_enabled(true);
        times_.clear();
        events.clear();
        const std::uint32_t start = now_;
        press();
        if (c.disable_at) {
            run_until(start + c.disable_at);
            seek_.set_enabled(false);
        }
        run_until(start + c.release_at);
        EXPECT_EQ(click_times().size(), c.repeats);
        events.clear();
        release(c.release_point);
        EXPECT_EQ(events, c.at_release);
        EXPECT_FALSE(seek_.repeating());
        run_until(now_ + 1000);
    }
}

TEST_F(SeekButtons, APressWhileDisabledStartsNothing) {
    seek_.set_enabled(false);
    seek_.on_pointer_down({130, 200}, false);
    run_until(2000);
    EXPECT_EQ(events, Events{});
}

}  // namespace
