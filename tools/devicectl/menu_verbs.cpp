// menu, softkey and answer: the shell's menu bar, popup menus and message
// boxes of the program in front, as a person would use them.
#include "platform/device/device.h"
#include "platform/kernel/host_text.h"
#include "platform/shell/menu_bar.h"
#include "platform/shell/message_box.h"
#include "platform/shell/popup_menu.h"
#include "platform/window/window.h"
#include "platform/window/window_table.h"
#include "tools/devicectl/verbs.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace devicectl {
namespace {

std::u16string class_of(ce::HWND hwnd) {
    char16_t buffer[64];
    const int n = ce::GetClassName(hwnd, buffer, 64);
    return std::u16string(buffer, size_t(n > 0 ? n : 0));
}

struct Search {
    std::u16string class_name;
    ce::HWND owner = nullptr;  // null: any
    ce::HWND found = nullptr;
};

ce::BOOL look(ce::HWND hwnd, ce::LPARAM lparam) {
    auto* s = reinterpret_cast<Search*>(lparam);
    if (!ce::IsWindowVisible(hwnd) || class_of(hwnd) != s->class_name) return 1;
    if (s->owner && ce::GetParent(hwnd) != s->owner) return 1;
    s->found = hwnd;
    return 0;
}

// The topmost visible window of a class (of an owner), in z-order.
ce::HWND topmost(const char16_t* class_name, ce::HWND owner = nullptr) {
    Search s{class_name, owner, nullptr};
    ce::EnumWindows(look, ce::LPARAM(&s));
    return s.found;
}

// The menu bar of the window in front, else the topmost one shown.
ce::HWND front_bar() {
    if (const ce::HWND fg = ce::GetForegroundWindow())
        if (const ce::HWND bar = topmost(ce::shell::menu_bar_class, fg)) return bar;
    return topmost(ce::shell::menu_bar_class);
}

std::string handle_text(ce::HWND h) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%#llx", static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(h)));
    return buf;
}

ce::DWORD process_of(ce::HWND hwnd) {
    ce::DWORD pid = 0;
    ce::GetWindowThreadProcessId(hwnd, &pid);
    return pid;
}

std::string state_of(ce::DWORD pid) {
    std::ifstream in(ce::device_run_dir() / ("menu-" + std::to_string(pid) + ".txt"));
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

int show_menu() {
    const ce::HWND bar = front_bar();
    const ce::HWND popup = topmost(ce::shell::popup_menu_class);
    if (!bar && !popup) return fail("no menu bar or popup menu is open");
    std::string out;
    if (bar) {
        // Only the lines of that bar, from its process's description.
        std::istringstream lines(state_of(process_of(bar)));
        bool mine = false;
        for (std::string line; std::getline(lines, line);) {
            if (line.rfind("menubar\t", 0) == 0)
                mine = line.find("\t" + handle_text(bar) + "\t") != std::string::npos;
            else if (line.rfind("popup\t", 0) == 0)
                mine = false;
            else if (mine)
                out += line + "\n";
        }
    }
    if (popup) {
        std::istringstream lines(state_of(process_of(popup)));
        bool in_popup = false;
        for (std::string line; std::getline(lines, line);) {
            if (line.rfind("menubar\t", 0) == 0)
                in_popup = false;
            else if (line.rfind("popup\t", 0) == 0)
                in_popup = true;
            if (in_popup) out += line + "\n";
        }
    }
    std::fputs(out.c_str(), stdout);
    return 0;
}

int choose(const std::string& text) {
    ce::HWND target = topmost(ce::shell::popup_menu_class);
    if (!target) target = front_bar();
    if (!target) return fail("no menu bar or popup menu is open");
    std::u16string wanted = ce::from_host_text(text);
    ce::COPYDATASTRUCT cds{ce::shell::choose_entry_tag, ce::DWORD(wanted.size() * 2), wanted.data()};
    switch (ce::SendMessage(target, ce::WM_COPYDATA, 0, ce::LPARAM(&cds))) {
    case 1:
        return 0;
    case 2:
        return fail("'" + text + "' is grayed");
    default:
        return fail("no entry '" + text + "' in the open menu (devicectl menu lists them)");
    }
}

int menu(const std::vector<std::string>& args) {
    if (args.size() == 1) return show_menu();
    if (args.size() == 3 && args[1] == "choose") return choose(args[2]);
    return fail("usage: menu [choose TEXT]");
}

int softkey(const std::vector<std::string>& args) {
    if (args.size() != 2 || (args[1] != "left" && args[1] != "right")) return fail("usage: softkey left|right");
    const ce::HWND bar = front_bar();
    if (!bar) return fail("no menu bar is shown");
    if (!ce::PostMessage(bar, ce::shell::press_soft_key_message, args[1] == "left" ? 0 : 1, 0))
        return fail("the menu bar's program does not answer");
    return 0;
}

int answer(const std::vector<std::string>& args) {
    static const struct {
        const char* name;
        int id;
    } answers[] = {{"ok", ce::IDOK},       {"cancel", ce::IDCANCEL}, {"yes", ce::IDYES},      {"no", ce::IDNO},
                   {"abort", ce::IDABORT}, {"retry", ce::IDRETRY},   {"ignore", ce::IDIGNORE}};
    if (args.size() != 2) return fail("usage: answer ok|cancel|yes|no");
    int id = 0;
    for (const auto& a : answers)
        if (args[1] == a.name) id = a.id;
    if (!id) return fail("unknown answer '" + args[1] + "' (ok, cancel, yes, no, abort, retry, ignore)");
    const ce::HWND box = topmost(ce::shell::message_box_class);
    if (!box) return fail("no message box is open");
    if (ce::SendMessage(box, ce::WM_COMMAND, ce::WPARAM(id), 0) != 1)
        return fail("the open message box has no '" + args[1] + "' button");
    return 0;
}

VerbRegistration menu_verb(
    {"menu",
     "  menu                          the soft keys of the menu bar in front and the open popup\n"
     "  menu choose TEXT              choose a soft key or an entry of the open popup by its text",
     menu});
VerbRegistration softkey_verb({"softkey", "  softkey left|right            press a soft key of the menu bar in front",
                               softkey});
VerbRegistration answer_verb({"answer", "  answer ok|cancel|yes|no       answer the open message box with that button",
                              answer});

}  // namespace
}  // namespace devicectl
