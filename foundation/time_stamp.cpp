#include "foundation/time_stamp.h"

#include "platform/system/clock.h"

#include "foundation/text.h"

#include <atomic>
#include <ctime>

namespace {

constexpr std::int64_t units_per_second = 10000000;
constexpr std::int64_t units_per_day = units_per_second * 86400;
constexpr std::int64_t days_1601_to_1970 = 134774;

// Days since 1970-01-01 of a proleptic Gregorian date, and back.
std::int64_t days_from_civil(std::int64_t y, unsigned m, unsigned d) {
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void civil_from_days(std::int64_t z, int& year, int& month, int& day) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(static_cast<std::int64_t>(yoe) + era * 400 + (month <= 2));
}

int days_in_month(int year, int month) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

std::uint64_t stamp_of_unix(std::int64_t seconds, std::int64_t nanoseconds) {
    return static_cast<std::uint64_t>((seconds + days_1601_to_1970 * 86400) * units_per_second + nanoseconds / 100);
}

void append_two_digits(std::u16string& text, int value) {
    text.push_back(static_cast<char16_t>(u'0' + value / 10 % 10));
    text.push_back(static_cast<char16_t>(u'0' + value % 10));
}

const char16_t* const weekday_names[] = {u"Sunday",   u"Monday", u"Tuesday", u"Wednesday",
                                         u"Thursday", u"Friday", u"Saturday"};
const char16_t* const month_names[] = {u"January", u"February", u"March",     u"April",   u"May",      u"June",
                                       u"July",    u"August",   u"September", u"October", u"November", u"December"};

}  // namespace

TimeStamp::TimeStamp(const ce::FILETIME& file_time) : TimeStamp(file_time.dwLowDateTime, file_time.dwHighDateTime) {}

TimeStamp::TimeStamp(std::uint32_t low, std::uint32_t high) : value_(static_cast<std::uint64_t>(high) << 32 | low) {}

TimeStamp::TimeStamp(int year, int month, int day, int hour, int minute, int second, int milliseconds) {
    if (year < 1601 || year > 30827 || month < 1 || month > 12 || day < 1 || day > days_in_month(year, month) ||
        hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || milliseconds < 0 ||
        milliseconds > 999)
        return;
    std::int64_t days =
        days_from_civil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) + days_1601_to_1970;
    std::int64_t seconds = days * 86400 + hour * 3600 + minute * 60 + second;
    value_ = static_cast<std::uint64_t>(seconds * units_per_second + milliseconds * 10000LL);
}

TimeStamp TimeStamp::now() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    std::tm local{};
    localtime_r(&now.tv_sec, &local);
    TimeStamp stamp;
    stamp.value_ = stamp_of_unix(static_cast<std::int64_t>(now.tv_sec) + local.tm_gmtoff, now.tv_nsec);
    return stamp;
}

TimeStamp TimeStamp::local_from_utc(const ce::FILETIME& utc) {
    TimeStamp stamp(utc);
    std::int64_t unix_seconds = static_cast<std::int64_t>(stamp.value_ / units_per_second) - days_1601_to_1970 * 86400;
    std::time_t t = static_cast<std::time_t>(unix_seconds);
    std::tm local{};
    if (localtime_r(&t, &local)) {
        std::int64_t shifted = static_cast<std::int64_t>(stamp.value_) + local.tm_gmtoff * units_per_second;
        if (shifted >= 0) stamp.value_ = static_cast<std::uint64_t>(shifted);
    }
    return stamp;
}

int TimeStamp::compare(const TimeStamp& a, const TimeStamp& b) {
    // The sign of the 64-bit difference a - b.
    std::int64_t difference = static_cast<std::int64_t>(a.value_ - b.value_);
    return difference < 0 ? -1 : (difference > 0 ? 1 : 0);
}

TimeFields TimeStamp::fields() const {
    TimeFields f;
    std::int64_t days = static_cast<std::int64_t>(value_ / units_per_day);
    std::int64_t in_day = static_cast<std::int64_t>(value_ % units_per_day) / units_per_second;
    civil_from_days(days - days_1601_to_1970, f.year, f.month, f.day);
    f.hour = static_cast<int>(in_day / 3600);
    f.minute = static_cast<int>(in_day / 60 % 60);
    f.seconds = static_cast<double>(value_ % 600000000) / 10000000.0;
    f.day_of_week = static_cast<int>((days + 1) % 7);  // 1 January 1601 was a Monday
    return f;
}

std::u16string TimeStamp::time_text() const {
    TimeFields f = fields();
    std::u16string text;
    int hour12 = f.hour % 12 == 0 ? 12 : f.hour % 12;
    append_int(text, hour12);
    text += u":";
    append_two_digits(text, f.minute);
    text += u":";
    append_two_digits(text, static_cast<int>(f.seconds));
    text += f.hour < 12 ? u" AM" : u" PM";
    return text;
}

std::u16string TimeStamp::date_text(bool long_form) const {
    TimeFields f = fields();
    std::u16string text;
    if (long_form) {
        append_text(text, weekday_names[f.day_of_week]);
        text += u", ";
        append_text(text, month_names[f.month - 1]);
        text += u" ";
        append_two_digits(text, f.day);
        text += u", ";
        append_int(text, f.year);
    } else {
        append_int(text, f.month);
        text += u"/";
        append_int(text, f.day);
        text += u"/";
        append_int(text, f.year);
    }
    return text;
}

std::u16string time_stamp_text(const TimeStamp& stamp) {
    TimeFields f = stamp.fields();
    std::u16string text;
    append_int(text, f.year);
    text += u"_";
    append_two_digits(text, f.month);
    text += u"_";
    append_two_digits(text, f.day);
    text += u" ";
    append_two_digits(text, f.hour);
    text += u"_";
    append_two_digits(text, f.minute);
    text += u"_";
    append_two_digits(text, static_cast<int>(f.seconds));
    return text;
}

std::uint32_t current_tick() {
    return ce::GetTickCount();
}

void Stopwatch::start() {
    start_tick_ = current_tick();
}

double Stopwatch::restart() {
    start_tick_ = current_tick();
    return start_tick_;
}

double Stopwatch::elapsed() const {
    std::uint32_t difference = current_tick() - static_cast<std::uint32_t>(start_tick_);
    return difference * 0.001;
}

double Stopwatch::lap() {
    double seconds = elapsed();
    restart();
    return seconds;
}

namespace {

// Started while static data is initialised, before the main routine.
struct ProgramStopwatch {
    Stopwatch watch;
    ProgramStopwatch() { watch.start(); }
};
ProgramStopwatch program_stopwatch;

}  // namespace

double seconds_since_start() {
    return program_stopwatch.watch.elapsed();
}
