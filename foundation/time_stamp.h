// File dates as 64-bit local time stamps, their texts, and a stopwatch on the
// system's millisecond tick.
#pragma once

#include "platform/kernel/types.h"

#include <cstdint>
#include <string>

struct TimeFields {
    int year = 1601;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    double seconds = 0;   // within the minute, fraction included
    int day_of_week = 1;  // 0 Sunday .. 6 Saturday
};

// 100-nanosecond units since 1 January 1601, as the system's file time, in
// local time when made by this program.
class TimeStamp {
public:
    TimeStamp() = default;
    explicit TimeStamp(const ce::FILETIME& file_time);
    TimeStamp(std::uint32_t low, std::uint32_t high);
    // From calendar fields, as the system-time conversion does; fields out of
    // range (month 13, 30 February, hour 24, a year before 1601) give stamp 0.
    TimeStamp(int year, int month, int day, int hour, int minute, int second, int milliseconds = 0);

    static TimeStamp from_value(std::uint64_t units) {
        return TimeStamp(static_cast<std::uint32_t>(units), static_cast<std::uint32_t>(units >> 32));
    }
    static TimeStamp now();  // the current local time
    // A host file time (UTC) in local time, with the zone's offset at that time.
    static TimeStamp local_from_utc(const ce::FILETIME& utc);

    // -1, 0 or 1 by the sign of a - b.
    static int compare(const TimeStamp& a, const TimeStamp& b);
    bool operator==(const TimeStamp& other) const { return value_ == other.value_; }
    bool operator<(const TimeStamp& other) const { return compare(*this, other) < 0; }

    TimeFields fields() const;
    // Locale texts: the device's locale is English (United States), so
    // "1:05:07 PM", "10/15/2009" and "Thursday, October 15, 2009".
    std::u16string time_text() const;
    std::u16string date_text(bool long_form) const;

    std::uint64_t value() const { return value_; }
    std::uint32_t low() const { return static_cast<std::uint32_t>(value_); }
    std::uint32_t high() const { return static_cast<std::uint32_t>(value_ >> 32); }
    ce::FILETIME file_time() const { return {low(), high()}; }

private:
    std::uint64_t value_ = 0;
};

// "2009_10_15 13_05_07": the fixed part of every new recording's name.
std::u16string time_stamp_text(const TimeStamp& stamp);

// Seconds between readings of the millisecond tick (unsigned 32 bits).
class Stopwatch {
public:
    void start();
    double restart();  // stores the current tick and returns it
    // Seconds since the stored tick; the difference is taken in 32 bits, so
    // it stays right across the tick's wrap after 49.7 days.
    double elapsed() const;
    double lap();  // elapsed, then restart

private:
    double start_tick_ = 0;
};

// Seconds since the program's static data was initialised.
double seconds_since_start();

// The millisecond tick the stopwatches read: the platform clock, which tests
// replace with one they step by hand (ce::set_clock).
std::uint32_t current_tick();
