// skinview: a device program showing one form of a compiled skin as the
// skin describes it (background, pictures, labels). Its window covers the
// screen and paints the form on WM_PAINT; it runs until the window closes
// (Esc, or the sdl window's close button). With --screenshot it saves the
// screen once painted and, headless, ends there.
//
//   skinview SKIN [--form NAME] [--screenshot FILE.png] [--language FILE.lng]
//            [--text NAME=TEXT] [--value NAME=F] [--rows NAME=A|*B|C]
//            [--bounds NAME=OTHER] [--hide NAME] [--checked NAME] [--focus NAME]
//
// The options stage what the program would show: a control's text, a bar's
// value (0 to 1), a list's rows ("*" marks a selected one), a control placed
// at another control's design bounds, hidden, checked or focused controls.
//
// SKIN is a device path ("\Program Files\Voxtrel\skins\sample\sample.skin")
// or a host file; a host file's folder is copied into the device's
// "\Temp\skinview" first, so that its pictures come along.
#include "foundation/text.h"
#include "platform/device/device.h"
#include "platform/device/device_path.h"
#include "platform/display/display.h"
#include "platform/display/virtual_keys.h"
#include "platform/kernel/host_text.h"
#include "platform/window/paint.h"
#include "platform/window/window.h"
#include "skin/canvas.h"
#include "skin/font.h"
#include "skin/label.h"
#include "skin/picture_control.h"
#include "skin/properties.h"
#include "skin/screen_metrics.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace {

int usage() {
    std::fprintf(stderr,
                 "usage: skinview SKIN [--form NAME] [--screenshot FILE.png] [--language FILE.lng]\n"
                 "                [--text NAME=TEXT] [--value NAME=F] [--rows NAME=A|*B] [--bounds NAME=OTHER]\n"
                 "                [--hide NAME] [--checked NAME] [--focus NAME]\n");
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

// What a person asked to see beyond the skin itself: the texts, values,
// rows and states the program would give its controls.
struct Staging {
    std::map<std::u16string, std::u16string> texts;              // --text NAME=TEXT
    std::map<std::u16string, double> values;                     // --value NAME=F
    std::map<std::u16string, std::u16string> bounds;             // --bounds NAME=OTHER
    std::map<std::u16string, std::vector<std::u16string>> rows;  // --rows NAME=A|*B|C
    std::set<std::u16string> hidden, checked, focused;
};
Staging staging;

// Rows of a list as the file list draws them: the row look, the location
// icon and the name; a row written "*NAME" is selected.
void draw_rows(skin::Properties& skin, const std::u16string& form, const std::u16string& name, skin::Canvas& canvas,
               skin::Point position, skin::Point extent) {
    const auto found = staging.rows.find(name);
    if (found == staging.rows.end()) return;
    const int height = skin.get_scaled_int(form, name, u"ItemHeight", 20);
    const int indent = skin.get_scaled_int(form, name, u"IndentWidth", 0);
    const int icon_width = skin.get_scaled_int(form, name, u"IconWidth", 0);
    // A list of recordings shows where each lies, a check list its marks.
    const skin::PictureRef location = skin.get_picture(form, name, u"IconMainMemory", {});
    const skin::PictureRef unchecked = skin.get_picture(form, name, u"IconUnchecked", location);
    const skin::PictureRef checked = skin.get_picture(form, name, u"IconChecked", location);
    int y = position.y;
    for (std::u16string row : found->second) {
        if (y + height > position.y + extent.y) break;
        const bool selected = !row.empty() && row[0] == u'*';
        if (selected) row.erase(0, 1);
        const std::u16string look = selected ? u"ItemSelection" : u"ItemNormal";
        skin.get_picture(form, name, look, skin.get_picture(form, name, u"ItemNormal", {}))
            .draw(canvas, {position.x, y}, {extent.x, height});
        const skin::PictureRef& icon = selected ? checked : unchecked;
        const skin::Point icon_size = icon.size();
        icon.draw(canvas, {position.x + indent, y + (height - icon_size.y) / 2}, icon_size);
        const skin::FontRef font = skin.get_font(form, name, u"ItemNormal", {});
        const skin::Color color = skin.get_color(form, name, look, skin::Color{0, 0, 0, 255});
        const int x = position.x + indent + icon_width;
        font.draw_text_ellipsis(canvas, color, row, {x, y}, {position.x + extent.x - x - 4, height - 1}, 0, 1);
        y += height;
    }
}

// What the form's controls show: pictures and texts, lowest ZOrder first
// and, among equal ones, the later made first (it lies lower). A control
// with a FormTemplate shows its template form in its place.
void draw_form(skin::Properties& skin, const std::u16string& form, skin::Canvas& canvas, skin::Point origin,
               bool top = true) {
    const skin::Point size = skin.get_form_point(form, u"Size", {0, 0});
    if (top) canvas.fill_rect(origin, size, skin::Color{255, 255, 255, 255});
    skin.get_form_picture(form, u"Background", {}).draw(canvas, origin, size);
    const int count = skin.get_control_count(form);
    std::vector<std::pair<int, int>> order;
    for (int i = 0; i < count; ++i)
        order.emplace_back(skin.get_int(form, skin.get_control_entry(form, i).name, u"ZOrder", 0), -i);
    std::sort(order.begin(), order.end());
    for (const auto& [z, negative_index] : order) {
        const skin::ControlEntry entry = skin.get_control_entry(form, -negative_index);
        const std::u16string& name = entry.name;
        if (staging.hidden.count(name)) continue;
        const auto moved = staging.bounds.find(name);
        const std::u16string& placed = moved == staging.bounds.end() ? name : moved->second;
        const skin::Point position = origin + skin.get_point(form, placed, u"Position", {0, 0});
        const skin::Point extent = skin.get_point(form, placed, u"Size", {0, 0});
        const std::u16string prefix = staging.checked.count(name) ? u"Checked" : u"";
        const skin::PictureRef picture = skin.get_picture(form, name, u"Picture", {});
        if (picture.picture() && picture.size().x > 0 && picture.size().y > 0) {
            // As a picture control draws it: shrunk to fit, never enlarged.
            skin::draw_fitted_picture(canvas, picture, position, extent);
        } else {
            skin.get_picture(form, name, prefix + u"Normal", {}).draw(canvas, position, extent);
        }
        if (skin.get_picture(form, name, u"Background", {}).draw(canvas, position, extent)) {
            // A bar: its fill up to the value, then its thumb.
            const auto value = staging.values.find(name);
            const double f = value == staging.values.end() ? 0.5 : value->second;
            const int thumb = skin.get_scaled_int(form, name, u"TrackSize", 0);
            const int filled = int((extent.x - thumb) * f);
            if (filled > 0) skin.get_picture(form, name, u"Progress", {}).draw(canvas, position, {filled, extent.y});
            if (thumb > 0)
                skin.get_picture(form, name, u"Track", {})
                    .draw(canvas, {position.x + filled, position.y}, {thumb, extent.y});
        }
        const std::u16string template_form = skin.get_string(form, name, u"FormTemplate", u"");
        if (!template_form.empty()) draw_form(skin, template_form, canvas, position, false);
        draw_rows(skin, form, name, canvas, position, extent);
        const auto staged = staging.texts.find(name);
        const std::u16string text =
            staged != staging.texts.end() ? staged->second : skin.get_string(form, name, u"Text", u"");
        if (!text.empty()) {
            const skin::FontRef font = skin.get_font(form, name, prefix + u"Normal", {});
            const skin::Color color = skin.get_color(form, name, prefix + u"Normal", skin::Color{0, 0, 0, 255});
            const int horizontal = alignment_index(skin.get_string(form, name, u"HAlignment", u"LEFT"));
            const int vertical = alignment_index(skin.get_string(form, name, u"VAlignment", u"TOP"));
            const skin::Point border_min = skin.get_point(form, name, u"BorderMin", {0, 0});
            const skin::Point border_max = skin.get_point(form, name, u"BorderMax", border_min);
            const skin::Point box = position + border_min;
            const skin::Point box_size = extent - border_min - border_max;
            if (skin.get_int(form, name, u"Wrap", 0) != 0) {
                // Line by line from the top, as a wrapping label does.
                const auto width = [&](const std::u16string& piece) { return font.text_extent(piece).x; };
                skin::Point at = box;
                for (const std::u16string& line : skin::wrap_lines(text, box_size.x, width)) {
                    const int h = font.text_extent(line).y;
                    if (at.y + h > box.y + box_size.y) break;
                    font.draw_text(canvas, color, line, at, {box_size.x, h}, horizontal, 0);
                    at.y += h;
                }
            } else {
                font.draw_text_ellipsis(canvas, color, text, box, box_size, horizontal, vertical);
            }
        }
        if (staging.focused.count(name)) skin.get_picture(form, name, u"Focus", {}).draw(canvas, position, extent);
    }
}

// "NAME=VALUE" split at its first '='.
bool split_assignment(const std::string& argument, std::u16string& name, std::u16string& value) {
    const std::size_t at = argument.find('=');
    if (at == std::string::npos) return false;
    name = ce::from_host_text(argument.substr(0, at));
    value = ce::from_host_text(argument.substr(at + 1));
    return true;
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
        // A form centred in the work area (StartPosition 1) stands there.
        const skin::WorkArea area = skin::get_work_area();
        skin::Point origin = area.origin;
        const int start = viewer.skin->get_form_int(viewer.form, u"StartPosition", 0);
        const skin::Point form_size = viewer.skin->get_form_point(viewer.form, u"Size", {0, 0});
        if (viewer.skin->get_form_int(viewer.form, u"StartPositionX", start) == 1)
            origin.x += (area.size.x - form_size.x) / 2;
        if (viewer.skin->get_form_int(viewer.form, u"StartPositionY", start) == 1)
            origin.y += (area.size.y - form_size.y) / 2;
        draw_form(*viewer.skin, viewer.form, canvas, origin);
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
    std::string skin_argument, form = "FormSample", screenshot, language;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        std::u16string name, value;
        if (a == "--form" && i + 1 < argc)
            form = argv[++i];
        else if (a == "--screenshot" && i + 1 < argc)
            screenshot = argv[++i];
        else if (a == "--language" && i + 1 < argc)
            language = argv[++i];
        else if (a == "--text" && i + 1 < argc && split_assignment(argv[i + 1], name, value) && ++i)
            staging.texts[name] = value;
        else if (a == "--value" && i + 1 < argc && split_assignment(argv[i + 1], name, value) && ++i)
            staging.values[name] = std::atof(wide_to_narrow(value).c_str());
        else if (a == "--bounds" && i + 1 < argc && split_assignment(argv[i + 1], name, value) && ++i)
            staging.bounds[name] = value;
        else if (a == "--rows" && i + 1 < argc && split_assignment(argv[i + 1], name, value) && ++i) {
            std::vector<std::u16string>& rows = staging.rows[name];
            for (std::size_t from = 0;;) {
                const std::size_t bar = value.find(u'|', from);
                rows.push_back(value.substr(from, bar == std::u16string::npos ? bar : bar - from));
                if (bar == std::u16string::npos) break;
                from = bar + 1;
            }
        } else if (a == "--hide" && i + 1 < argc)
            staging.hidden.insert(ce::from_host_text(argv[++i]));
        else if (a == "--checked" && i + 1 < argc)
            staging.checked.insert(ce::from_host_text(argv[++i]));
        else if (a == "--focus" && i + 1 < argc)
            staging.focused.insert(ce::from_host_text(argv[++i]));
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
    if (!language.empty()) {
        // A host file is read through the device like the skin: copied in.
        std::u16string language_path = narrow_to_wide(language);
        if (language[0] != '\\') {
            const std::filesystem::path target = ce::device_root() / "Temp" / "skinview.lng";
            std::error_code ec;
            std::filesystem::copy_file(language, target, std::filesystem::copy_options::overwrite_existing, ec);
            language_path = u"\\Temp\\skinview.lng";
        }
        if (!skin.load_language(language_path)) {
            std::fprintf(stderr, "skinview: cannot read the language file %s\n", language.c_str());
            return 1;
        }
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
