#include "skin/shell_calls.h"

#include "platform/shell/gesture.h"
#include "platform/shell/menu_bar.h"
#include "platform/shell/message_box.h"
#include "platform/window/device_shell.h"
#include "platform/window/ime.h"
#include "platform/window/key_state.h"
#include "platform/window/window.h"

namespace skin {

void show_ok_box(ce::HWND owner, const std::u16string& text, const std::u16string& caption) {
    ce::MessageBoxW(owner, text.c_str(), caption.c_str(), ce::MB_OK);
}

void show_title_ok_button(ce::HWND hwnd, bool show) {
    ce::SHDoneButton(hwnd, show ? ce::SHDB_SHOW : ce::SHDB_HIDE);
}

void prefer_input_panel(ce::HWND hwnd, bool up) {
    ce::SHSipPreference(hwnd, up ? ce::SIP_UP : ce::SIP_DOWN);
}

bool input_panel_shown(ce::RECT& visible) {
    ce::SIPINFO info{};
    info.cbSize = sizeof info;
    if (!ce::SHSipInfo(ce::SPI_GETSIPINFO, 0, &info, 0) || !(info.fdwFlags & ce::SIPF_ON)) return false;
    visible = info.rcVisibleDesktop;
    return true;
}

bool recognize_context_gesture(ce::HWND hwnd, ce::POINT point) {
    ce::SHRGINFO info{sizeof(ce::SHRGINFO), hwnd, point, ce::SHRG_RETURNCMD};
    return ce::SHRecognizeGesture(&info) == ce::GN_CONTEXTMENU;
}

bool key_is_held(unsigned virtual_key) {
    return ce::GetKeyState(int(virtual_key)) < 0;
}

std::u16string composition_result(ce::HWND hwnd) {
    const ce::HIMC context = ce::ImmGetContext(hwnd);
    if (!context) return {};
    std::u16string text;
    const ce::LONG bytes = ce::ImmGetCompositionStringW(context, ce::GCS_RESULTSTR, nullptr, 0);
    if (bytes > 0) {
        text.resize(std::size_t(bytes) / 2);
        const ce::LONG got = ce::ImmGetCompositionStringW(context, ce::GCS_RESULTSTR, text.data(), ce::DWORD(bytes));
        text.resize(got > 0 ? std::size_t(got) / 2 : 0);
    }
    ce::ImmReleaseContext(hwnd, context);
    return text;
}

void set_bar_button(ce::HWND bar, int command, const std::u16string& text, ce::BYTE state) {
    std::u16string buffer = text;
    ce::TBBUTTONINFO info{};
    info.cbSize = sizeof(info);
    info.dwMask = ce::TBIF_COMMAND | ce::TBIF_STATE | ce::TBIF_TEXT;
    info.idCommand = command;
    info.fsState = state;
    info.pszText = buffer.data();
    info.cchText = int(buffer.size());
    ce::SendMessage(bar, ce::TB_SETBUTTONINFO, ce::WPARAM(command), ce::LPARAM(&info));
}

}  // namespace skin
