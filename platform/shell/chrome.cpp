#include "platform/shell/chrome.h"

#include "platform/device/device.h"
#include "platform/kernel/host_text.h"
#include "platform/system/system_info.h"
#include "platform/window/window_system.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

namespace ce::shell {

int chrome_scale() {
    const long dpi = device_profile().get_int("screen_dpi", 96);
    return dpi >= 192 ? 2 : 1;
}

int screen_width() {
    return int(device_profile().get_int("screen_width", 240));
}
int screen_height() {
    return int(device_profile().get_int("screen_height", 320));
}

bool on_smartphone() {
    return device_is_smartphone();
}

// The shell's own bar rule, except that a Smartphone screen the rule knows
// no height for still gets a bar the soft keys fit in.
int bar_height() {
    const auto profile = device_profile();
    const int height = shell_bar_height(on_smartphone(), int(profile.get_int("screen_width", 240)),
                                        int(profile.get_int("screen_dpi", 96)));
    return height > 0 ? height : 27 * chrome_scale();
}

ChromeFont::ChromeFont(int pixels, bool bold) {
    LOGFONTW lf{};
    lf.lfHeight = -pixels * chrome_scale();
    lf.lfWeight = bold ? FW_BOLD : FW_NORMAL;
    lf.lfQuality = ANTIALIASED_QUALITY;
    const char16_t face[] = u"Tahoma";
    for (size_t i = 0; face[i]; ++i) lf.lfFaceName[i] = face[i];
    font_ = CreateFontIndirectW(&lf);
}

ChromeFont::~ChromeFont() {
    if (font_) DeleteObject(font_);
}

void fill(HDC dc, const RECT& r, COLORREF colour) {
    HBRUSH b = CreateSolidBrush(colour);
    FillRect(dc, &r, b);
    DeleteObject(b);
}

void frame(HDC dc, const RECT& r, COLORREF colour, int width) {
    fill(dc, RECT{r.left, r.top, r.right, r.top + width}, colour);
    fill(dc, RECT{r.left, r.bottom - width, r.right, r.bottom}, colour);
    fill(dc, RECT{r.left, r.top, r.left + width, r.bottom}, colour);
    fill(dc, RECT{r.right - width, r.top, r.right, r.bottom}, colour);
}

void draw_text(HDC dc, const std::u16string& text, RECT r, UINT format, HFONT font, COLORREF colour) {
    HGDIOBJ old = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, colour);
    DrawTextW(dc, reinterpret_cast<LPCWSTR>(text.c_str()), int(text.size()), &r, format | DT_NOPREFIX);
    SelectObject(dc, old);
}

SIZE text_size(HDC dc, const std::u16string& text, HFONT font) {
    HGDIOBJ old = SelectObject(dc, font);
    SIZE s{0, 0};
    GetTextExtentPoint32W(dc, reinterpret_cast<LPCWSTR>(text.c_str()), int(text.size()), &s);
    if (text.empty()) {
        TEXTMETRICW tm;
        GetTextMetricsW(dc, &tm);
        s.cy = tm.tmHeight;
    }
    SelectObject(dc, old);
    return s;
}

std::string loggable(const std::u16string& text) {
    std::string out;
    char buf[8];
    for (char c : to_host_text(text)) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
            std::snprintf(buf, sizeof buf, "\\x%02x", unsigned(static_cast<unsigned char>(c)));
            out += buf;
        } else {
            out += c;
        }
    }
    return out;
}

void append_shell_log(const std::string& line) {
    const auto log = device_state_dir() / "shell.log";
    const std::string text = line + "\n";
    const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) return;
    [[maybe_unused]] const ssize_t n = ::write(fd, text.data(), text.size());
    ::close(fd);
}

void publish_menu_state() {
    const std::string text = describe_menu_bars() + describe_open_popup();
    const auto dir = device_run_dir();
    const auto file = dir / ("menu-" + std::to_string(::getpid()) + ".txt");
    std::error_code ec;
    if (text.empty()) {
        std::filesystem::remove(file, ec);
        return;
    }
    const auto tmp = dir / (".menu-" + std::to_string(::getpid()) + ".tmp");
    {
        std::ofstream out(tmp, std::ios::trunc);
        out << text;
    }
    std::filesystem::rename(tmp, file, ec);
}

}  // namespace ce::shell
