// The key/value store over the settings file: read whole once, or written
// anew. A store serves either reading or writing, never both.
//
// Writing goes to a temporary file beside the settings file, which replaces
// it in one rename when the store is destroyed: a crash part-way leaves the
// old file whole. Numbers are written and read in the C locale's form
// whatever the process's locale is, so a file written under one locale reads
// the same under any other.
#pragma once

#include "foundation/log.h"
#include "foundation/text_map.h"

#include <memory>
#include <string>

class SettingsFile {
public:
    explicit SettingsFile(const std::u16string& path);
    // Writes what was written to the temporary file, flushes it and renames it
    // over the file. A store that wrote nothing leaves the file alone.
    ~SettingsFile();
    SettingsFile(const SettingsFile&) = delete;
    SettingsFile& operator=(const SettingsFile&) = delete;

    // A missing key or an empty value yields the default; so does a value
    // that does not parse.
    std::u16string read_string(const std::u16string& key, const std::u16string& fallback);
    bool read_bool(const std::u16string& key, bool fallback);
    unsigned read_unsigned(const std::u16string& key, unsigned fallback);
    double read_double(const std::u16string& key, double fallback);

    // A value that is empty or one blank is not written.
    void write_string(const std::u16string& key, const std::u16string& value);
    void write_bool(const std::u16string& key, bool value);
    void write_unsigned(const std::u16string& key, unsigned value);
    void write_double(const std::u16string& key, double value);

    // Where the writing goes until the store is destroyed.
    static std::u16string temporary_path(const std::u16string& path) { return path + u".new"; }

private:
    std::u16string path_;
    std::u16string pending_;
    std::unique_ptr<TextFileWriter> writer_;
    std::unique_ptr<TextMap> map_;
};

// "%app_path%/Settings.ini", expanded.
std::u16string settings_path();

// "%f" of the value in the C locale: six decimals, a point.
std::u16string fixed_six_decimals(double value);
