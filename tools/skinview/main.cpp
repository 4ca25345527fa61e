// skinview: a device program showing one form of a compiled skin as the
// skin describes it (background, pictures, labels). Its window covers the
// screen and paints the form on WM_PAINT; it runs until the window closes
// (Esc, or the sdl window's close button). With --screenshot it saves the
// screen once painted and, headless, ends there.
//
//   skinview SKIN [--form NAME] [--screenshot FILE.png]
//
// SKIN is a device path ("\Program Files\Voxtrel\skins\sample\sample.skin")
// or a host file; a host file's folder is copied into the device's
// "\Temp\skinview" first, so that its pictures come along.
#include "foundation/text.h"
#include "platform/device/device.h"
#include "platform/device/device_path.h"
#include "platform/display/display.h"
#include "platform/display/virtual_keys.h"
#include "platform/window/paint.h"
#include "platform/window/window.h"
#include "skin/canvas.h"
#include "skin/properties.h"
#include "skin/screen_metrics.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

int usage() {
    std::fprintf(stderr, "usage: skinview SKIN [--form NAME] [--screenshot FILE.png]\n");
    return 2;
}

int alignment_index(const std::u16string& name) {
    if (name == u"CENTER" || name == u"VCENTER") return 1;
    if (name == u"RIGHT" || name == u"BOTTOM") return 2;
    return 0;
}

// The device path of the skin, copying a host file's folder into the device.
std::u16string device_skin_path(const std::string& argument) {
    if (!argument.empty() && argument[0] == '\\') return narrow_to_wide(argument);
    const std::filesystem::path host = std::filesystem::absolute(argument);
    if (!std::filesystem::is_regular_file(host)) return {};
    const std::filesystem::path target = ce::device_root() / "Temp" / "skinview";
    std::error_code ec;
    std::filesystem::remove_all(target, ec);
    std::filesystem::create_directories(target, ec);
    for (const auto& entry : std::filesystem::directory_iterator(host.parent_path(), ec))
        if (entry.is_regular_file())
            std::filesystem::copy_file(entry.path(), target / entry.path().filename(),
                                       std::filesystem::copy_options::overwrite_existing, ec);
    return u"\\Temp\\skinview\\" + narrow_to_wide(host.filename().string());
}

// What the form's controls show: pictures and texts, in creation order.
void draw_form(skin::Properties& skin, const std::u16string& form, skin::Canvas& canvas, skin::Point origin) {
    const skin::Point size = skin.get_form_point(form, u"Size", {0, 0});
    canvas.fill_rect(origin, size, skin::Color{255, 255, 255, 255});
    skin.get_form_picture(form, u"Background", {}).draw(canvas, origin, size);
    const int count = skin.get_control_count(form);
    for (int i = 0; i < count; ++i) {
        const skin::ControlEntry entry = skin.get_control_entry(form, i);
        const skin::Point position = origin + skin.get_point(form, entry.name, u"Position", {0, 0});
        const skin::Point extent = skin.get_point(form, entry.name, u"Size", {0, 0});
        skin.get_picture(form, entry.name, u"Picture", {}).draw(canvas, position, extent);
        const std::u16string text = skin.get_string(form, entry.name, u"Text", u"");
        if (text.empty()) continue;
        const skin::FontRef font = skin.get_font(form, entry.name, u"Normal", {});
        const skin::Color color = skin.get_color(form, entry.name, u"Normal", skin::Color{0, 0, 0, 255});
        const int horizontal = alignment_index(skin.get_string(form, entry.name, u"HAlignment", u"LEFT"));
        const int vertical = alignment_index(skin.get_string(form, entry.name, u"VAlignment", u"TOP"));
        font.draw_text_ellipsis(canvas, color, text, position, extent, horizontal, vertical);
    }
}

struct Viewer {
    skin::Properties* skin = nullptr;
    std::u16string form;
    std::string screenshot;
    bool saved = false;
    int result = 0;
};
Viewer viewer;

void paint(ce::HWND hwnd) {
    ce::PAINTSTRUCT ps;
    const ce::HDC dc = ce::BeginPaint(hwnd, &ps);
    ce::RECT client;
    ce::GetClientRect(hwnd, &client);
    const skin::Point size{client.right - client.left, client.bottom - client.top};
    {
        skin::Canvas canvas(dc, {0, 0}, size);
        canvas.fill_rect({0, 0}, size, skin::Color{0x40, 0x40, 0x40, 255});
        // The window sits at the screen's corner, so the work area's screen
        // position is also its place in the window.
        draw_form(*viewer.skin, viewer.form, canvas, skin::get_work_area().origin);
    }
    ce::EndPaint(hwnd, &ps);
    if (viewer.screenshot.empty() || viewer.saved) return;
    // EndPaint composed the screen, so the display shows the whole form now.
    viewer.saved = true;
    if (!ce::display().save_screenshot(viewer.screenshot)) {
        std::fprintf(stderr, "skinview: cannot write %s\n", viewer.screenshot.c_str());
        viewer.result = 1;
        ce::DestroyWindow(hwnd);
    } else if (ce::device_profile().get("display", "headless") != "sdl") {
        // Nobody will see the window on a headless device: done.
        ce::DestroyWindow(hwnd);
    }
}

ce::LRESULT view_proc(ce::HWND hwnd, ce::UINT message, ce::WPARAM wparam, ce::LPARAM lparam) {
    switch (message) {
    case ce::WM_PAINT:
        paint(hwnd);
        return 0;
    case ce::WM_KEYDOWN:
        if (wparam == ce::VK_ESCAPE) ce::DestroyWindow(hwnd);
        return 0;
    case ce::WM_DESTROY:
        ce::PostQuitMessage(viewer.result);
        return 0;
    default:
        return ce::DefWindowProc(hwnd, message, wparam, lparam);
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::string skin_argument, form = "FormSample", screenshot;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--form" && i + 1 < argc)
            form = argv[++i];
        else if (a == "--screenshot" && i + 1 < argc)
            screenshot = argv[++i];
        else if (!a.empty() && a[0] == '-')
            return usage();
        else if (skin_argument.empty())
            skin_argument = a;
        else
            return usage();
    }
    if (skin_argument.empty()) return usage();

    const std::u16string path = device_skin_path(skin_argument);
    if (path.empty()) {
        std::fprintf(stderr, "skinview: %s: no such skin file\n", skin_argument.c_str());
        return 1;
    }
    const skin::Point screen = skin::get_screen_size();
    skin::Properties skin(path, screen, {0, 0});
    if (!skin.has_skin() || !skin.check_version(u"", screen)) {
        std::fprintf(stderr, "skinview: %s holds no skin for this device\n", skin_argument.c_str());
        return 1;
    }
    const std::u16string form_name = narrow_to_wide(form);
    if (!skin.impl().select_form(form_name)) {
        std::fprintf(stderr, "skinview: the skin has no variant of %s that fits the screen\n", form.c_str());
        return 1;
    }

    viewer.skin = &skin;
    viewer.form = form_name;
    viewer.screenshot = screenshot;
    ce::WNDCLASS wc{};
    wc.lpfnWndProc = view_proc;
    wc.lpszClassName = u"SkinView";
    ce::RegisterClass(&wc);
    const ce::HWND hwnd = ce::CreateWindowEx(0, wc.lpszClassName, u"skinview", ce::WS_VISIBLE, ce::CW_USEDEFAULT, 0,
                                             ce::CW_USEDEFAULT, 0, nullptr, nullptr, nullptr, nullptr);
    if (!hwnd) {
        std::fprintf(stderr, "skinview: cannot create its window\n");
        return 1;
    }
    ce::MSG message;
    while (ce::GetMessage(&message, nullptr, 0, 0) > 0) {
        ce::TranslateMessage(&message);
        ce::DispatchMessage(&message);
    }
    if (ce::IsWindow(hwnd)) ce::DestroyWindow(hwnd);
    skin::release_screen_dc();
    return viewer.result;
}
