// One recording as the list shows it, the rules that decide which files are
// recordings and in which order they are listed, and the name a new
// recording gets.
#pragma once

#include "foundation/time_stamp.h"

#include <cstdint>
#include <string>

// Where a recording lives, as its row's icon shows it.
enum RecordingKind : int32_t {
    kind_main_memory = 1,
    kind_storage_card = 2,
    kind_incoming_call = 3,
    kind_outgoing_call = 4,
};

struct FileRecord {
    FileRecord() = default;
    // The record of the file at path as it is now; a missing file gives size
    // 0 and date 0.
    explicit FileRecord(const std::u16string& path);

    std::u16string full_path;
    std::u16string file_name;
    std::u16string size;     // size text
    std::uint64_t date = 0;  // local file time
    int32_t kind = kind_storage_card;

    // The same recording: equal full paths.
    bool same_file(const FileRecord& other) const { return full_path == other.full_path; }
};

// The empty record the list shows for a row that has none.
const FileRecord& empty_file_record();

// The kind of a path by its parent folder's last eight characters and
// whether it lies in main memory.
int32_t recording_kind(const std::u16string& path);

// A listed recording: the path has at least 5 characters and ends, in any
// case, in ".mp3", ".wav", ".ogg" or ".mpc".
bool is_audio_file(const std::u16string& path);

// Newest first.
bool compare_file_dates(const FileRecord& a, const FileRecord& b);

// Locale date, a blank and the locale time with seconds.
std::u16string format_file_time(std::uint64_t file_time);

// folder, "\", the sanitised prefix and a blank when there is one, the time
// stamp "YYYY_MM_DD HH_MM_SS", "." and the extension; expanded.
std::u16string make_record_path(const std::u16string& folder, const std::u16string& prefix,
                                const std::u16string& extension, const TimeStamp& when);

// The path with " (n)" before its extension, for the n-th recording that
// would otherwise take the same name (n >= 2).
std::u16string numbered_record_path(const std::u16string& path, int n);

// One row of the recording qualities; every new recording is mono, 16 bits.
struct RecordingFormat {
    const char16_t* extension;
    const char16_t* codec;
    int32_t sample_rate;
    int32_t bit_rate;
};
inline constexpr RecordingFormat recording_formats[] = {
    {u"mp3", u"mp3", 22050, 32000}, {u"mp3", u"mp3", 44100, 64000}, {u"mp3", u"mp3", 44100, 96000},
    {u"wav", u"PCM", 8000, 0},      {u"wav", u"PCM", 22050, 0},     {u"wav", u"PCM", 44100, 0},
};
inline constexpr unsigned recording_format_count = sizeof(recording_formats) / sizeof(recording_formats[0]);
