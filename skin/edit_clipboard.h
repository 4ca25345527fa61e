// The clipboard as the edit field uses it, one operation at a time: a
// writer that empties the clipboard and hands it one format's data when it
// goes, and a reader that holds the clipboard open while its data is read.
// A failed open leaves either without data.
#pragma once

#include "platform/kernel/types.h"

#include <cstddef>
#include <optional>
#include <string>

namespace skin {

// The formats by index: a device-independent bitmap, RIFF audio, text and
// Unicode text.
enum ClipboardFormatIndex : int {
    CLIPBOARD_DIB = 0,
    CLIPBOARD_RIFF = 1,
    CLIPBOARD_TEXT = 2,
    CLIPBOARD_UNICODE_TEXT = 3,
};
ce::UINT clipboard_format(ClipboardFormatIndex index);

class ClipboardWriter {
public:
    ClipboardWriter(ClipboardFormatIndex format, std::size_t bytes, bool empty_first);
    // Hands the memory to the clipboard and closes it; memory the clipboard
    // does not take is freed.
    ~ClipboardWriter();
    ClipboardWriter(const ClipboardWriter&) = delete;
    ClipboardWriter& operator=(const ClipboardWriter&) = delete;

    // Where the caller writes; null without an open clipboard.
    void* data() const { return data_; }
    ce::HANDLE handle() const { return memory_; }
    std::size_t size() const { return size_; }

private:
    ce::UINT format_;
    bool open_ = false;
    ce::HANDLE memory_ = nullptr;
    void* data_ = nullptr;
    std::size_t size_ = 0;
};

class ClipboardReader {
public:
    explicit ClipboardReader(ClipboardFormatIndex format);
    ~ClipboardReader();
    ClipboardReader(const ClipboardReader&) = delete;
    ClipboardReader& operator=(const ClipboardReader&) = delete;

    // The clipboard's data of the format, null when there is none.
    const void* data() const { return data_; }
    std::size_t size() const { return size_; }

private:
    bool open_ = false;
    const void* data_ = nullptr;
    std::size_t size_ = 0;
};

// Unicode text for the edit field: the text and a terminating zero.
void put_clipboard_text(const std::u16string& text);
// The clipboard's Unicode text without its terminator; none when there is
// no clipboard or no such text, or the data is 1 byte or less or of an odd
// size.
std::optional<std::u16string> get_clipboard_text();

}  // namespace skin
