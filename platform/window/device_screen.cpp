// The device shell's own work: composing every program's windows and the
// chrome on the device's one display, and handing input to the program
// that owns the window under the stylus or in front.
#include "platform/device/device.h"
#include "platform/display/virtual_keys.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/gdi_surface.h"
#include "platform/system/system_info.h"
#include "platform/window/device_shell.h"
#include "platform/window/picture_file_internal.h"
#include "platform/window/screen.h"
#include "platform/window/window_internal.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <set>
#include <thread>

namespace ce {

using namespace detail;
namespace fs = std::filesystem;

namespace {

// Colours of the chrome (COLORREF).
constexpr COLORREF kBarColour = RGB(0x10, 0x3C, 0x8C);
constexpr COLORREF kBarLine = RGB(0x5A, 0x82, 0xC8);
constexpr COLORREF kBarText = RGB(0xFF, 0xFF, 0xFF);
constexpr COLORREF kPanelColour = RGB(0xC8, 0xCE, 0xD8);
constexpr COLORREF kKeyColour = RGB(0xFF, 0xFF, 0xFF);
constexpr COLORREF kKeyEdge = RGB(0x60, 0x68, 0x78);
constexpr COLORREF kKeyText = RGB(0x00, 0x00, 0x00);

// Paths below the run folder that must not bring a removed device back.
fs::path run_path(const char* name) {
    return device_root() / ".device" / "run" / name;
}
bool device_exists() {
    return fs::exists(device_root() / ".device" / "profile.ini");
}

struct PanelKey {
    RECT rect;
    char16_t ch;  // typed character, or 0
    unsigned vk;  // key pressed instead, or 0
    const char16_t* label;
};

// The input panel's keyboard: five rows across the panel.
std::vector<PanelKey> panel_keys(const RECT& panel) {
    static const char16_t* const rows[] = {u"1234567890-=", u"qwertyuiop[]", u"asdfghjkl;'", u"zxcvbnm,./"};
    std::vector<PanelKey> keys;
    const int w = panel.right - panel.left, h = panel.bottom - panel.top;
    const int row_h = std::max(1, h / 5);
    const int key_w = std::max(1, w / 12);
    // Labels of one character each; the table outlives every caller.
    static char16_t single[4][13][2];
    for (int r = 0; r < 4; ++r) {
        const std::u16string row = rows[r];
        // The last two rows leave room for the wider Back and Enter keys.
        const int indent = r == 3 ? key_w / 2 : 0;
        for (size_t i = 0; i < row.size(); ++i) {
            single[r][i][0] = row[i];
            single[r][i][1] = 0;
            const int x = panel.left + indent + int(i) * key_w;
            keys.push_back(PanelKey{RECT{x, panel.top + r * row_h, x + key_w, panel.top + (r + 1) * row_h}, row[i], 0,
                                    single[r][i]});
        }
        const int end = panel.left + indent + int(row.size()) * key_w;
        if (r == 2)
            keys.push_back(PanelKey{RECT{end, panel.top + r * row_h, panel.right, panel.top + (r + 1) * row_h}, 0,
                                    VK_BACK, u"\u2190"});
        if (r == 3)
            keys.push_back(PanelKey{RECT{end, panel.top + r * row_h, panel.right, panel.top + (r + 1) * row_h}, 0,
                                    VK_RETURN, u"\u21B5"});
    }
    keys.push_back(PanelKey{RECT{panel.left + 2 * key_w, panel.top + 4 * row_h, panel.right - 2 * key_w, panel.bottom},
                            u' ', 0, u"space"});
    return keys;
}

bool inside(const RECT& r, int x, int y) {
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

RECT intersect(const RECT& a, const RECT& b) {
    return RECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                std::min(a.bottom, b.bottom)};
}

class DeviceShell {
public:
    explicit DeviceShell(Display& d) : display_(d), self_(std::uint32_t(::getpid())) {}

    int run();

    LRESULT request(const std::string& text) {
        if (text == "wake")
            dirty_ = true;
        else if (text == "stop")
            stop_ = true;
        else if (text == "screen")
            resize_ = true;
        else
            return 0;
        return 1;
    }
    void mark_dirty() { dirty_ = true; }
    // devicectl screenshot: what a person would see at this moment.
    void compose_for_screenshot() { compose(false); }

private:
    struct Scene {
        std::vector<TableEntry> windows;    // visible ones of the programs, top first
        const TableEntry* front = nullptr;  // its title is on the title bar
    };

    Scene scene() const;
    RECT ok_rect(const ShellLayout& l, HDC dc) const;
    void compose(bool present);
    void draw_title_bar(HDC dc, const ShellLayout& l, const Scene& s);
    void draw_panel(HDC dc, const ShellLayout& l);
    void route(const InputEvent& e);
    void forward(std::uint32_t pid, InputEvent e, HWND window);
    void resize();
    void look_around();

    Display& display_;
    const std::uint32_t self_;
    std::mutex compose_mutex_;
    std::atomic<bool> dirty_{true};
    std::atomic<bool> stop_{false};
    std::atomic<bool> resize_{false};
    std::atomic<bool> present_pending_{false};
    // Where the stylus went down: its events go there until it lifts.
    enum class Grab { none, window, ok_button, chrome };
    Grab grab_ = Grab::none;
    std::uint32_t grab_pid_ = 0;
    HWND grab_window_ = nullptr;
    HWND ok_window_ = nullptr;  // whose OK the stylus went down on
    std::chrono::steady_clock::time_point last_client_ = std::chrono::steady_clock::now();
    std::string made_of_;
};

DeviceShell::Scene DeviceShell::scene() const {
    Scene s;
    for (auto& e : read_window_table())
        if (e.pid != self_ && e.visible && !IsRectEmpty(e.rect)) s.windows.push_back(e);
    if (s.windows.empty()) return s;
    // The window in front, or the owner whose title it carries.
    const TableEntry* front = &s.windows.front();
    for (int hops = 0; front->title.empty() && front->owner && hops < 8; ++hops) {
        auto it = std::find_if(s.windows.begin(), s.windows.end(),
                               [&](const TableEntry& e) { return e.hwnd == front->owner; });
        if (it == s.windows.end()) break;
        front = &*it;
    }
    // A window without a title of its own (a menu bar) shows its program's.
    if (front->title.empty()) {
        auto titled = std::find_if(s.windows.begin(), s.windows.end(),
                                   [&](const TableEntry& e) { return e.pid == front->pid && !e.title.empty(); });
        if (titled != s.windows.end()) front = &*titled;
    }
    s.front = front;
    return s;
}

HFONT chrome_font(int height, bool bold) {
    LOGFONTW lf;
    lf.lfHeight = -height;
    lf.lfWeight = bold ? FW_BOLD : FW_NORMAL;
    std::memcpy(lf.lfFaceName, u"Tahoma", 7 * sizeof(char16_t));
    return CreateFontIndirectW(&lf);
}

void fill(HDC dc, const RECT& r, COLORREF c) {
    HBRUSH b = CreateSolidBrush(c);
    FillRect(dc, &r, b);
    DeleteObject(b);
}

RECT DeviceShell::ok_rect(const ShellLayout& l, HDC) const {
    const int pad = std::max(2, l.bar / 8);
    const int width = l.bar * 3 / 2;
    return RECT{l.width - width - pad, pad, l.width - pad, l.bar - pad};
}

void DeviceShell::draw_title_bar(HDC dc, const ShellLayout& l, const Scene& s) {
    if (l.bar <= 0) return;
    fill(dc, l.title_bar, kBarColour);
    fill(dc, RECT{0, l.bar - 1, l.width, l.bar}, kBarLine);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, kBarText);
    HFONT font = chrome_font(l.bar * 9 / 20, true);
    HGDIOBJ old = SelectObject(dc, font);
    const bool ok = !l.smartphone && s.front && s.front->done_button;
    const RECT ok_place = ok_rect(l, dc);
    if (s.front && !s.front->title.empty()) {
        RECT text{l.bar / 4, 0, ok ? ok_place.left - 2 : l.width - l.bar / 4, l.bar - 1};
        DrawTextW(dc, s.front->title.c_str(), int(s.front->title.size()), &text,
                  DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
    }
    if (ok) {
        HPEN pen = CreatePen(PS_SOLID, 1, kBarText);
        HGDIOBJ old_pen = SelectObject(dc, pen);
        HGDIOBJ old_brush = SelectObject(dc, GetStockObject(NULL_BRUSH));
        Rectangle(dc, ok_place.left, ok_place.top, ok_place.right, ok_place.bottom);
        SelectObject(dc, old_brush);
        SelectObject(dc, old_pen);
        DeleteObject(pen);
        RECT text = ok_place;
        DrawTextW(dc, u"ok", 2, &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
    SelectObject(dc, old);
    DeleteObject(font);
}

void DeviceShell::draw_panel(HDC dc, const ShellLayout& l) {
    const RECT panel = input_panel_rect();
    fill(dc, panel, kPanelColour);
    HFONT font = chrome_font(std::max(6, (panel.bottom - panel.top) / 5 * 3 / 5), false);
    HGDIOBJ old = SelectObject(dc, font);
    HPEN pen = CreatePen(PS_SOLID, 1, kKeyEdge);
    HGDIOBJ old_pen = SelectObject(dc, pen);
    HBRUSH key_brush = CreateSolidBrush(kKeyColour);
    HGDIOBJ old_brush = SelectObject(dc, key_brush);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, kKeyText);
    const int gap = std::max(1, l.dpi / 96);
    for (const PanelKey& k : panel_keys(panel)) {
        RECT r{k.rect.left + gap, k.rect.top + gap, k.rect.right - gap, k.rect.bottom - gap};
        Rectangle(dc, r.left, r.top, r.right, r.bottom);
        const std::u16string label = k.label;
        DrawTextW(dc, label.c_str(), int(label.size()), &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
    SelectObject(dc, old_brush);
    DeleteObject(key_brush);
    SelectObject(dc, old_pen);
    DeleteObject(pen);
    SelectObject(dc, old);
    DeleteObject(font);
}

void DeviceShell::compose(bool present) {
    std::lock_guard lock(compose_mutex_);
    if (!device_exists()) return;
    const ShellLayout l = shell_layout();
    const Scene s = scene();
    {
        std::lock_guard screen_lock(display_.screen_mutex());
        auto screen = display_.screen();
        screen->fill(0);
        HDC dc = gdi::create_surface_dc(screen, POINT{0, 0}, RECT{0, 0, screen->width(), screen->height()});
        // The menu bar's place, until a program's bar covers it.
        if (l.bar > 0) {
            fill(dc, l.menu_bar, kBarColour);
            fill(dc, RECT{0, l.menu_bar.top, l.width, l.menu_bar.top + 1}, kBarLine);
        }
        const RECT all{0, 0, screen->width(), screen->height()};
        for (auto it = s.windows.rbegin(); it != s.windows.rend(); ++it) {
            const RECT place = intersect(it->rect, all);
            if (IsRectEmpty(place)) continue;
            auto picture = PictureMapping::open_for_reading(it->hwnd);
            for (int y = place.top; y < place.bottom; ++y) {
                std::uint32_t* out = screen->row(y);
                const int py = y - it->rect.top;
                for (int x = place.left; x < place.right; ++x) {
                    const int px = x - it->rect.left;
                    // A window that has not painted yet shows black.
                    out[x] = picture && px < picture->width() && py < picture->height()
                                 ? screen->fit(picture->pixels()[size_t(py) * size_t(picture->width()) + size_t(px)])
                                 : 0;
                }
            }
        }
        draw_title_bar(dc, l, s);
        if (!l.smartphone && input_panel_shown()) draw_panel(dc, l);
        DeleteDC(dc);
    }
    if (present)
        display_.present();
    else
        present_pending_ = true;
}

void DeviceShell::forward(std::uint32_t pid, InputEvent e, HWND window) {
    e.window = reinterpret_cast<std::uintptr_t>(window);
    route_to_process(pid, {e});
}

void DeviceShell::route(const InputEvent& e) {
    using Kind = InputEvent::Kind;
    const ShellLayout l = shell_layout();
    switch (e.kind) {
    case Kind::stylus_down: {
        const Scene s = scene();
        grab_ = Grab::none;
        // The program in front holding the capture takes the stylus wherever
        // it goes down (a popup menu closes on a tap outside it).
        if (!s.windows.empty() && holds_capture(s.windows.front().pid)) {
            grab_ = Grab::window;
            grab_pid_ = s.windows.front().pid;
            grab_window_ = nullptr;
            forward(grab_pid_, e, nullptr);
            return;
        }
        if (l.bar > 0 && inside(l.title_bar, e.x, e.y)) {
            grab_ = Grab::chrome;
            if (!l.smartphone && s.front && s.front->done_button && inside(ok_rect(l, nullptr), e.x, e.y)) {
                grab_ = Grab::ok_button;
                ok_window_ = s.front->hwnd;
            }
            return;
        }
        if (!l.smartphone && input_panel_shown() && inside(input_panel_rect(), e.x, e.y)) {
            grab_ = Grab::chrome;
            for (const PanelKey& k : panel_keys(input_panel_rect())) {
                if (!inside(k.rect, e.x, e.y)) continue;
                if (s.windows.empty()) break;
                const TableEntry& front = s.windows.front();
                if (k.ch) {
                    InputEvent c;
                    c.kind = Kind::character;
                    c.ch = k.ch;
                    forward(front.pid, c, front.hwnd);
                } else {
                    InputEvent key;
                    key.key = k.vk;
                    key.kind = Kind::key_down;
                    forward(front.pid, key, front.hwnd);
                    key.kind = Kind::key_up;
                    forward(front.pid, key, front.hwnd);
                }
                break;
            }
            return;
        }
        for (const auto& w : s.windows) {
            if (!inside(w.rect, e.x, e.y)) continue;
            grab_ = Grab::window;
            grab_pid_ = w.pid;
            grab_window_ = w.hwnd;
            forward(w.pid, e, w.hwnd);
            break;
        }
        return;
    }
    case Kind::stylus_move:
        if (grab_ == Grab::window) forward(grab_pid_, e, grab_window_);
        return;
    case Kind::stylus_up:
        if (grab_ == Grab::window) forward(grab_pid_, e, grab_window_);
        if (grab_ == Grab::ok_button && inside(ok_rect(l, nullptr), e.x, e.y) && ok_window_)
            PostMessage(ok_window_, WM_COMMAND, IDOK, 0);
        grab_ = Grab::none;
        return;
    case Kind::key_down:
    case Kind::key_up:
    case Kind::character: {
        const Scene s = scene();
        if (!s.windows.empty()) forward(s.windows.front().pid, e, s.windows.front().hwnd);
        return;
    }
    case Kind::quit: {
        // The device's window was closed: every program hears it, the shell ends.
        std::set<std::uint32_t> told;
        for (const auto& w : read_window_table())
            if (w.pid != self_ && told.insert(w.pid).second) forward(w.pid, e, nullptr);
        stop_ = true;
        return;
    }
    }
}

void DeviceShell::resize() {
    DisplayConfig c = display_config_from_profile();
    c.zoom = display_.config().zoom;
    display_.reconfigure(c);
    std::set<std::uint32_t> told;
    for (const auto& w : read_window_table())
        if (w.pid != self_ && told.insert(w.pid).second) tell_screen_changed(w.pid);
    PostMessage(HWND_BROADCAST(), WM_SETTINGCHANGE, SETTINGCHANGE_RESET, 0);
    dirty_ = true;
}

// Every quarter second: programs that ended, pictures nobody draws any
// more, and whether any program still has a window.
void DeviceShell::look_around() {
    bool clients = false;
    // What the screen is made of, to compose again only when it changed.
    // The display power is in it: another program may switch the screen.
    std::string made_of = std::to_string(input_panel_shown()) + std::to_string(display_.config().width) +
                          (display_.powered() ? "+" : "-");
    for (const auto& w : read_window_table()) {
        clients = clients || w.pid != self_;
        made_of += std::to_string(reinterpret_cast<std::uintptr_t>(w.hwnd)) + ":" + std::to_string(w.z) + ":" +
                   std::to_string(w.visible) + std::to_string(w.done_button) + ":" + std::to_string(w.rect.left) + "," +
                   std::to_string(w.rect.top) + "," + std::to_string(w.rect.right) + "," +
                   std::to_string(w.rect.bottom) + ":" + std::to_string(std::hash<std::u16string>{}(w.title)) + ":";
        if (w.visible)
            if (auto picture = PictureMapping::open_for_reading(w.hwnd)) made_of += std::to_string(picture->serial());
        made_of += ";";
    }
    if (made_of != made_of_) {
        made_of_ = made_of;
        dirty_ = true;
    }
    const auto now = std::chrono::steady_clock::now();
    if (clients) last_client_ = now;
    const long idle = device_profile().get_int("shell_idle_seconds", 30);
    if (idle >= 0 && now - last_client_ > std::chrono::seconds(idle)) stop_ = true;
    std::error_code ec;
    for (auto it = fs::directory_iterator(run_path("pictures"), ec); !ec && it != fs::directory_iterator();
         it.increment(ec)) {
        const std::string stem = it->path().stem().string();
        const auto value = std::strtoull(stem.c_str(), nullptr, 16);
        const auto pid = std::uint32_t(value >> 32);
        if (!process_is_alive(pid, 0) && !fs::exists(run_path("windows") / (stem + ".win"))) {
            std::error_code gone;
            fs::remove(it->path(), gone);
        }
    }
}

int DeviceShell::run() {
    ensure_message_listener();
    {
        // The shell first: whoever finds the display in this process's hands
        // must find it named as the shell (leaving, the display goes first).
        const std::string me = std::to_string(self_) + " " + std::to_string(process_start_time(self_)) + "\n";
        for (const char* name : {"shell", "display"}) {
            const fs::path tmp = run_path(".shell-owner");
            std::ofstream(tmp, std::ios::trunc) << me;
            std::error_code ec;
            fs::rename(tmp, run_path(name), ec);
        }
    }
    // The Smartphone's title bar answers programs that look for it.
    if (shell_layout().smartphone) {
        WNDCLASS wc{};
        wc.lpfnWndProc = [](HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) -> LRESULT {
            if (message == WM_USER) compose_screen();
            return DefWindowProc(hwnd, message, wparam, lparam);
        };
        wc.lpszClassName = u"tray";
        RegisterClass(&wc);
        CreateWindowEx(0, u"tray", u"tray", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    }
    auto next_look = std::chrono::steady_clock::now();
    while (!stop_) {
        if (!device_exists()) break;
        MSG m;
        while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&m);
            DispatchMessage(&m);
        }
        InputEvent e;
        while (!stop_ && display_.poll_event(e)) route(e);
        if (resize_.exchange(false)) resize();
        const auto now = std::chrono::steady_clock::now();
        if (now >= next_look) {
            look_around();
            next_look = now + std::chrono::milliseconds(250);
        }
        if (dirty_.exchange(false))
            compose(true);
        else if (present_pending_.exchange(false))
            display_.present();
        display_.wait_event(std::chrono::milliseconds(20));
    }
    // Leave the owner files only when they still name this shell.
    for (const char* name : {"display", "shell"}) {
        std::ifstream in(run_path(name));
        std::uint32_t pid = 0;
        if ((in >> pid) && pid == self_) {
            std::error_code ec;
            fs::remove(run_path(name), ec);
        }
    }
    return 0;
}

DeviceShell* running_shell = nullptr;

}  // namespace

int run_device_shell() {
    if (!device_exists()) {
        std::fprintf(stderr, "deviceshell: no device at %s\n", device_root().c_str());
        return 1;
    }
    // One shell per device: the lock is held while it shows the screen. A
    // shell that was just stopped may still be on its way out.
    const int lock = ::open((device_run_dir() / "shell.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lock < 0) return 1;
    bool locked = false;
    for (int i = 0; i < 100 && !(locked = ::flock(lock, LOCK_EX | LOCK_NB) == 0); ++i) {
        if (device_shell_process()) break;  // another one is up: nothing to do
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (!locked) {
        ::close(lock);
        return 0;
    }
    set_display_role(DisplayRole::device_screen);
    shutdown_display();
    DeviceShell shell(display());
    running_shell = &shell;
    set_device_composer([] { running_shell->mark_dirty(); });
    set_screenshot_hook([] { running_shell->compose_for_screenshot(); });
    set_shell_request_handler([](const std::string& text) { return running_shell->request(text); });
    const int status = shell.run();
    set_shell_request_handler(nullptr);
    set_screenshot_hook(nullptr);
    ::close(lock);  // a new shell may start while this process ends
    return status;
}

}  // namespace ce
