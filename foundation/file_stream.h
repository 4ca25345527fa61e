// The one file class of the program, the text-file reader that knows the
// UTF-16 byte-order mark, a snapshot of one directory entry, and the small
// file-system routines. Every path is expanded (get_expanded_path) before it
// reaches the system, except by file_exists.
//
// Nothing here throws or ends the program: failures are results (false, 0,
// an empty text). Positions and sizes are unsigned 32-bit, as in the WAV and
// MP3 formats that the streams carry.
#pragma once

#include "foundation/time_stamp.h"
#include "platform/kernel/types.h"

#include <cstdint>
#include <memory>
#include <string>

// The reading side of a stream, as the audio readers and the skin reader see it.
class ReadStream {
public:
    virtual ~ReadStream() = default;
    virtual int read(void* buffer, int n) = 0;
    virtual int skip(std::int32_t distance) = 0;
    virtual bool is_open() const = 0;
    virtual std::uint32_t size() = 0;
    virtual bool seek(std::uint32_t position) = 0;
    virtual std::uint32_t tell() = 0;
};

// The writing side, as the audio writers and the log see it.
class WriteStream {
public:
    virtual ~WriteStream() = default;
    virtual int write(const void* bytes, int n) = 0;
    virtual bool is_open() const = 0;
    virtual std::uint32_t size() = 0;
    virtual bool seek(std::uint32_t position) = 0;
    virtual std::uint32_t tell() = 0;
};

class FileStream : public ReadStream, public WriteStream {
public:
    enum Mode : int {
        mode_read = 0,        // existing files only, position 0
        mode_create = 1,      // write; an existing file is emptied
        mode_append = 2,      // write; created when missing, positioned at the end
        mode_read_write = 3,  // read and write; created when missing (any other value too)
    };

    FileStream() = default;
    FileStream(const std::u16string& path, int mode);
    ~FileStream() override;
    FileStream(const FileStream&) = delete;
    FileStream& operator=(const FileStream&) = delete;

    // Closes early; every later operation does nothing.
    void close();

    int read(void* buffer, int n) override;
    int write(const void* bytes, int n) override;
    // The distance really moved (new position - old).
    int skip(std::int32_t distance) override;
    bool is_open() const override;
    std::uint32_t size() override;
    bool seek(std::uint32_t position) override;
    std::uint32_t tell() override;
    // Moves to position and ends the file there.
    bool truncate(std::uint32_t position);
    bool flush();

private:
    ce::HANDLE handle_ = ce::INVALID_HANDLE_VALUE;
};

constexpr std::uint32_t whole_stream = 0xFFFFFFFFu;

// Reads the rest of the stream, at most limit bytes, all or nothing. An even
// count of 2 or more that begins FF FE is UTF-16LE (mark dropped) and goes
// to wide, returning true; anything else (an odd count included) goes to
// narrow byte for byte, returning false. A short read stores nothing.
bool read_text_bytes(ReadStream& stream, std::string* narrow, std::u16string* wide, std::uint32_t limit = whole_stream);
// The rest of the stream as wide text, narrow bytes widened one by one.
std::u16string read_text(ReadStream& stream, std::uint32_t limit = whole_stream);
// The rest of the stream as narrow text; UTF-16 goes through the ANSI code page.
std::string read_narrow_text(ReadStream& stream, std::uint32_t limit = whole_stream);

// A snapshot of one directory entry, taken at construction.
class FileInfo {
public:
    explicit FileInfo(const std::u16string& path);

    bool exists() const { return attributes_ != invalid_attributes; }
    bool is_directory() const;
    std::uint64_t size() const { return size_; }
    std::uint32_t attributes() const { return attributes_; }
    std::uint32_t last_error() const { return last_error_; }
    const std::u16string& path() const { return path_; }
    const TimeStamp& creation_time() const { return creation_time_; }
    const TimeStamp& last_write_time() const { return last_write_time_; }

    // Moves the file to new_path; never replaces an existing file, and works
    // across storage cards. Stores the system's last error.
    bool rename_to(const std::u16string& new_path);

    static constexpr std::uint32_t invalid_attributes = 0xFFFFFFFFu;

private:
    std::u16string path_;
    std::uint32_t attributes_ = invalid_attributes;
    std::uint64_t size_ = 0;
    std::uint32_t last_error_ = 0;
    TimeStamp creation_time_;
    TimeStamp last_write_time_;
};

// Bytes free for the caller and total bytes of the volume holding path (a
// folder on a storage card gives the card's); 0 on failure.
std::uint64_t get_free_space(const std::u16string& path);
std::uint64_t get_total_space(const std::u16string& path);

bool remove_file(const std::u16string& path);
// Expands the path, then create_directories.
void create_directory_path(const std::u16string& path);
// Creates every level from the root down, logging each attempt; a level that
// exists already fails harmlessly.
void create_directories(const std::u16string& path);

// Whether the system finds the path as written: placeholders are not expanded.
bool file_exists(const std::u16string& path);

// A scoped owner of a heap array.
template <class T>
using ArrayHolder = std::unique_ptr<T[]>;
