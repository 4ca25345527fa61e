// A device program for the edit, clipboard, input-method and gesture
// tests. Its command line is one argument of words:
//   NAME [multi] [password] [text=WORD]
// It shows a screen-sized window titled NAME (class "EditPeer") with a
// label, three shell icons drawn with DrawIconEx, and a native edit field
// that has the focus; it becomes the foreground window. In <state>:
//   edit-NAME.txt       the field's text (UTF-8) after each EN_CHANGE
//   edit-NAME.log       "change TEXT", "setfocus", "killfocus",
//                       "gesture N" (SHRecognizeGesture on a press
//                       outside the field), "done N" after a command
//   edit-ready-NAME     once it painted
// Commands, posted to its window: WM_USER+1 select all, +2 WM_COPY,
// +3 WM_CUT, +4 WM_PASTE, +5 the character wParam typed into the field.
#include "platform/device/device.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/icon.h"
#include "platform/kernel/host_text.h"
#include "platform/shell/file_info.h"
#include "platform/shell/gesture.h"
#include "platform/window/edit_control.h"
#include "platform/window/paint.h"
#include "platform/window/window.h"
#include "platform/window/window_table.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string name;
ce::HWND edit = nullptr;
int scale = 1;

void log_line(const std::string& line) {
    std::ofstream(ce::device_state_dir() / ("edit-" + name + ".log"), std::ios::app) << line << "\n";
}

std::u16string field_text() {
    const int n = ce::GetWindowTextLength(edit);
    std::vector<char16_t> buffer(size_t(n) + 1);
    ce::GetWindowText(edit, buffer.data(), n + 1);
    return std::u16string(buffer.data(), size_t(n));
}

void paint(ce::HWND hwnd) {
    ce::PAINTSTRUCT ps;
    ce::HDC dc = ce::BeginPaint(hwnd, &ps);
    ce::RECT client;
    ce::GetClientRect(hwnd, &client);
    ce::HBRUSH back = ce::CreateSolidBrush(ce::RGB(236, 240, 248));
    ce::FillRect(dc, &client, back);
    ce::DeleteObject(back);
    ce::SetBkMode(dc, ce::TRANSPARENT);
    ce::SetTextColor(dc, ce::RGB(0, 0, 0));
    ce::LOGFONTW lf{};
    lf.lfHeight = -12 * scale;
    lf.lfWeight = ce::FW_BOLD;
    const char16_t face[] = u"Tahoma";
    std::copy(std::begin(face), std::end(face), lf.lfFaceName);
    ce::HFONT font = ce::CreateFontIndirectW(&lf);
    ce::HGDIOBJ old = ce::SelectObject(dc, font);
    const std::u16string label = u"Name (" + ce::from_host_text(name) + u"):";
    ce::RECT r{8 * scale, 8 * scale, client.right, 28 * scale};
    ce::DrawTextW(dc, label.c_str(), int(label.size()), &r, ce::DT_SINGLELINE | ce::DT_NOPREFIX);
    // Icons as a check-list cell draws them: the shell's small icon, own size.
    const char16_t* paths[] = {u"\\Windows", u"\\Windows\\edittest.txt", u"\\Windows\\edittest.exe"};
    int x = 8 * scale;
    for (const char16_t* p : paths) {
        ce::SHFILEINFO info{};
        if (ce::SHGetFileInfo(p, 0, &info, sizeof info, 0x4101))
            ce::DrawIconEx(dc, x, client.bottom - 28 * scale, info.hIcon, 0, 0, 0, nullptr, ce::DI_NORMAL);
        x += 24 * scale;
    }
    ce::SelectObject(dc, old);
    ce::DeleteObject(font);
    ce::EndPaint(hwnd, &ps);
    std::ofstream(ce::device_state_dir() / ("edit-ready-" + name)) << "1\n";
}

ce::LRESULT form_proc(ce::HWND hwnd, ce::UINT message, ce::WPARAM wparam, ce::LPARAM lparam) {
    switch (message) {
    case ce::WM_PAINT:
        paint(hwnd);
        return 0;
    case ce::WM_COMMAND:
        if (reinterpret_cast<ce::HWND>(lparam) == edit) {
            const ce::WORD code = ce::HIWORD(wparam);
            if (code == ce::EN_CHANGE) {
                const std::string text = ce::to_host_text(field_text());
                std::ofstream(ce::device_state_dir() / ("edit-" + name + ".txt"), std::ios::trunc) << text;
                log_line("change " + text);
            } else if (code == ce::EN_SETFOCUS) {
                log_line("setfocus");
            } else if (code == ce::EN_KILLFOCUS) {
                log_line("killfocus");
            }
        }
        return 0;
    case ce::WM_LBUTTONDOWN: {
        ce::SHRGINFO info{
            sizeof(ce::SHRGINFO), hwnd, {short(ce::LOWORD(lparam)), short(ce::HIWORD(lparam))}, ce::SHRG_RETURNCMD};
        log_line("gesture " + std::to_string(ce::SHRecognizeGesture(&info)));
        return 0;
    }
    case ce::WM_USER + 1:
        ce::SendMessage(edit, ce::EM_SETSEL, 0, -1);
        break;
    case ce::WM_USER + 2:
        ce::SendMessage(edit, ce::WM_COPY, 0, 0);
        break;
    case ce::WM_USER + 3:
        ce::SendMessage(edit, ce::WM_CUT, 0, 0);
        break;
    case ce::WM_USER + 4:
        ce::SendMessage(edit, ce::WM_PASTE, 0, 0);
        break;
    case ce::WM_USER + 5:
        ce::SendMessage(edit, ce::WM_CHAR, wparam, 1);
        break;
    case ce::WM_DESTROY:
        ce::PostQuitMessage(0);
        return 0;
    default:
        return ce::DefWindowProc(hwnd, message, wparam, lparam);
    }
    log_line("done " + std::to_string(message - ce::WM_USER));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::istringstream words(argc > 1 ? argv[1] : "");
    words >> name;
    if (name.empty()) return 2;
    ce::DWORD style = ce::WS_CHILD | ce::WS_VISIBLE | ce::WS_BORDER | ce::WS_TABSTOP | ce::ES_AUTOHSCROLL;
    std::u16string start_text;
    for (std::string w; words >> w;) {
        if (w == "multi")
            style = (style & ~ce::ES_AUTOHSCROLL) | ce::ES_MULTILINE | ce::ES_WANTRETURN;
        else if (w == "password")
            style |= ce::ES_PASSWORD;
        else if (w.rfind("text=", 0) == 0)
            start_text = ce::from_host_text(w.substr(5));
    }
    // The shell icons it shows: a folder, a document and a program.
    const auto windows = ce::device_root() / "Windows";
    std::filesystem::create_directories(windows);
    for (const char* f : {"edittest.txt", "edittest.exe"})
        if (!std::filesystem::exists(windows / f)) std::ofstream(windows / f) << "x";
    const auto profile = ce::device_profile();
    scale = std::max(1, int(profile.get_int("screen_dpi", 96)) / 96);
    ce::WNDCLASS wc{};
    wc.lpfnWndProc = form_proc;
    wc.lpszClassName = u"EditPeer";
    ce::RegisterClass(&wc);
    const std::u16string title = ce::from_host_text(name);
    const ce::HWND form = ce::CreateWindowEx(0, u"EditPeer", title.c_str(), 0, ce::CW_USEDEFAULT, 0, ce::CW_USEDEFAULT,
                                             0, nullptr, nullptr, nullptr, nullptr);
    if (!form) return 2;
    ce::RECT client;
    ce::GetClientRect(form, &client);
    const int height = (style & ce::ES_MULTILINE) ? 80 * scale : 22 * scale;
    edit =
        ce::CreateWindowEx(ce::WS_EX_LEFT, u"edit", start_text.c_str(), style, 8 * scale, 30 * scale,
                           client.right - 16 * scale, height, form, reinterpret_cast<ce::HMENU>(100), nullptr, nullptr);
    if (!edit) return 2;
    ce::ShowWindow(form, ce::SW_SHOW);
    ce::SetForegroundWindow(form);
    ce::SetFocus(edit);
    ce::MSG m;
    while (ce::GetMessage(&m, nullptr, 0, 0) > 0) {
        ce::TranslateMessage(&m);
        ce::DispatchMessage(&m);
    }
    return 0;
}
