#include "skin/edit_clipboard.h"

#include "platform/kernel/local_memory.h"
#include "platform/window/clipboard.h"

#include <cstring>

namespace skin {

ce::UINT clipboard_format(ClipboardFormatIndex index) {
    static constexpr ce::UINT formats[] = {ce::CF_DIB, ce::CF_RIFF, ce::CF_TEXT, ce::CF_UNICODETEXT};
    return formats[index];
}

ClipboardWriter::ClipboardWriter(ClipboardFormatIndex format, std::size_t bytes, bool empty_first)
    : format_(clipboard_format(format)) {
    open_ = ce::OpenClipboard(nullptr) != 0;
    // Memory only once there is a clipboard to take it.
    if (!open_) return;
    if (empty_first) ce::EmptyClipboard();
    memory_ = ce::LocalAlloc(ce::LMEM_MOVEABLE, bytes);
    if (!memory_) return;
    data_ = ce::LocalLock(memory_);
    size_ = bytes;
}

ClipboardWriter::~ClipboardWriter() {
    if (memory_) {
        ce::LocalUnlock(memory_);
        if (!ce::SetClipboardData(format_, memory_)) ce::LocalFree(memory_);
    }
    if (open_) ce::CloseClipboard();
}

ClipboardReader::ClipboardReader(ClipboardFormatIndex format) {
    open_ = ce::OpenClipboard(nullptr) != 0;
    if (!open_) return;
    ce::HANDLE memory = ce::GetClipboardData(clipboard_format(format));
    if (!memory) return;
    data_ = ce::LocalLock(memory);
    size_ = data_ ? ce::LocalSize(memory) : 0;
}

ClipboardReader::~ClipboardReader() {
    if (open_) ce::CloseClipboard();
}

void put_clipboard_text(const std::u16string& text) {
    ClipboardWriter writer(CLIPBOARD_UNICODE_TEXT, (text.size() + 1) * 2, true);
    if (!writer.data()) return;
    auto* out = static_cast<char16_t*>(writer.data());
    std::memcpy(out, text.data(), text.size() * 2);
    out[text.size()] = 0;
}

std::optional<std::u16string> get_clipboard_text() {
    ClipboardReader reader(CLIPBOARD_UNICODE_TEXT);
    if (!reader.data() || reader.size() <= 1 || reader.size() % 2 != 0) return std::nullopt;
    std::u16string text(reader.size() / 2 - 1, u'\0');
    std::memcpy(text.data(), reader.data(), text.size() * 2);
    return text;
}

}  // namespace skin
