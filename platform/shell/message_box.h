// The system message box: a modal top-level window of the class "Dialog"
// titled with the caption, showing the text (wrapped) and the buttons its
// flags ask for; the owner is disabled while it is open. Enter or a tap
// answers with a button, Left and Right (or Tab) move between them, Esc
// answers Cancel (or No, or OK when that is the only button). Every box's
// caption and text, and its answer, go to <state>/shell.log; devicectl
// answer BUTTON answers the open one.
#pragma once

#include "platform/kernel/types.h"

namespace ce {

constexpr UINT MB_OK = 0x00000000;
constexpr UINT MB_OKCANCEL = 0x00000001;
constexpr UINT MB_ABORTRETRYIGNORE = 0x00000002;
constexpr UINT MB_YESNOCANCEL = 0x00000003;
constexpr UINT MB_YESNO = 0x00000004;
constexpr UINT MB_RETRYCANCEL = 0x00000005;
constexpr UINT MB_TYPEMASK = 0x0000000F;
constexpr UINT MB_ICONHAND = 0x00000010;
constexpr UINT MB_ICONERROR = MB_ICONHAND;
constexpr UINT MB_ICONQUESTION = 0x00000020;
constexpr UINT MB_ICONEXCLAMATION = 0x00000030;
constexpr UINT MB_ICONWARNING = MB_ICONEXCLAMATION;
constexpr UINT MB_ICONASTERISK = 0x00000040;
constexpr UINT MB_ICONINFORMATION = MB_ICONASTERISK;
constexpr UINT MB_ICONMASK = 0x000000F0;
constexpr UINT MB_DEFBUTTON1 = 0x00000000;
constexpr UINT MB_DEFBUTTON2 = 0x00000100;
constexpr UINT MB_DEFBUTTON3 = 0x00000200;
constexpr UINT MB_DEFMASK = 0x00000F00;
constexpr UINT MB_APPLMODAL = 0x00000000;
constexpr UINT MB_SETFOREGROUND = 0x00010000;
constexpr UINT MB_TOPMOST = 0x00040000;

// The answer (IDOK ... IDNO); 0 when the box could not be shown. A quit
// message ends the box with its Cancel answer (or the only one) and is
// posted again for the caller's loop.
int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type);
inline int MessageBox(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
    return MessageBoxW(owner, text, caption, type);
}

}  // namespace ce

namespace ce::shell {

// The box's class. WM_COMMAND sent to an open box with an answer (IDOK ...)
// in its low word gives that answer and returns 1 when the box has that
// button, else 0 (devicectl answer).
inline constexpr char16_t message_box_class[] = u"Dialog";

}  // namespace ce::shell
