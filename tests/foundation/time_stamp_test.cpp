#include "foundation/time_stamp.h"
#include "platform/system/clock.h"

#include "platform/kernel/host_text.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

namespace {

struct NameCase {
    int year, month, day, hour, minute, second, ms;
    const char16_t* name;
};

void PrintTo(const NameCase& c, std::ostream* os) {
    *os << ce::to_host_text(c.name);
}

class RecordingName : public testing::TestWithParam<NameCase> {};

TEST_P(RecordingName, PadsEveryFieldButTheYearAndTruncatesSeconds) {
    const NameCase& c = GetParam();
    EXPECT_EQ(time_stamp_text(TimeStamp(c.year, c.month, c.day, c.hour, c.minute, c.second, c.ms)), c.name);
}

INSTANTIATE_TEST_SUITE_P(Cases, RecordingName,
                         testing::Values(NameCase{2009, 10, 15, 13, 5, 7, 900, u"2009_10_15 13_05_07"},
                                         NameCase{2010, 2, 1, 9, 8, 7, 0, u"2010_02_01 09_08_07"},
                                         NameCase{1999, 12, 31, 23, 59, 59, 990, u"1999_12_31 23_59_59"},
                                         NameCase{2024, 2, 29, 0, 0, 0, 0, u"2024_02_29 00_00_00"},
                                         NameCase{1601, 1, 1, 0, 0, 0, 0, u"1601_01_01 00_00_00"}));

TEST(TimeStamp, FieldsRoundTripWithSecondsFraction) {
    TimeStamp stamp(2009, 10, 15, 13, 5, 7, 900);
    TimeFields f = stamp.fields();
    EXPECT_EQ(f.year, 2009);
    EXPECT_EQ(f.month, 10);
    EXPECT_EQ(f.day, 15);
    EXPECT_EQ(f.hour, 13);
    EXPECT_EQ(f.minute, 5);
    EXPECT_DOUBLE_EQ(f.seconds, 7.9);
    EXPECT_EQ(f.day_of_week, 4);  // a Thursday
    // (date -u -d "2009-10-15 13:05:07" +%s + 11644473600) x 10^7 + 0.9 s
    EXPECT_EQ(stamp.value(), 129000855079000000ULL);
}

TEST(TimeStamp, InvalidFieldsGiveZero) {
    const int rows[][6] = {{2009, 13, 1, 0, 0, 0},  {2009, 2, 29, 0, 0, 0}, {2009, 1, 1, 24, 0, 0},
                           {1600, 12, 31, 0, 0, 0}, {2009, 1, 1, 0, 60, 0}, {2009, 0, 1, 0, 0, 0}};
    for (const auto& r : rows) EXPECT_EQ(TimeStamp(r[0], r[1], r[2], r[3], r[4], r[5]).value(), 0u) << r[1];
}

TEST(TimeStamp, CompareUsesTheWhole64Bits) {
    EXPECT_EQ(TimeStamp::compare(TimeStamp(5, 2), TimeStamp(0xFFFFFFFFu, 1)), 1) << "high word decides";
    EXPECT_EQ(TimeStamp::compare(TimeStamp(0xFFFFFFFFu, 1), TimeStamp(5, 2)), -1);
    EXPECT_EQ(TimeStamp::compare(TimeStamp(7, 3), TimeStamp(7, 3)), 0);
    ce::FILETIME ft{7, 3};
    EXPECT_TRUE(TimeStamp(ft) == TimeStamp(7, 3));
    EXPECT_EQ(TimeStamp(7, 3).file_time().dwHighDateTime, 3u);
}

TEST(TimeStamp, LocaleTexts) {
    const struct {
        TimeStamp stamp;
        const char16_t* time;
        const char16_t* short_date;
        const char16_t* long_date;
    } rows[] = {
        {TimeStamp(2009, 10, 15, 13, 5, 7), u"1:05:07 PM", u"10/15/2009", u"Thursday, October 15, 2009"},
        {TimeStamp(2010, 2, 1, 0, 8, 7), u"12:08:07 AM", u"2/1/2010", u"Monday, February 01, 2010"},
        {TimeStamp(2010, 7, 4, 12, 0, 59, 999), u"12:00:59 PM", u"7/4/2010", u"Sunday, July 04, 2010"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(row.stamp.time_text(), row.time);
        EXPECT_EQ(row.stamp.date_text(false), row.short_date);
        EXPECT_EQ(row.stamp.date_text(true), row.long_date);
    }
}

// Sets TZ for one test and puts the old value back.
class ZoneScope {
public:
    explicit ZoneScope(const char* zone) {
        if (const char* old = std::getenv("TZ")) old_ = old, had_ = true;
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    ~ZoneScope() {
        if (had_)
            ::setenv("TZ", old_.c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }

private:
    std::string old_;
    bool had_ = false;
};

TEST(TimeStamp, HostFileTimesBecomeLocalTime) {
    ZoneScope zone("Europe/Berlin");
    TimeStamp winter = TimeStamp::local_from_utc(TimeStamp(2010, 1, 10, 12, 0, 0).file_time());
    TimeStamp summer = TimeStamp::local_from_utc(TimeStamp(2010, 7, 10, 12, 0, 0).file_time());
    EXPECT_EQ(time_stamp_text(winter), u"2010_01_10 13_00_00");
    EXPECT_EQ(time_stamp_text(summer), u"2010_07_10 14_00_00");
}

TEST(TimeStamp, NowIsTheLocalClock) {
    ZoneScope zone("Asia/Kolkata");  // +5:30, no daylight saving
    // The clock that now() reads: time() may read a coarser one that lags it
    // by a few milliseconds, and so lies a second behind at a second's turn.
    auto seconds = [] {
        timespec t{};
        clock_gettime(CLOCK_REALTIME, &t);
        return t.tv_sec;
    };
    std::time_t before = seconds();
    TimeStamp now = TimeStamp::now();
    std::time_t after = seconds();
    auto local_stamp = [](std::time_t t) {
        std::tm tm{};
        localtime_r(&t, &tm);
        return TimeStamp(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
    };
    EXPECT_LE(TimeStamp::compare(local_stamp(before), now), 0);
    EXPECT_LE(TimeStamp::compare(now, TimeStamp::from_value(local_stamp(after).value() + 10000000)), 0);
}

class StopwatchTest : public testing::Test {
protected:
    void SetUp() override { ce::set_clock(&clock_); }
    void TearDown() override { ce::set_clock(nullptr); }
    void set_tick(std::uint32_t ms) { clock_.set(ms); }
    ce::StepClock clock_;
};

TEST_F(StopwatchTest, ElapsedAndLapInSeconds) {
    const std::uint32_t starts[] = {1000, 0x80000000u + 5, 0xFFFFFF00u};  // plain, past 2^31, across the wrap
    for (std::uint32_t start : starts) {
        set_tick(start);
        Stopwatch watch;
        watch.start();
        EXPECT_EQ(watch.elapsed(), 0.0);
        set_tick(start + 1500);
        EXPECT_DOUBLE_EQ(watch.elapsed(), 1.5) << start;
        EXPECT_DOUBLE_EQ(watch.lap(), 1.5);
        set_tick(ce::GetTickCount() + 250);
        EXPECT_DOUBLE_EQ(watch.elapsed(), 0.25);
        set_tick(77);
        EXPECT_EQ(watch.restart(), 77.0);
    }
}

TEST(ProgramStopwatch, RunsFromBeforeMain) {
    double first = seconds_since_start();
    EXPECT_GE(first, 0.0);
    EXPECT_LT(first, 3600.0);
    EXPECT_GE(seconds_since_start(), first);
}

}  // namespace
