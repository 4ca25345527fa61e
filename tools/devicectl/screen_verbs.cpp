// screenshot, tap, key and type: the device's screen as the program that
// shows it sees it, and input handed to that program as its display's own
// stylus, key and character events.
#include "platform/device/device.h"
#include "platform/display/display.h"
#include "platform/display/virtual_keys.h"
#include "platform/gdi/png_writer.h"
#include "platform/kernel/host_text.h"
#include "platform/window/screen.h"
#include "tools/devicectl/verbs.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <string>

namespace devicectl {
namespace {

using ce::InputEvent;

bool have_device() { return std::filesystem::exists(ce::device_profile_path()); }

int no_device() { return fail("no device at " + ce::device_root().string() + " (run devicectl init)"); }

int screenshot(const std::vector<std::string>& args) {
    if (args.size() != 2) return fail("usage: devicectl screenshot FILE.png");
    if (!have_device()) return no_device();
    auto screen = ce::read_device_screen();
    bool blank = false;
    if (!screen) {
        // Nothing shows the screen: it is dark, at the profile's size.
        const ce::DisplayConfig c = ce::display_config_from_profile();
        screen = std::make_shared<ce::gdi::Surface>(c.width, c.height, 32);
        blank = true;
    }
    if (!ce::gdi::save_png(*screen, args[1])) return fail("cannot write " + args[1]);
    if (blank)
        std::printf("no program shows the screen: wrote a blank %dx%d screen to %s\n", screen->width(),
                    screen->height(), args[1].c_str());
    return 0;
}

int deliver(const std::vector<InputEvent>& events) {
    if (!have_device()) return no_device();
    if (!ce::send_device_input(events)) return fail("no program shows the screen");
    return 0;
}

bool parse_int(const std::string& text, int& out) {
    const char* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && p == end;
}

int tap(const std::vector<std::string>& args) {
    int x, y;
    if (args.size() != 3 || !parse_int(args[1], x) || !parse_int(args[2], y))
        return fail("usage: devicectl tap X Y (screen pixels)");
    const ce::DisplayConfig c = ce::display_config_from_profile();
    if (x < 0 || y < 0 || x >= c.width || y >= c.height)
        return fail("tap " + args[1] + " " + args[2] + " is off the " + std::to_string(c.width) + "x" +
                    std::to_string(c.height) + " screen");
    InputEvent down;
    down.kind = InputEvent::Kind::stylus_down;
    down.x = x;
    down.y = y;
    InputEvent up = down;
    up.kind = InputEvent::Kind::stylus_up;
    return deliver({down, up});
}

struct KeyName {
    const char* name;
    unsigned vk;
};

// The keypad's keys and the hardware buttons, as the sdl window maps them.
constexpr KeyName kKeys[] = {
    {"Left", ce::VK_LEFT},         {"Right", ce::VK_RIGHT},      {"Up", ce::VK_UP},
    {"Down", ce::VK_DOWN},         {"Enter", ce::VK_RETURN},     {"Esc", ce::VK_ESCAPE},
    {"Back", ce::VK_ESCAPE},       {"Backspace", ce::VK_BACK},   {"Tab", ce::VK_TAB},
    {"Space", ce::VK_SPACE},       {"Home", ce::VK_HOME},        {"End", ce::VK_END},
    {"PageUp", ce::VK_PRIOR},      {"PageDown", ce::VK_NEXT},    {"Delete", ce::VK_DELETE},
    {"F1", ce::VK_TSOFT1},         {"F2", ce::VK_TSOFT2},        {"SoftLeft", ce::VK_TSOFT1},
    {"SoftRight", ce::VK_TSOFT2},  {"Talk", ce::VK_TTALK},       {"Hangup", ce::VK_TEND},
    {"VolumeUp", ce::VK_TVOLUMEUP}, {"VolumeDown", ce::VK_TVOLUMEDOWN}, {"Record", ce::VK_TRECORD},
    {"Button1", ce::VK_APP1},      {"Button2", ce::VK_APP2},     {"Button3", ce::VK_APP3},
    {"*", ce::VK_TSTAR},           {"#", ce::VK_TPOUND},
};

bool same_name(const std::string& a, const char* b) {
    const std::string bs = b;
    return a.size() == bs.size() && std::equal(a.begin(), a.end(), bs.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

unsigned key_code(const std::string& name) {
    if (name.size() == 1) {
        const char c = name[0];
        if (c >= '0' && c <= '9') return unsigned(c);
        if (c >= 'a' && c <= 'z') return unsigned(c - 'a' + 'A');
        if (c >= 'A' && c <= 'Z') return unsigned(c);
    }
    for (const KeyName& k : kKeys)
        if (same_name(name, k.name)) return k.vk;
    return 0;
}

int key(const std::vector<std::string>& args) {
    if (args.size() != 2) return fail("usage: devicectl key NAME");
    const unsigned vk = key_code(args[1]);
    if (!vk) return fail("unknown key \"" + args[1] + "\" (see the README for the names)");
    InputEvent down;
    down.kind = InputEvent::Kind::key_down;
    down.key = vk;
    InputEvent up = down;
    up.kind = InputEvent::Kind::key_up;
    return deliver({down, up});
}

int type(const std::vector<std::string>& args) {
    if (args.size() != 2) return fail("usage: devicectl type TEXT");
    std::vector<InputEvent> events;
    for (char16_t c : ce::from_host_text(args[1])) {
        InputEvent e;
        e.kind = InputEvent::Kind::character;
        e.ch = c;
        events.push_back(e);
    }
    if (events.empty()) return 0;
    return deliver(events);
}

VerbRegistration screenshot_verb(
    {"screenshot", "  screenshot FILE.png           save what the device's screen shows", screenshot});
VerbRegistration tap_verb({"tap", "  tap X Y                       touch the screen with the stylus at X Y", tap});
VerbRegistration key_verb({"key", "  key NAME                      press and release a key (README: key names)", key});
VerbRegistration type_verb({"type", "  type TEXT                     type the text as characters", type});

}  // namespace
}  // namespace devicectl
