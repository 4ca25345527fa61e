// screenshot, tap, hold, drag, key and type: the device's screen as the
// shell (or the program) that shows it sees it, and input handed to it as
// its display's own stylus, key and character events; sip, screen and
// shell: the input panel, the screen's size and the device shell itself.
#include "platform/device/device.h"
#include "platform/display/display.h"
#include "platform/display/virtual_keys.h"
#include "platform/gdi/png_writer.h"
#include "platform/kernel/host_text.h"
#include "platform/window/device_shell.h"
#include "platform/window/screen.h"
#include "tools/devicectl/verbs.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <string>
#include <thread>

namespace devicectl {
namespace {

using ce::InputEvent;

bool have_device() {
    return std::filesystem::exists(ce::device_profile_path());
}

int no_device() {
    return fail("no device at " + ce::device_root().string() + " (run devicectl init)");
}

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

// A point of the screen from two arguments; the error text when it is none.
std::string screen_point(const std::string& verb, const std::string& xs, const std::string& ys, int& x, int& y) {
    if (!parse_int(xs, x) || !parse_int(ys, y)) return "bad";
    const ce::DisplayConfig c = ce::display_config_from_profile();
    if (x < 0 || y < 0 || x >= c.width || y >= c.height)
        return verb + " " + xs + " " + ys + " is off the " + std::to_string(c.width) + "x" + std::to_string(c.height) +
               " screen";
    return {};
}

InputEvent stylus(InputEvent::Kind kind, int x, int y) {
    InputEvent e;
    e.kind = kind;
    e.x = x;
    e.y = y;
    return e;
}

int tap(const std::vector<std::string>& args) {
    int x, y;
    const std::string error = args.size() == 3 ? screen_point("tap", args[1], args[2], x, y) : "bad";
    if (error == "bad") return fail("usage: devicectl tap X Y (screen pixels)");
    if (!error.empty()) return fail(error);
    return deliver({stylus(InputEvent::Kind::stylus_down, x, y), stylus(InputEvent::Kind::stylus_up, x, y)});
}

// A duration in milliseconds: the optional last argument, 0 to 60000.
bool parse_ms(const std::string& text, int& ms) {
    return parse_int(text, ms) && ms >= 0 && ms <= 60000;
}

// The stylus stays down for MS (tap and hold opens context menus).
int hold(const std::vector<std::string>& args) {
    int x, y, ms = 800;
    const char* usage = "usage: devicectl hold X Y [MS] (screen pixels; milliseconds, default 800)";
    if (args.size() != 3 && args.size() != 4) return fail(usage);
    const std::string error = screen_point("hold", args[1], args[2], x, y);
    if (error == "bad" || (args.size() == 4 && !parse_ms(args[3], ms))) return fail(usage);
    if (!error.empty()) return fail(error);
    if (int r = deliver({stylus(InputEvent::Kind::stylus_down, x, y)})) return r;
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    return deliver({stylus(InputEvent::Kind::stylus_up, x, y)});
}

// Down at the first point, moves along the line every 20 ms, up at the second.
int drag(const std::vector<std::string>& args) {
    int x1, y1, x2, y2, ms = 300;
    const char* usage = "usage: devicectl drag X1 Y1 X2 Y2 [MS] (screen pixels; milliseconds, default 300)";
    if (args.size() != 5 && args.size() != 6) return fail(usage);
    const std::string from = screen_point("drag", args[1], args[2], x1, y1);
    const std::string to = screen_point("drag", args[3], args[4], x2, y2);
    if (from == "bad" || to == "bad" || (args.size() == 6 && !parse_ms(args[5], ms))) return fail(usage);
    if (!from.empty()) return fail(from);
    if (!to.empty()) return fail(to);
    if (int r = deliver({stylus(InputEvent::Kind::stylus_down, x1, y1)})) return r;
    const int steps = std::max(1, ms / 20);
    for (int i = 1; i <= steps; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms / steps));
        const int x = x1 + (x2 - x1) * i / steps, y = y1 + (y2 - y1) * i / steps;
        if (int r = deliver({stylus(InputEvent::Kind::stylus_move, x, y)})) return r;
    }
    return deliver({stylus(InputEvent::Kind::stylus_up, x2, y2)});
}

struct KeyName {
    const char* name;
    unsigned vk;
};

// The keypad's keys and the hardware buttons, as the sdl window maps them.
constexpr KeyName kKeys[] = {
    {"Left", ce::VK_LEFT},
    {"Right", ce::VK_RIGHT},
    {"Up", ce::VK_UP},
    {"Down", ce::VK_DOWN},
    {"Enter", ce::VK_RETURN},
    {"Esc", ce::VK_ESCAPE},
    {"Back", ce::VK_ESCAPE},
    {"Backspace", ce::VK_BACK},
    {"Tab", ce::VK_TAB},
    {"Space", ce::VK_SPACE},
    {"Home", ce::VK_HOME},
    {"End", ce::VK_END},
    {"PageUp", ce::VK_PRIOR},
    {"PageDown", ce::VK_NEXT},
    {"Delete", ce::VK_DELETE},
    {"F1", ce::VK_TSOFT1},
    {"F2", ce::VK_TSOFT2},
    {"SoftLeft", ce::VK_TSOFT1},
    {"SoftRight", ce::VK_TSOFT2},
    {"Talk", ce::VK_TTALK},
    {"Hangup", ce::VK_TEND},
    {"VolumeUp", ce::VK_TVOLUMEUP},
    {"VolumeDown", ce::VK_TVOLUMEDOWN},
    {"Record", ce::VK_TRECORD},
    {"Button1", ce::VK_APP1},
    {"Button2", ce::VK_APP2},
    {"Button3", ce::VK_APP3},
    {"*", ce::VK_TSTAR},
    {"#", ce::VK_TPOUND},
    {"Insert", ce::VK_INSERT},
    {"ContextMenu", ce::VK_APPS},
    {"Shift", ce::VK_SHIFT},
    {"Ctrl", ce::VK_CONTROL},
    {"Alt", ce::VK_MENU},
};

// Modifiers of a chord, held while its last key is pressed.
constexpr KeyName kModifiers[] = {{"Shift", ce::VK_SHIFT}, {"Ctrl", ce::VK_CONTROL}, {"Alt", ce::VK_MENU}};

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

InputEvent key_event(InputEvent::Kind kind, unsigned vk) {
    InputEvent e;
    e.kind = kind;
    e.key = vk;
    return e;
}

// NAME or a chord MOD+...+NAME (Shift, Ctrl, Alt): the modifiers go down in
// order, the key goes down and up, the modifiers come up in reverse order.
int key(const std::vector<std::string>& args) {
    if (args.size() != 2) return fail("usage: devicectl key NAME, or a chord such as Shift+Left or Ctrl+c");
    std::vector<std::string> parts;
    std::string name = args[1];
    for (size_t plus; name.size() > 1 && (plus = name.find('+')) != std::string::npos && plus > 0;) {
        parts.push_back(name.substr(0, plus));
        name = name.substr(plus + 1);
    }
    std::vector<unsigned> held;
    for (const std::string& m : parts) {
        unsigned vk = 0;
        for (const KeyName& k : kModifiers)
            if (same_name(m, k.name)) vk = k.vk;
        if (!vk) return fail("unknown modifier \"" + m + "\" in \"" + args[1] + "\" (Shift, Ctrl or Alt)");
        held.push_back(vk);
    }
    const unsigned vk = key_code(name);
    if (!vk) return fail("unknown key \"" + name + "\" (see the README for the names)");
    std::vector<InputEvent> events;
    for (unsigned m : held) events.push_back(key_event(InputEvent::Kind::key_down, m));
    events.push_back(key_event(InputEvent::Kind::key_down, vk));
    events.push_back(key_event(InputEvent::Kind::key_up, vk));
    for (auto it = held.rbegin(); it != held.rend(); ++it) events.push_back(key_event(InputEvent::Kind::key_up, *it));
    return deliver(events);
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

int sip(const std::vector<std::string>& args) {
    if (!have_device()) return no_device();
    if (args.size() == 1) {
        std::printf("input panel %s\n", ce::input_panel_shown() ? "on" : "off");
        return 0;
    }
    if (args.size() != 2 || (args[1] != "on" && args[1] != "off")) return fail("usage: devicectl sip [on|off]");
    const bool on = args[1] == "on";
    if (ce::set_input_panel(on))
        std::printf("input panel %s\n", on ? "on" : "off");
    else
        std::printf("input panel already %s\n", on ? "on" : "off");
    return 0;
}

bool parse_range(const std::string& text, int low, int high, int& out) {
    return parse_int(text, out) && out >= low && out <= high;
}

// A new screen size (rotation: swap the two) and optionally dpi.
int screen(const std::vector<std::string>& args) {
    if (!have_device()) return no_device();
    int width, height, dpi = 0;
    if ((args.size() != 3 && args.size() != 4) || !parse_range(args[1], 1, 4096, width) ||
        !parse_range(args[2], 1, 4096, height) || (args.size() == 4 && !parse_range(args[3], 1, 1000, dpi)))
        return fail("usage: devicectl screen WIDTH HEIGHT [DPI] (1 to 4096 pixels, 1 to 1000 dpi)");
    auto profile = ce::DeviceProfile::load(ce::device_profile_path());
    profile.set("screen_width", std::to_string(width));
    profile.set("screen_height", std::to_string(height));
    if (dpi) profile.set("screen_dpi", std::to_string(dpi));
    if (!profile.save(ce::device_profile_path())) return fail("cannot write the profile");
    ce::announce_screen_change();
    const ce::DisplayConfig c = ce::display_config_from_profile();
    std::printf("screen %dx%d at %d dpi\n", c.width, c.height, c.dpi);
    return 0;
}

int shell(const std::vector<std::string>& args) {
    if (!have_device()) return no_device();
    if (args.size() == 2 && args[1] == "status") {
        if (const ce::DWORD pid = ce::device_shell_process())
            std::printf("shell running, process %u\n", pid);
        else
            std::printf("no shell running\n");
        return 0;
    }
    if (args.size() != 2 || args[1] != "stop") return fail("usage: devicectl shell status|stop");
    const ce::DWORD pid = ce::device_shell_process();
    if (!pid) {
        std::printf("no shell running\n");
        return 0;
    }
    ce::shell_request("stop");
    for (int i = 0; i < 500 && ce::device_shell_process(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (ce::device_shell_process()) return fail("the shell (process " + std::to_string(pid) + ") did not stop");
    std::printf("shell stopped\n");
    return 0;
}

VerbRegistration screenshot_verb({"screenshot", "  screenshot FILE.png           save what the device's screen shows",
                                  screenshot});
VerbRegistration tap_verb({"tap", "  tap X Y                       touch the screen with the stylus at X Y", tap});
VerbRegistration hold_verb({"hold", "  hold X Y [MS]                 keep the stylus down at X Y for MS (800) ms",
                            hold});
VerbRegistration drag_verb({"drag",
                            "  drag X1 Y1 X2 Y2 [MS]         move the stylus from one point to another in MS (300) ms",
                            drag});
VerbRegistration key_verb({"key",
                           "  key NAME|MOD+NAME             press and release a key, e.g. Shift+Left, Ctrl+c (README)",
                           key});
VerbRegistration sip_verb({"sip", "  sip [on|off]                  show, raise or lower the input panel", sip});
VerbRegistration screen_verb({"screen", "  screen WIDTH HEIGHT [DPI]     give the device a new screen size (and dpi)",
                              screen});
VerbRegistration shell_verb({"shell", "  shell status|stop             the device shell that shows the screen", shell});
VerbRegistration type_verb({"type", "  type TEXT                     type the text as characters", type});

}  // namespace
}  // namespace devicectl
