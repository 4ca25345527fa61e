#include "app/settings_file.h"

#include "foundation/file_stream.h"
#include "foundation/path.h"
#include "foundation/text.h"
#include "platform/device/device_path.h"

#include <charconv>
#include <cstdio>

SettingsFile::SettingsFile(const std::u16string& path) : path_(path) {}

SettingsFile::~SettingsFile() {
    if (!writer_) return;
    writer_->write(pending_.data(), pending_.data() + pending_.size());
    writer_->flush();
    const bool open = writer_->is_open();
    writer_.reset();
    map_.reset();
    const std::u16string temporary = temporary_path(path_);
    // A full card cuts the text short: only a whole file may replace the old.
    const bool complete = open && FileInfo(temporary).size() == 2 + 2 * pending_.size();
    const auto from = ce::host_path_of(temporary);
    const auto to = ce::host_path_of(path_);
    // rename replaces the old file at once; a save that did not reach the
    // temporary file whole is dropped and the old file kept.
    if (!complete || !from || !to || std::rename(from->c_str(), to->c_str()) != 0) {
        get_log() << u"settings not saved: " << path_ << u"\n";
        remove_file(temporary);
    }
}

std::u16string SettingsFile::read_string(const std::u16string& key, const std::u16string& fallback) {
    if (!map_) {
        map_ = std::make_unique<TextMap>();
        map_->parse_file(path_);
    }
    std::u16string value;
    if (!map_->lookup(key, value) || value.empty()) return fallback;
    return value;
}

bool SettingsFile::read_bool(const std::u16string& key, bool fallback) {
    const std::u16string text = read_string(key, u"");
    for (const BooleanName& row : boolean_names)
        if (text == row.name) return row.value;
    return fallback;
}

unsigned SettingsFile::read_unsigned(const std::u16string& key, unsigned fallback) {
    const std::u16string text = read_string(key, u"");
    int value = 0;
    if (text.empty() || !parse_int(text, value)) return fallback;
    return static_cast<unsigned>(value);
}

double SettingsFile::read_double(const std::u16string& key, double fallback) {
    const std::u16string text = read_string(key, u"");
    if (text.empty()) return fallback;
    // from_chars reads the C locale's form only, whatever the process's
    // locale says.
    const std::string narrow = wide_to_narrow(text);
    double value = 0;
    const char* first = narrow.data();
    const char* last = first + narrow.size();
    while (first < last && (*first == ' ' || *first == '\t')) ++first;
    if (first < last && *first == '+') ++first;
    const auto [end, error] = std::from_chars(first, last, value);
    if (error != std::errc() || end == first) return fallback;
    return value;
}

void SettingsFile::write_string(const std::u16string& key, const std::u16string& value) {
    if (value.empty() || value == u" ") return;
    if (!writer_) writer_ = std::make_unique<TextFileWriter>(temporary_path(path_), FileStream::mode_create);
    pending_ += key + u" " + value + u"\n";
}

void SettingsFile::write_bool(const std::u16string& key, bool value) {
    write_string(key, value ? u"true" : u"false");
}

void SettingsFile::write_unsigned(const std::u16string& key, unsigned value) {
    char digits[16];
    const auto [end, error] = std::to_chars(digits, digits + sizeof digits, static_cast<int>(value));
    write_string(key, error == std::errc() ? narrow_range_to_wide(digits, end) : u"0");
}

void SettingsFile::write_double(const std::u16string& key, double value) {
    write_string(key, fixed_six_decimals(value));
}

std::u16string settings_path() {
    return get_expanded_path(u"%app_path%/Settings.ini");
}

std::u16string fixed_six_decimals(double value) {
    char digits[400];
    const auto [end, error] = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, 6);
    if (error != std::errc()) return u"0.000000";
    return narrow_range_to_wide(digits, end);
}
