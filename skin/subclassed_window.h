// Hooks on a window's procedure. Several hooks may sit on one window; each
// message goes to every hook, the last attached first, and to the window's
// previous procedure only when no hook answered it itself. The table of
// hooked windows belongs to the process and is used on the GUI thread.
#pragma once

#include "platform/window/message_queue.h"

namespace skin {

class SubclassedWindow {
public:
    SubclassedWindow() = default;
    virtual ~SubclassedWindow();
    SubclassedWindow(const SubclassedWindow&) = delete;
    SubclassedWindow& operator=(const SubclassedWindow&) = delete;

    // Hooks the window; the first hook of a window replaces its procedure.
    void attach(ce::HWND hwnd);
    // Unhooks; the last hook of a window puts its previous procedure back.
    // Nothing when not attached.
    void detach();
    ce::HWND hwnd() const { return hwnd_; }

    // One message. pass_on is true on entry; a hook that clears it answers
    // the message itself. The base answers 0 and passes it on.
    virtual ce::LRESULT window_proc(ce::UINT message, ce::WPARAM wparam, ce::LPARAM lparam, bool& pass_on);

    // The procedure every hooked window has while hooked.
    static ce::LRESULT hook_procedure(ce::HWND hwnd, ce::UINT message, ce::WPARAM wparam, ce::LPARAM lparam);
    // How many hooks a window has (0 when it has no entry).
    static int hook_count(ce::HWND hwnd);

private:
    ce::HWND hwnd_ = nullptr;
};

}  // namespace skin
