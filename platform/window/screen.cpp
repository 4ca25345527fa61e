#include "platform/window/screen.h"

#include "platform/device/device.h"
#include "platform/display/virtual_keys.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/gdi_surface.h"
#include "platform/window/device_shell.h"
#include "platform/window/picture_file_internal.h"
#include "platform/window/window_internal.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <map>

namespace ce {

using namespace detail;

namespace {

RECT intersect(const RECT& a, const RECT& b) {
    return RECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                std::min(a.bottom, b.bottom)};
}

RECT offset(RECT r, int dx, int dy) {
    return RECT{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

int width_of(const RECT& r) {
    return r.right - r.left;
}
int height_of(const RECT& r) {
    return r.bottom - r.top;
}

// Pictures of top-level windows, by handle.
std::mutex pictures_mutex;
std::map<HWND, std::shared_ptr<gdi::Surface>>& pictures() {
    static auto* p = new std::map<HWND, std::shared_ptr<gdi::Surface>>;
    return *p;
}

std::shared_ptr<gdi::Surface> picture_for(HWND top, int width, int height, int depth) {
    std::lock_guard lock(pictures_mutex);
    auto& slot = pictures()[top];
    width = std::max(1, width);
    height = std::max(1, height);
    if (slot && slot->width() == width && slot->height() == height && slot->bits_per_pixel() == depth) return slot;
    auto fresh = std::make_shared<gdi::Surface>(width, height, depth);
    if (slot) {  // a resized window keeps what it showed
        const int w = std::min(width, slot->width()), h = std::min(height, slot->height());
        for (int y = 0; y < h; ++y) std::copy_n(slot->row(y), w, fresh->row(y));
    }
    slot = fresh;
    return slot;
}

std::atomic<DWORD> input_thread{0};

// <run>/display: "pid start-time" of the process that shows the screen.
std::filesystem::path owner_file() {
    return run_dir_path() / "display";
}

void claim_display() {
    static std::mutex m;
    static std::string claimed_dir;
    static std::chrono::steady_clock::time_point next_look;
    std::lock_guard lock(m);
    const std::string dir = device_run_dir().string();
    const auto now = std::chrono::steady_clock::now();
    // Once this process shows the screen, or another one did when we last
    // looked (less than a second ago), there is nothing to do.
    if (claimed_dir == dir && now < next_look) return;
    claimed_dir = dir;
    next_look = now + std::chrono::seconds(1);
    const DWORD owner = display_owner_process();
    if (owner == DWORD(::getpid())) {
        next_look = std::chrono::steady_clock::time_point::max();
        return;
    }
    if (owner != 0) return;  // another program shows the screen
    ensure_message_listener();
    const std::uint32_t me = std::uint32_t(::getpid());
    const auto tmp = device_run_dir() / (".display-" + std::to_string(me));
    {
        std::ofstream out(tmp, std::ios::trunc);
        out << me << " " << process_start_time(me) << "\n";
    }
    std::error_code ec;
    std::filesystem::rename(tmp, owner_file(), ec);
    if (!ec) next_look = std::chrono::steady_clock::time_point::max();
}

void wake_input_thread() {
    if (auto q = queue_of_thread(input_thread.load())) {
        std::lock_guard lock(q->m);
        q->changed();
    }
}

// Whether this process draws for the device shell (else it shows the
// screen itself). Decided once per device by the first paint.
std::mutex shell_choice_mutex;
std::string shell_choice_dir;
bool shell_chosen = false;

bool uses_device_shell() {
    if (display_role() == DisplayRole::device_screen && display_owner_process() == DWORD(::getpid())) return false;
    std::lock_guard lock(shell_choice_mutex);
    const std::string dir = device_run_dir().string();
    if (shell_choice_dir != dir) {
        shell_choice_dir = dir;
        shell_chosen = ensure_device_shell();
        // Without a shell this program shows the screen, in the profile's backend.
        const DisplayRole wanted = shell_chosen ? DisplayRole::client : DisplayRole::device_screen;
        if (display_role() != wanted) {
            set_display_role(wanted);
            Display* open = display_if_open();
            const std::string backend =
                wanted == DisplayRole::client ? "headless" : device_profile().get("display", "headless");
            if (open && open->backend() != backend) shutdown_display();
        }
    }
    return shell_chosen;
}

// The display for painting, opened by the first painting thread, which
// then pumps its events.
Display& painting_display() {
    const bool shell = uses_device_shell();
    Display& d = display();
    DWORD expected = input_thread.load();
    if (expected == 0 || !queue_of_thread(expected))
        input_thread.compare_exchange_strong(expected, GetCurrentThreadId());
    d.set_event_listener(wake_input_thread);
    if (shell)
        ensure_message_listener();
    else
        claim_display();
    return d;
}

// Pictures shared with the device shell, by handle.
std::mutex exported_mutex;
std::map<HWND, std::unique_ptr<PictureMapping>>& exported() {
    static auto* e = new std::map<HWND, std::unique_ptr<PictureMapping>>;
    return *e;
}

void export_pictures(const std::vector<std::pair<HWND, std::shared_ptr<gdi::Surface>>>& shown) {
    std::lock_guard lock(exported_mutex);
    for (const auto& [hwnd, picture] : shown) {
        if (!picture) continue;
        auto& slot = exported()[hwnd];
        if (!slot || slot->width() != picture->width() || slot->height() != picture->height()) {
            slot.reset();
            slot = PictureMapping::open_for_writing(hwnd, picture->width(), picture->height());
            if (!slot) continue;
        }
        std::uint32_t* out = slot->pixels();
        const int w = picture->width();
        for (int y = 0; y < picture->height(); ++y) std::copy_n(picture->row(y), w, out + size_t(y) * size_t(w));
        // Release: a shell that reads the new serial also reads these pixels.
        std::atomic_ref(slot->header()->serial).fetch_add(1, std::memory_order_release);
    }
}

// A shell that went away (stopped, or it failed) comes back with the next
// paint, at most once a second, and shows the pictures already shared.
void restart_shell() {
    static std::mutex m;
    static std::chrono::steady_clock::time_point next_try;
    std::lock_guard lock(m);
    const auto now = std::chrono::steady_clock::now();
    if (now < next_try) return;
    next_try = now + std::chrono::seconds(1);
    if (ensure_device_shell()) shell_request("wake");
}

// Set by the shell's notice that the screen has a new size.
std::atomic<bool> screen_resized{false};
std::function<void()> device_composer;

// A DC on the picture of hwnd's top-level window; limit is in hwnd's client
// coordinates (null: the whole client area).
HDC make_window_dc(HWND hwnd, const RECT* limit) {
    if (!hwnd || !is_local_handle(hwnd)) return nullptr;
    HWND top = nullptr;
    RECT bounds{}, top_rect{};
    POINT origin{0, 0};
    {
        std::lock_guard lock(windows_mutex());
        Window* w = find_window_locked(hwnd);
        if (!w || w->destroying) return nullptr;
        // Walk up to the top-level window, narrowing to each client area.
        bounds = RECT{0, 0, width_of(w->rect), height_of(w->rect)};
        if (limit) bounds = intersect(bounds, *limit);
        const Window* p = w;
        while (!p->top_level()) {
            origin.x += p->rect.left;
            origin.y += p->rect.top;
            bounds = offset(bounds, p->rect.left, p->rect.top);
            p = find_window_locked(p->parent);
            if (!p) return nullptr;
            bounds = intersect(bounds, RECT{0, 0, width_of(p->rect), height_of(p->rect)});
        }
        top = p->handle;
        top_rect = p->rect;
    }
    Display& d = painting_display();
    auto picture = picture_for(top, width_of(top_rect), height_of(top_rect), d.config().depth);
    bounds = intersect(bounds, RECT{0, 0, picture->width(), picture->height()});
    if (IsRectEmpty(bounds)) bounds = RECT{origin.x, origin.y, origin.x, origin.y};
    return gdi::create_surface_dc(std::move(picture), origin, bounds, hwnd);
}

class ScreenProvider final : public WindowDcProvider {
public:
    HDC acquire_window_dc(HWND hwnd, const RECT& paint_rect) override { return make_window_dc(hwnd, &paint_rect); }
    // ReleaseDC composes the screen (the GDI's release hook).
    void release_window_dc(HWND hwnd, HDC dc) override { ReleaseDC(hwnd, dc); }
};

}  // namespace

namespace detail {

void pump_display_input() {
    if (input_thread.load() != GetCurrentThreadId()) return;
    Display* d = display_if_open();
    if (!d) return;
    if (screen_resized.exchange(false)) {
        DisplayConfig c = display_config_from_profile();
        c.zoom = d->config().zoom;
        d->reconfigure(c);
        compose_screen();
    }
    InputEvent e;
    while (d->poll_event(e)) route_input_event(e);
}

bool input_thread_polls() {
    if (input_thread.load() != GetCurrentThreadId()) return false;
    Display* d = display_if_open();
    return d && d->polls_host_events();
}

void screen_area_changed(HWND hwnd, const RECT& old_screen_rect, bool was_visible) {
    if (!display_if_open()) return;
    std::vector<std::pair<HWND, RECT>> exposed;
    bool is_child = false;
    {
        std::lock_guard lock(windows_mutex());
        if (Window* w = find_window_locked(hwnd)) is_child = !w->top_level() && effectively_visible_locked(*w);
        if (was_visible && !IsRectEmpty(old_screen_rect)) {
            for (auto& w : all_windows_locked()) {
                if (w->destroying || !effectively_visible_locked(*w) || is_descendant_or_self(w->handle, hwnd))
                    continue;
                const RECT r = screen_rect_locked(*w);
                const RECT area = intersect(r, old_screen_rect);
                if (!IsRectEmpty(area)) exposed.emplace_back(w->handle, offset(area, -r.left, -r.top));
            }
        }
    }
    for (auto& [h, r] : exposed) InvalidateRect(h, &r, 1);
    // A child's picture is part of its parent's: at its new place it paints again.
    if (is_child) InvalidateRect(hwnd, nullptr, 1);
    compose_screen();
}

void forget_window_picture(HWND hwnd) {
    {
        std::lock_guard lock(pictures_mutex);
        pictures().erase(hwnd);
    }
    std::lock_guard lock(exported_mutex);
    if (exported().erase(hwnd)) {
        std::error_code ec;
        std::filesystem::remove(picture_path(hwnd), ec);
    }
}

void screen_table_changed() {
    if (device_composer) {
        device_composer();
        return;
    }
    // Only a program that draws for the shell has anything to tell it.
    bool shell;
    {
        std::lock_guard lock(shell_choice_mutex);
        shell = shell_chosen && shell_choice_dir == run_dir_path().string();
    }
    if (shell && !shell_request("wake")) restart_shell();
}

void local_screen_changed() {
    screen_resized = true;
    wake_input_thread();
}

void set_device_composer(std::function<void()> composer) {
    device_composer = std::move(composer);
}

}  // namespace detail

WindowDcProvider& screen_dc_provider() {
    static ScreenProvider* p = new ScreenProvider;
    return *p;
}

void connect_screen() {
    set_window_dc_provider(&screen_dc_provider());
    gdi::set_window_dc_source([](HWND hwnd) { return make_window_dc(hwnd, nullptr); });
    gdi::set_window_dc_released([](HWND) { compose_screen(); });
}

void compose_screen() {
    if (device_composer) {  // the shell's own windows are its chrome
        device_composer();
        return;
    }
    Display* d = display_if_open();
    if (!d) return;
    struct Shown {
        HWND hwnd;
        RECT rect;
        std::uint64_t z;
    };
    std::vector<Shown> shown;
    {
        std::lock_guard lock(windows_mutex());
        for (auto& w : all_windows_locked())
            if (w->top_level() && (w->style & WS_VISIBLE) && !w->destroying)
                shown.push_back(Shown{w->handle, w->rect, w->z});
    }
    std::sort(shown.begin(), shown.end(), [](const Shown& a, const Shown& b) { return a.z < b.z; });
    std::vector<std::pair<RECT, std::shared_ptr<gdi::Surface>>> layers;
    std::vector<std::pair<HWND, std::shared_ptr<gdi::Surface>>> for_shell;
    {
        std::lock_guard lock(pictures_mutex);
        for (const Shown& s : shown) {
            auto it = pictures().find(s.hwnd);
            layers.emplace_back(s.rect, it == pictures().end() ? nullptr : it->second);
            for_shell.emplace_back(s.hwnd, layers.back().second);
        }
    }
    bool shell;
    {
        std::lock_guard lock(shell_choice_mutex);
        shell = shell_chosen && shell_choice_dir == run_dir_path().string();
    }
    if (shell) {
        export_pictures(for_shell);
        if (!shell_request("wake")) restart_shell();
    }
    {
        std::lock_guard lock(d->screen_mutex());
        gdi::Surface& screen = *d->screen();
        screen.fill(0);
        for (auto& [rect, picture] : layers) {
            const RECT on_screen = intersect(rect, RECT{0, 0, screen.width(), screen.height()});
            for (int y = on_screen.top; y < on_screen.bottom; ++y) {
                std::uint32_t* out = screen.row(y);
                const int py = y - rect.top;
                for (int x = on_screen.left; x < on_screen.right; ++x) {
                    const int px = x - rect.left;
                    // A window that has not painted yet shows black.
                    out[x] = picture && px < picture->width() && py < picture->height()
                                 ? screen.fit(picture->pixel(px, py))
                                 : 0;
                }
            }
        }
    }
    d->present();
}

DWORD display_owner_process() {
    std::ifstream in(owner_file());
    std::uint32_t pid = 0;
    std::uint64_t start = 0;
    if (!(in >> pid >> start)) return 0;
    return process_is_alive(pid, start) ? pid : 0;
}

namespace {
struct ConnectAtStart {
    ConnectAtStart() { connect_screen(); }
} connect_at_start;
}  // namespace

}  // namespace ce
