// The device's clipboard, shared by every process of the device: its data
// lives in <root>/.device/clipboard, and a process that opened it holds
// <root>/.device/clipboard.lock (flock) until it closes it, so an open while
// another process (or another thread of this one) has it fails at once, as
// on the handheld. Data is kept as given, per format, without conversions.
#pragma once

#include "platform/kernel/local_memory.h"
#include "platform/kernel/types.h"

namespace ce {

constexpr UINT CF_TEXT = 1;
constexpr UINT CF_BITMAP = 2;
constexpr UINT CF_DIB = 8;
constexpr UINT CF_RIFF = 11;
constexpr UINT CF_UNICODETEXT = 13;

constexpr DWORD ERROR_CLIPBOARD_NOT_OPEN = 1418;

// The window may be null. False with ERROR_ACCESS_DENIED while it is open
// elsewhere.
BOOL OpenClipboard(HWND owner);
BOOL CloseClipboard();
// Drops every format; only while this thread has the clipboard open.
BOOL EmptyClipboard();
// Takes a local memory block (LocalAlloc) of any size: the clipboard owns
// it from then on, the caller must not free it. Null data (rendering on
// request) is not offered: the call fails with ERROR_INVALID_PARAMETER.
HANDLE SetClipboardData(UINT format, HANDLE data);
// A local memory block owned by the clipboard (LocalSize gives the byte
// count), valid until this process opens the clipboard again; null when the
// format is not there.
HANDLE GetClipboardData(UINT format);
// Whether the format is there; the clipboard need not be open.
BOOL IsClipboardFormatAvailable(UINT format);

}  // namespace ce
