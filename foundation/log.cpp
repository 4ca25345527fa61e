#include "foundation/log.h"

#include "foundation/path.h"
#include "foundation/registry.h"
#include "foundation/text.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

const BooleanName boolean_names[8] = {
    {true, u"true"}, {false, u"false"}, {true, u"True"}, {false, u"False"},
    {true, u"TRUE"}, {false, u"FALSE"}, {true, u"1"},    {false, u"0"},
};

void LogStream::write(const char16_t*, const char16_t*) {}
void LogStream::flush() {}

TextFileWriter::TextFileWriter(const std::u16string& path, int mode) : file_(path, mode) {
    if (file_.size() == 0) {
        static const unsigned char mark[2] = {0xFF, 0xFE};
        file_.write(mark, 2);
    }
}

TextFileWriter::~TextFileWriter() {
    file_.close();
}

void TextFileWriter::write(const char16_t* begin, const char16_t* end) {
    if (end <= begin) return;
    const auto bytes = static_cast<std::size_t>(end - begin) * sizeof(char16_t);
    file_.write(begin, static_cast<int>(bytes & ~std::size_t{1}));
}

void TextFileWriter::flush() {
    file_.flush();
}

FileLogStream::FileLogStream(const std::u16string& path) : TextFileWriter(path, FileStream::mode_create) {}

void FileLogStream::write(const char16_t* begin, const char16_t* end) {
    Lock lock(lock_);
    TextFileWriter::write(begin, end);
}

void FileLogStream::flush() {
    Lock lock(lock_);
    TextFileWriter::flush();
}

void FileLogStream::retire() {
    Lock lock(lock_);
    file_.close();
}

std::u16string log_file_path() {
    return u"/Temp/" + get_expanded_path(u"%app_name%.txt");
}

namespace {

struct LogState {
    std::mutex mutex;
    LogStream* current = nullptr;
    bool is_file = false;
    // Replaced streams are kept (their files closed) until the process ends:
    // a thread may still write through a reference it took before.
    std::vector<LogStream*> retired;
    // Another program of the same name (a second start about to hand its
    // command line on) may hold the file when this one first logs: the open
    // is tried again now and then for a while, or this program would log
    // nothing for the rest of its life.
    std::chrono::steady_clock::time_point opened;
    int reopens = 0;
};

constexpr auto reopen_interval = std::chrono::milliseconds(250);
constexpr int max_reopens = 120;

bool file_should_reopen(const LogState& s) {
    return s.is_file && !static_cast<const FileLogStream*>(s.current)->is_open() && s.reopens < max_reopens &&
           std::chrono::steady_clock::now() - s.opened >= reopen_interval;
}

LogState& state() {
    static LogState* s = new LogState;  // never destroyed: logging works to the very end
    return *s;
}

}  // namespace

LogStream& get_log() {
    std::uint32_t value = 0;
    read_registry_dword(u"HKEY_CURRENT_USER\\Software\\QUARN", u"Log", value);
    const bool on = value != 0;
    auto& s = state();
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        if (s.current && on == s.is_file && !file_should_reopen(s)) return *s.current;
    }
    // The file name is worked out without the lock: expanding it can end in a
    // fatal report, which logs, and so comes back here.
    const std::u16string path = on ? log_file_path() : std::u16string();
    std::lock_guard<std::mutex> lock(s.mutex);
    const bool same_kind = s.current && on == s.is_file;
    if (same_kind && !file_should_reopen(s)) return *s.current;
    if (s.current) {
        if (s.is_file) static_cast<FileLogStream*>(s.current)->retire();
        s.retired.push_back(s.current);
    }
    s.reopens = same_kind ? s.reopens + 1 : 0;
    s.opened = std::chrono::steady_clock::now();
    s.is_file = on;
    s.current = on ? new FileLogStream(path) : new LogStream;
    return *s.current;
}

LogStream& operator<<(LogStream& log, const char16_t* text) {
    if (text) log.write(text, text + std::char_traits<char16_t>::length(text));
    return log;
}

LogStream& operator<<(LogStream& log, const std::u16string& text) {
    log.write(text.data(), text.data() + text.size());
    return log;
}

LogStream& operator<<(LogStream& log, const char* text) {
    if (!text) return log;
    std::u16string wide;
    widen_bytes(text, std::strlen(text), wide);
    return log << wide;
}

namespace {

template <class T>
LogStream& formatted(LogStream& log, const char* format, T value) {
    char buffer[400];
    int n = std::snprintf(buffer, sizeof buffer, format, value);
    if (n < 0) return log;
    std::u16string wide;
    widen_bytes(buffer, static_cast<std::size_t>(std::min<int>(n, sizeof buffer - 1)), wide);
    return log << wide;
}

}  // namespace

LogStream& operator<<(LogStream& log, int value) {
    return formatted(log, "%d", value);
}
LogStream& operator<<(LogStream& log, long value) {
    return formatted(log, "%ld", value);
}
LogStream& operator<<(LogStream& log, unsigned value) {
    return formatted(log, "%u", value);
}
LogStream& operator<<(LogStream& log, double value) {
    return formatted(log, "%f", value);
}

LogStream& operator<<(LogStream& log, bool value) {
    for (const auto& row : boolean_names)
        if (row.value == value) return log << row.name;
    return log;
}

void fatal_error(const std::u16string& where, const std::u16string& what) {
    LogStream& log = get_log();
    log << u"Gluck: " << what << u" @ " << where << u"\n";
    log.flush();
    ::_exit(fatal_exit_status);
}
