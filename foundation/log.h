// The process-wide diagnostic log and the fatal-error report.
//
// Logging is off until the REG_DWORD "Log" under
// HKEY_CURRENT_USER\Software\QUARN is not 0; it is read on every get_log
// call. While on, the log is the UTF-16LE file "\Temp\<module name>.txt",
// created anew (with FF FE) each time logging turns on. Callers chain
// operators and end each line with "\n".
#pragma once

#include "foundation/file_stream.h"
#include "foundation/thread.h"

#include <string>

// The null log: writes and flushes nothing.
class LogStream {
public:
    LogStream() = default;
    virtual ~LogStream() = default;
    LogStream(const LogStream&) = delete;
    LogStream& operator=(const LogStream&) = delete;

    // The UTF-16 text between two character pointers.
    virtual void write(const char16_t* begin, const char16_t* end);
    virtual void flush();
};

// UTF-16LE text file: a new (empty) file gets the byte-order mark FF FE.
// The settings file is written through this class too.
class TextFileWriter : public LogStream {
public:
    TextFileWriter(const std::u16string& path, int mode);
    ~TextFileWriter() override;

    void write(const char16_t* begin, const char16_t* end) override;
    void flush() override;
    bool is_open() const { return file_.is_open(); }

protected:
    FileStream file_;
};

// The log file: a TextFileWriter in create mode whose writes are serialised.
class FileLogStream : public TextFileWriter {
public:
    explicit FileLogStream(const std::u16string& path);

    void write(const char16_t* begin, const char16_t* end) override;
    void flush() override;
    // Closes the file for good; the object stays usable (writes do nothing)
    // for threads that still hold it after the log was replaced.
    void retire();

private:
    CriticalSection lock_;
};

LogStream& get_log();

// The log file's device path for this process: "\Temp\" + module name + ".txt".
std::u16string log_file_path();

LogStream& operator<<(LogStream& log, const char16_t* text);
LogStream& operator<<(LogStream& log, const std::u16string& text);
LogStream& operator<<(LogStream& log, const char* text);  // each byte one unit
LogStream& operator<<(LogStream& log, int value);         // "%d"
LogStream& operator<<(LogStream& log, long value);        // "%ld"
LogStream& operator<<(LogStream& log, unsigned value);    // "%u" (result codes)
LogStream& operator<<(LogStream& log, double value);      // "%f"
LogStream& operator<<(LogStream& log, bool value);        // "true" / "false"
// The key-code operator lives beside the key-name table (skin).

// {value, name} rows; output takes the first row of a value, the settings
// reader accepts every name.
struct BooleanName {
    bool value;
    const char16_t* name;
};
extern const BooleanName boolean_names[8];

// Writes "Gluck: " what " @ " where "\n" to the log, flushes it and ends the
// process at once, without destructors or exit handlers, with exit status
// fatal_exit_status (a fatal error is not a success).
[[noreturn]] void fatal_error(const std::u16string& where, const std::u16string& what);
constexpr int fatal_exit_status = 3;
