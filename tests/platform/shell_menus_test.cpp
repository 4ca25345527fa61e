// The shell's popup menus and menu bars inside one process: the menu
// calls, TrackPopupMenuEx driven by keys and taps queued before it runs,
// the menu-bar templates, the toolbar messages, soft keys and the Back key.
#include "platform/display/display.h"
#include "platform/display/virtual_keys.h"
#include "platform/process/module.h"
#include "platform/shell/chrome.h"
#include "platform/shell/menu_bar.h"
#include "platform/shell/popup_menu.h"
#include "platform/system/last_error.h"
#include "platform/system/system_info.h"
#include "platform/window/window.h"
#include "platform/window/window_table.h"
#include "tests/support/eventually.h"
#include "tests/support/host_files.h"
#include "tests/support/temp_device.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

using namespace ce;

LPCWSTR w(const char16_t* s) {
    return reinterpret_cast<LPCWSTR>(s);
}

std::vector<std::string> received;  // what the owner window got
std::string popup_seen;             // the open popup, read while it was open
constexpr UINT look_at_popup = WM_USER + 5;

LRESULT owner_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
    case WM_INITMENUPOPUP:
        received.push_back("init " + std::to_string(LOWORD(DWORD(lparam))));
        return 0;
    case WM_COMMAND:
        received.push_back("command " + std::to_string(LOWORD(DWORD(wparam))));
        return 0;
    case WM_HOTKEY: {
        std::ostringstream s;
        s << "hotkey " << wparam << " " << std::hex << lparam;
        received.push_back(s.str());
        return 0;
    }
    case WM_KEYDOWN:
        received.push_back("key " + std::to_string(wparam));
        return 0;
    case look_at_popup:
        popup_seen = shell::describe_open_popup();
        return 0;
    default:
        return DefWindowProc(hwnd, message, wparam, lparam);
    }
}

class ShellMenus : public ::testing::Test {
protected:
    ShellMenus() {
        shutdown_display();
        received.clear();
        popup_seen.clear();
        WNDCLASS wc{};
        wc.lpfnWndProc = owner_proc;
        wc.lpszClassName = u"MenuOwner";
        RegisterClass(&wc);
        owner_ = CreateWindowEx(0, u"MenuOwner", u"Owner", WS_VISIBLE, CW_USEDEFAULT, 0, CW_USEDEFAULT, 0, nullptr,
                                nullptr, nullptr, nullptr);
    }
    ~ShellMenus() override {
        DestroyWindow(owner_);
        MSG m;
        while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {}
        shutdown_display();
    }

    // Play (checked), Stop (grayed), ---, Quality > {High, Low}, Exit.
    HMENU sample_menu() {
        const HMENU menu = CreatePopupMenu();
        AppendMenuW(menu, MF_CHECKED, 110, w(u"Play\tP"));
        AppendMenuW(menu, MF_GRAYED, 111, w(u"Stop"));
        AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
        const HMENU quality = CreatePopupMenu();
        AppendMenuW(quality, 0, 120, w(u"High"));
        AppendMenuW(quality, 0, 121, w(u"Low"));
        AppendMenuW(menu, MF_POPUP, UINT_PTR(quality), w(u"Quality"));
        AppendMenuW(menu, 0, 130, w(u"Exit"));
        return menu;
    }

    void post_keys(const std::vector<unsigned>& keys) {
        for (unsigned vk : keys) PostMessage(owner_, WM_KEYDOWN, vk, 1);
    }

    // Handles what is queued (and what that queues) until nothing is left.
    void pump() {
        MSG m;
        for (int rounds = 0; rounds < 50; ++rounds) {
            while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
                TranslateMessage(&m);
                DispatchMessage(&m);
            }
        }
    }

    testing_support::TempDevice device_;
    HWND owner_ = nullptr;
};

TEST_F(ShellMenus, EntriesAreAppendedInsertedCheckedAndDeleted) {
    const HMENU menu = CreatePopupMenu();
    const HMENU sub = CreatePopupMenu();
    ASSERT_TRUE(AppendMenuW(menu, 0, 1, w(u"One")));
    ASSERT_TRUE(AppendMenuW(menu, MF_POPUP, UINT_PTR(sub), w(u"Sub")));
    ASSERT_TRUE(InsertMenuW(menu, 0, MF_BYPOSITION | MF_GRAYED, 2, w(u"First")));
    ASSERT_TRUE(InsertMenuW(menu, 1, MF_BYCOMMAND, 3, w(u"Before one")));  // before command 1
    ASSERT_TRUE(InsertMenuW(menu, 99, MF_BYPOSITION | MF_SEPARATOR, 0, nullptr));
    auto entries = shell::menu_entries(menu);
    ASSERT_EQ(entries.size(), 5u);
    const struct {
        const char16_t* text;
        UINT flags;
        UINT_PTR id;
    } expected[] = {
        {u"First", MF_GRAYED, 2}, {u"Before one", 0, 3}, {u"One", 0, 1}, {u"Sub", MF_POPUP, 0}, {u"", MF_SEPARATOR, 0}};
    for (size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].text, expected[i].text) << i;
        EXPECT_EQ(entries[i].flags, expected[i].flags) << i;
        EXPECT_EQ(entries[i].id, expected[i].id) << i;
    }
    EXPECT_EQ(entries[3].submenu, sub);
    EXPECT_EQ(CheckMenuItem(menu, 1, MF_BYCOMMAND | MF_CHECKED), DWORD(MF_UNCHECKED));
    EXPECT_EQ(CheckMenuItem(menu, 1, MF_BYCOMMAND), DWORD(MF_CHECKED));
    EXPECT_EQ(CheckMenuItem(menu, 77, MF_BYCOMMAND), 0xFFFFFFFFu);
    EXPECT_FALSE(InsertMenuW(menu, 77, MF_BYCOMMAND, 4, w(u"Nowhere")));
    // DeleteMenu takes the submenu with it, RemoveMenu would have kept it.
    ASSERT_TRUE(DeleteMenu(menu, 3, MF_BYPOSITION));
    EXPECT_FALSE(IsMenu(sub));
    ASSERT_TRUE(RemoveMenu(menu, 2, MF_BYCOMMAND));
    EXPECT_EQ(GetMenuItemCount(menu), 3);
    ASSERT_TRUE(DestroyMenu(menu));
    EXPECT_FALSE(IsMenu(menu));
    EXPECT_EQ(GetMenuItemCount(menu), -1);
    EXPECT_FALSE(AppendMenuW(menu, 0, 1, w(u"Late")));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_MENU_HANDLE);
    EXPECT_FALSE(TrackPopupMenuEx(menu, TPM_RETURNCMD, 0, 0, owner_, nullptr));
}

TEST_F(ShellMenus, DestroyMenuDestroysItsSubmenus) {
    const HMENU menu = sample_menu();
    const HMENU quality = shell::menu_entries(menu)[3].submenu;
    ASSERT_TRUE(IsMenu(quality));
    DestroyMenu(menu);
    EXPECT_FALSE(IsMenu(quality));
}

struct KeyCase {
    const char* name;
    std::vector<unsigned> keys;
    int chosen;
};
void PrintTo(const KeyCase& c, std::ostream* os) {
    *os << c.name;
}

class PopupKeys : public ShellMenus, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(PopupKeys, KeysMoveOpenAndChoose) {
    const HMENU menu = sample_menu();
    post_keys(GetParam().keys);
    EXPECT_EQ(TrackPopupMenuEx(menu, TPM_RETURNCMD, 10, 10, owner_, nullptr), GetParam().chosen);
    EXPECT_EQ(shell::describe_open_popup(), "") << "closed";
    DestroyMenu(menu);
}

INSTANTIATE_TEST_SUITE_P(
    Menus, PopupKeys,
    ::testing::Values(
        KeyCase{"EnterTakesTheFirstEntry", {VK_RETURN}, 110},
        KeyCase{"GrayedEntryIsNotChosen", {VK_DOWN, VK_RETURN, VK_ESCAPE}, 0},
        KeyCase{"DownSkipsTheSeparatorIntoTheSubmenu", {VK_DOWN, VK_DOWN, VK_RIGHT, VK_DOWN, VK_RETURN}, 121},
        KeyCase{"EnterOpensASubmenuAtItsFirstEntry", {VK_DOWN, VK_DOWN, VK_RETURN, VK_RETURN}, 120},
        KeyCase{"LeftClosesTheSubmenu", {VK_DOWN, VK_DOWN, VK_RIGHT, VK_LEFT, VK_DOWN, VK_RETURN}, 130},
        KeyCase{"EscClosesTheSubmenuFirst", {VK_DOWN, VK_DOWN, VK_RIGHT, VK_ESCAPE, VK_UP, VK_UP, VK_RETURN}, 110},
        KeyCase{"UpWrapsToTheLastEntry", {VK_UP, VK_RETURN}, 130}, KeyCase{"EscDismisses", {VK_ESCAPE}, 0}),
    [](const auto& row) { return std::string(row.param.name); });

struct TapCase {
    const char* name;
    std::vector<POINT> taps;  // screen points; the menu opens at 10,10
    int chosen;
};
void PrintTo(const TapCase& c, std::ostream* os) {
    *os << c.name;
}

class PopupTaps : public ShellMenus, public ::testing::WithParamInterface<TapCase> {};

TEST_P(PopupTaps, TapsChooseAndATapOutsideDismisses) {
    const HMENU menu = sample_menu();
    // Stylus messages go to the menu however they are addressed: the owner
    // covers the screen from 0,0, so its client points are screen points.
    for (const POINT& p : GetParam().taps) {
        PostMessage(owner_, WM_LBUTTONDOWN, 1, MAKELPARAM(p.x, p.y));
        PostMessage(owner_, WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
    }
    PostMessage(owner_, WM_KEYDOWN, VK_ESCAPE, 1);  // ends a menu the taps left open
    EXPECT_EQ(TrackPopupMenuEx(menu, TPM_RETURNCMD, 10, 10, owner_, nullptr), GetParam().chosen);
    DestroyMenu(menu);
}

// At 96 dpi the rows are 22 pixels from 12 (Play), 34 (Stop), separator,
// 63 (Quality), 85 (Exit); a submenu opens to the right at its entry.
INSTANTIATE_TEST_SUITE_P(Menus, PopupTaps,
                         ::testing::Values(TapCase{"OnAnEntry", {{30, 20}}, 110},
                                           TapCase{"OnTheLastEntry", {{30, 95}}, 130},
                                           TapCase{"OnAGrayedEntryNothing", {{30, 45}}, 0},
                                           TapCase{"OnTheSeparatorNothing", {{30, 59}}, 0},
                                           TapCase{"OutsideDismisses", {{200, 300}, {30, 20}}, 0},
                                           TapCase{"IntoTheSubmenu", {{30, 70}, {0, 0}}, 0}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(ShellMenus, SubmenuEntryIsTappedBesideItsParent) {
    const HMENU menu = sample_menu();
    PostMessage(owner_, look_at_popup, 0, 0);
    PostMessage(owner_, WM_KEYDOWN, VK_ESCAPE, 1);
    TrackPopupMenuEx(menu, TPM_RETURNCMD, 10, 10, owner_, nullptr);
    // The menu's right edge, read while it was open: the submenu starts there.
    int left = 0, top = 0, right = 0, bottom = 0;
    ASSERT_EQ(std::sscanf(popup_seen.c_str(), "popup\t1\t%d,%d,%d,%d", &left, &top, &right, &bottom), 4) << popup_seen;
    const int x = right + 10;
    PostMessage(owner_, WM_LBUTTONDOWN, 1, MAKELPARAM(30, 70));
    PostMessage(owner_, WM_LBUTTONUP, 0, MAKELPARAM(30, 70));
    PostMessage(owner_, WM_LBUTTONDOWN, 1, MAKELPARAM(x, 63 + 22 + 5));  // second row of the submenu
    PostMessage(owner_, WM_LBUTTONUP, 0, MAKELPARAM(x, 63 + 22 + 5));
    EXPECT_EQ(TrackPopupMenuEx(menu, TPM_RETURNCMD, 10, 10, owner_, nullptr), 121);
    DestroyMenu(menu);
}

// A submenu that would reach into the soft-key bar moves up above it; one
// taller than the room above the bar may use the whole screen.
TEST_F(ShellMenus, ASubmenuStaysAboveTheMenuBarWhenItFits) {
    RECT work{};
    ASSERT_TRUE(SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0));
    for (const int rows : {2, 14}) {
        SCOPED_TRACE(rows);
        const HMENU menu = sample_menu();
        const HMENU quality = shell::menu_entries(menu)[3].submenu;
        for (int i = 2; i < rows; ++i) AppendMenuW(quality, 0, UINT_PTR(150 + i), w(u"Row"));
        popup_seen.clear();
        post_keys({VK_DOWN, VK_DOWN, VK_RIGHT});
        PostMessage(owner_, look_at_popup, 0, 0);
        post_keys({VK_ESCAPE, VK_ESCAPE});
        TrackPopupMenuEx(menu, TPM_RETURNCMD, 10, 200, owner_, nullptr);
        DestroyMenu(menu);
        const auto at = popup_seen.find("popup\t2\t");
        ASSERT_NE(at, std::string::npos) << popup_seen;
        int l = 0, t = 0, r = 0, b = 0;
        ASSERT_EQ(std::sscanf(popup_seen.c_str() + at, "popup\t2\t%d,%d,%d,%d", &l, &t, &r, &b), 4) << popup_seen;
        EXPECT_EQ(b, rows == 2 ? int(work.bottom) : 320);
        EXPECT_GE(t, 0);
    }
}

struct AlignCase {
    const char* name;
    UINT flags;
    int x, y;
    // Which edge of the menu lies at x and y: 'l'eft, 'c'entre, 'r'ight;
    // 't'op, 'm'iddle, 'b'ottom; 'f'it: moved inside the 240 x 320 screen.
    char horizontal, vertical;
    const char16_t* extra = nullptr;  // an entry added at the end
};
void PrintTo(const AlignCase& c, std::ostream* os) {
    *os << c.name;
}

class PopupAlignment : public ShellMenus, public ::testing::WithParamInterface<AlignCase> {};

TEST_P(PopupAlignment, TheFlagsSayWhichEdgeLiesAtThePoint) {
    const AlignCase& c = GetParam();
    const HMENU menu = sample_menu();
    if (c.extra) AppendMenuW(menu, 0, 140, w(c.extra));
    PostMessage(owner_, look_at_popup, 0, 0);
    PostMessage(owner_, WM_KEYDOWN, VK_ESCAPE, 1);
    TrackPopupMenuEx(menu, TPM_RETURNCMD | c.flags, c.x, c.y, owner_, nullptr);
    DestroyMenu(menu);
    int l = 0, t = 0, r = 0, b = 0;
    ASSERT_EQ(std::sscanf(popup_seen.c_str(), "popup\t1\t%d,%d,%d,%d", &l, &t, &r, &b), 4) << popup_seen;
    switch (c.horizontal) {
    case 'l':
        EXPECT_EQ(l, c.x);
        break;
    case 'c':
        EXPECT_LE(std::abs((l + r) / 2 - c.x), 1);
        break;
    case 'r':
        EXPECT_EQ(r, c.x);
        break;
    default:
        EXPECT_EQ(r, 240);
        EXPECT_GE(l, 0);
    }
    switch (c.vertical) {
    case 't':
        EXPECT_EQ(t, c.y);
        break;
    case 'm':
        EXPECT_LE(std::abs((t + b) / 2 - c.y), 1);
        break;
    case 'b':
        EXPECT_EQ(b, c.y);
        break;
    default:
        EXPECT_EQ(b, 320);
        EXPECT_GE(t, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Menus, PopupAlignment,
    ::testing::Values(AlignCase{"LeftTop", TPM_LEFTALIGN | TPM_TOPALIGN, 100, 100, 'l', 't'},
                      AlignCase{"CentreMiddle", TPM_CENTERALIGN | TPM_VCENTERALIGN, 120, 160, 'c', 'm'},
                      AlignCase{"RightBottom", TPM_RIGHTALIGN | TPM_BOTTOMALIGN, 230, 290, 'r', 'b'},
                      AlignCase{"KeptOnTheScreen", TPM_LEFTALIGN | TPM_TOPALIGN, 235, 315, 'f', 'f'},
                      AlignCase{"WiderThanTheScreen", TPM_LEFTALIGN | TPM_TOPALIGN, 100, 100, 'f', 't',
                                u"MP3 44 kHz, 96 kbit/s (best quality for music and speech)"}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(ShellMenus, OwnerHearsOfEachMenuAndWithoutReturnCmdGetsTheCommand) {
    const HMENU menu = sample_menu();
    post_keys({VK_DOWN, VK_DOWN, VK_RIGHT, VK_RETURN});
    EXPECT_TRUE(TrackPopupMenuEx(menu, TPM_LEFTALIGN, 10, 10, owner_, nullptr));
    pump();
    EXPECT_EQ(received, (std::vector<std::string>{"init 0", "init 3", "command 120"}));
    received.clear();
    post_keys({VK_ESCAPE});
    EXPECT_FALSE(TrackPopupMenuEx(menu, TPM_NONOTIFY, 10, 10, owner_, nullptr));
    pump();
    EXPECT_TRUE(received.empty()) << received.front();
    DestroyMenu(menu);
}

TEST_F(ShellMenus, TheOpenMenuIsDescribedWithChecksAndGrayedEntries) {
    const HMENU menu = sample_menu();
    PostMessage(owner_, WM_KEYDOWN, VK_DOWN, 1);
    PostMessage(owner_, look_at_popup, 0, 0);
    PostMessage(owner_, WM_KEYDOWN, VK_ESCAPE, 1);
    TrackPopupMenuEx(menu, TPM_RETURNCMD, 10, 10, owner_, nullptr);
    DestroyMenu(menu);
    std::istringstream lines(popup_seen);
    std::vector<std::string> got;
    for (std::string line; std::getline(lines, line);) got.push_back(line.substr(0, line.find("\tat=")));
    ASSERT_EQ(got.size(), 6u) << popup_seen;
    EXPECT_EQ(got[1], "item\tPlay\tchecked\tenabled");
    EXPECT_EQ(got[2], "item\tStop\tunchecked\tgrayed\tselected");
    EXPECT_EQ(got[3], "separator");
    EXPECT_EQ(got[4], "item\tQuality\tunchecked\tenabled\tsubmenu");
    EXPECT_EQ(got[5], "item\tExit\tunchecked\tenabled");
    EXPECT_NE(popup_seen.find("shortcut=P"), std::string::npos);
}

// --- menu bars

struct TemplateCase {
    const char* name;
    bool tapres;
    UINT id;
    std::vector<int> commands;  // none: no such template
    std::vector<std::u16string> texts;
};
void PrintTo(const TemplateCase& c, std::ostream* os) {
    *os << c.name;
}

class MenuBarTemplates : public ShellMenus, public ::testing::WithParamInterface<TemplateCase> {};

TEST_P(MenuBarTemplates, EachIdGivesItsButtonsOrFails) {
    const TemplateCase& c = GetParam();
    const HMODULE tapres = c.tapres ? LoadLibraryEx(u"tapres.dll", nullptr, LOAD_LIBRARY_AS_DATAFILE) : nullptr;
    SHMENUBARINFO info{};
    info.cbSize = SHMENUBARINFO_HANDHELD_SIZE;
    info.hwndParent = owner_;
    info.nToolBarId = c.id;
    info.hInstRes = tapres;
    const BOOL made = SHCreateMenuBar(&info);
    if (tapres) FreeLibrary(tapres);
    if (c.commands.empty()) {
        EXPECT_FALSE(made);
        EXPECT_EQ(GetLastError(), ERROR_RESOURCE_NAME_NOT_FOUND);
        return;
    }
    ASSERT_TRUE(made);
    ASSERT_TRUE(IsWindow(info.hwndMB));
    EXPECT_EQ(GetParent(info.hwndMB), owner_);
    ASSERT_EQ(SendMessage(info.hwndMB, TB_BUTTONCOUNT, 0, 0), LRESULT(c.commands.size()));
    for (size_t i = 0; i < c.commands.size(); ++i) {
        char16_t text[32] = {};
        TBBUTTONINFO b{};
        b.cbSize = sizeof b;
        b.dwMask = TBIF_BYINDEX | TBIF_COMMAND | TBIF_TEXT;
        b.pszText = reinterpret_cast<LPWSTR>(text);
        b.cchText = 32;
        ASSERT_EQ(SendMessage(info.hwndMB, TB_GETBUTTONINFO, i, LPARAM(&b)), LRESULT(i));
        EXPECT_EQ(b.idCommand, c.commands[i]);
        EXPECT_EQ(std::u16string(text), c.texts[i]);
    }
    // The bar sits at the bottom of the screen, as high as the shell's bars.
    RECT r;
    GetWindowRect(info.hwndMB, &r);
    EXPECT_EQ(r.bottom, 320);
    EXPECT_EQ(r.bottom - r.top, 26);
    DestroyWindow(info.hwndMB);
}

INSTANTIATE_TEST_SUITE_P(Menus, MenuBarTemplates,
                         ::testing::Values(TemplateCase{"Toolbar117", false, 117, {40011}, {u"Empty"}},
                                           TemplateCase{"Toolbar121", false, 121, {40011}, {u"Empty"}},
                                           TemplateCase{"SoftKeys1117", false, 1117, {40000, 40001}, {u"", u"Menu"}},
                                           TemplateCase{"SoftKeys1121", false, 1121, {40000, 40001}, {u"", u"Menu"}},
                                           TemplateCase{"Tapres18100", true, 18100, {18201, 18200}, {u"", u""}},
                                           TemplateCase{"Below117", false, 116, {}, {}},
                                           TemplateCase{"Above1121", false, 1122, {}, {}},
                                           TemplateCase{"BetweenThePools", false, 122, {}, {}},
                                           TemplateCase{"TapresHasNo1121", true, 1121, {}, {}},
                                           TemplateCase{"ProgramHasNo18100", false, 18100, {}, {}}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(ShellMenus, BadRecordsAreRefused) {
    SHMENUBARINFO info{};
    info.cbSize = 20;
    info.hwndParent = owner_;
    info.nToolBarId = 117;
    EXPECT_FALSE(SHCreateMenuBar(&info));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    info.cbSize = SHMENUBARINFO_HANDHELD_SIZE;
    info.hwndParent = nullptr;
    EXPECT_FALSE(SHCreateMenuBar(&info));
    EXPECT_FALSE(SHCreateMenuBar(nullptr));
}

TEST_F(ShellMenus, ProgramBitmapsAreMissingSoTheBarHasNoImages) {
    for (WORD id : {115, 125}) EXPECT_EQ(LoadBitmap(nullptr, MAKEINTRESOURCEW(id)), nullptr) << id;
    SHMENUBARINFO info{SHMENUBARINFO_HANDHELD_SIZE, owner_, 0, 117, nullptr, 0, 0, nullptr, 0};
    ASSERT_TRUE(SHCreateMenuBar(&info));
    EXPECT_EQ(CommandBar_AddBitmap(info.hwndMB, nullptr, 115, 4, 16, 16), -1);
    EXPECT_EQ(CommandBar_AddBitmap(info.hwndMB, HINST_COMMCTRL(), 0, 3, 16, 16), 0);
    EXPECT_EQ(CommandBar_AddBitmap(info.hwndMB, HINST_COMMCTRL(), 0, 2, 16, 16), 3);
    DestroyWindow(info.hwndMB);
}

class SoftKeyBar : public ShellMenus {
protected:
    SoftKeyBar() {
        SHMENUBARINFO info{SHMENUBARINFO_HANDHELD_SIZE, owner_, 0, 1121, nullptr, 0, 0, nullptr, 0};
        EXPECT_TRUE(SHCreateMenuBar(&info));
        bar_ = info.hwndMB;
    }
    // The buttons as a form rebuilds them: all deleted, then inserted.
    void rebuild(const char16_t* left, int left_command, BYTE left_state, HMENU right_popup) {
        const LRESULT n = SendMessage(bar_, TB_BUTTONCOUNT, 0, 0);
        for (LRESULT i = 0; i < n; ++i) ASSERT_TRUE(SendMessage(bar_, TB_DELETEBUTTON, 0, 0));
        TBBUTTON a{I_IMAGENONE, left_command, left_state, 0x10, {0, 0}, 0, LONG_PTR(left)};
        TBBUTTON sep{0, 0, 0, TBSTYLE_SEP, {0, 0}, 0, 0};
        TBBUTTON b{I_IMAGENONE, 101, TBSTATE_ENABLED, 0x98, {0, 0}, DWORD_PTR(right_popup), LONG_PTR(u"&Menu")};
        ASSERT_TRUE(SendMessage(bar_, TB_INSERTBUTTON, 0, LPARAM(&a)));
        ASSERT_TRUE(SendMessage(bar_, TB_INSERTBUTTON, 1, LPARAM(&sep)));
        ASSERT_TRUE(SendMessage(bar_, TB_INSERTBUTTON, 2, LPARAM(&b)));
    }
    std::string keys() {
        std::istringstream lines(shell::describe_menu_bars());
        std::string out;
        for (std::string line; std::getline(lines, line);)
            if (line.rfind("softkey", 0) == 0) out += line.substr(0, line.find("\tat=")) + "\n";
        return out;
    }
    HWND bar_ = nullptr;
};

TEST_F(SoftKeyBar, RebuiltFromToolbarMessages) {
    // The template's keys get an empty text first, as a form does.
    TBBUTTONINFO blank{sizeof(TBBUTTONINFO),
                       TBIF_COMMAND | TBIF_STATE | TBIF_TEXT,
                       40000,
                       0,
                       16,
                       0,
                       0,
                       0,
                       const_cast<LPWSTR>(w(u"")),
                       0};
    EXPECT_TRUE(SendMessage(bar_, TB_SETBUTTONINFO, 40000, LPARAM(&blank)));
    EXPECT_FALSE(SendMessage(bar_, TB_SETBUTTONINFO, 12345, LPARAM(&blank)));
    EXPECT_EQ(keys(), "softkey\tleft\t\tgrayed\nsoftkey\tright\tMenu\tenabled\tmenu\n");
    const HMENU popup = CreatePopupMenu();
    rebuild(u"Record", 100, TBSTATE_ENABLED, popup);
    EXPECT_EQ(SendMessage(bar_, TB_BUTTONCOUNT, 0, 0), 3);
    EXPECT_EQ(keys(), "softkey\tleft\tRecord\tenabled\nsoftkey\tright\tMenu\tenabled\tmenu\n");
    rebuild(u"Stop", 100, 0, popup);
    EXPECT_EQ(keys(), "softkey\tleft\tStop\tgrayed\nsoftkey\tright\tMenu\tenabled\tmenu\n");
    EXPECT_FALSE(SendMessage(bar_, TB_DELETEBUTTON, 3, 0));
    EXPECT_EQ(SendMessage(bar_, SHCMBM_GETSUBMENU, 0, 101), LRESULT(popup));
    DestroyWindow(bar_);
    EXPECT_EQ(shell::describe_menu_bars(), "");
    DestroyMenu(popup);
}

TEST_F(SoftKeyBar, F1PressesTheLeftKeyAndF2OpensTheRightKeysPopup) {
    const HMENU popup = CreatePopupMenu();
    AppendMenuW(popup, 0, 150, w(u"New"));
    rebuild(u"Record", 100, TBSTATE_ENABLED, popup);
    MSG f1{owner_, WM_KEYDOWN, VK_F1, 1, 0, {0, 0}};
    DispatchMessage(&f1);
    pump();
    EXPECT_EQ(received, (std::vector<std::string>{"command 100"})) << "the form never sees F1 itself";
    received.clear();
    // The popup opens after WM_INITMENUPOPUP with the button's command; Enter chooses.
    MSG f2{owner_, WM_KEYDOWN, VK_F2, 1, 0, {0, 0}};
    DispatchMessage(&f2);  // queues the press, which the Enter behind it finds open
    PostMessage(owner_, WM_KEYDOWN, VK_RETURN, 1);
    pump();
    EXPECT_EQ(received, (std::vector<std::string>{"init 101", "command 150"}));
    received.clear();
    // A disabled key does nothing.
    rebuild(u"Record", 100, 0, popup);
    DispatchMessage(&f1);
    pump();
    EXPECT_TRUE(received.empty());
    DestroyWindow(bar_);
    DestroyMenu(popup);
}

struct BackCase {
    const char* name;
    DWORD flags;  // SHMBOF_ flags set with SHCMBM_OVERRIDEKEY
    std::vector<std::string> received;
};
void PrintTo(const BackCase& c, std::ostream* os) {
    *os << c.name;
}

class BackKey : public SoftKeyBar, public ::testing::WithParamInterface<BackCase> {};

TEST_P(BackKey, OverriddenBackBecomesHotKeys) {
    const DWORD flags = GetParam().flags;
    if (flags)
        SendMessage(bar_, SHCMBM_OVERRIDEKEY, VK_TBACK, MAKELPARAM(int(SHMBOF_NODEFAULT | SHMBOF_NOTIFY), int(flags)));
    MSG down{owner_, WM_KEYDOWN, VK_ESCAPE, 1, 0, {0, 0}};
    MSG up{owner_, WM_KEYUP, VK_ESCAPE, LPARAM(0xC0000001u), 0, {0, 0}};
    DispatchMessage(&down);
    DispatchMessage(&up);
    pump();
    EXPECT_EQ(received, GetParam().received);
}

INSTANTIATE_TEST_SUITE_P(
    Menus, BackKey,
    ::testing::Values(
        BackCase{"NotOverridden", 0, {"key 27"}},
        BackCase{"NotifyAndNoDefault", SHMBOF_NODEFAULT | SHMBOF_NOTIFY, {"hotkey 27 1b0000", "hotkey 27 1b1000"}},
        BackCase{"NotifyOnly", SHMBOF_NOTIFY, {"key 27", "hotkey 27 1b0000", "hotkey 27 1b1000"}},
        BackCase{"NoDefaultOnly", SHMBOF_NODEFAULT, {}}),
    [](const auto& row) { return std::string(row.param.name); });

ce::BOOL collect(HWND hwnd, LPARAM lparam) {
    reinterpret_cast<std::vector<HWND>*>(lparam)->push_back(hwnd);
    return 1;
}

TEST_F(SoftKeyBar, StaysAboveItsFormWhenTheFormComesToTheFront) {
    ASSERT_TRUE(SetForegroundWindow(owner_));
    std::vector<HWND> order;  // top first
    EnumWindows(collect, LPARAM(&order));
    const auto bar_at = std::find(order.begin(), order.end(), bar_);
    const auto form_at = std::find(order.begin(), order.end(), owner_);
    ASSERT_NE(bar_at, order.end());
    ASSERT_NE(form_at, order.end());
    EXPECT_LT(bar_at, form_at);
    EXPECT_EQ(GetForegroundWindow(), owner_);
    EXPECT_EQ(GetActiveWindow(), owner_) << "the bar never takes activation";
    ShowWindow(bar_, SW_SHOW);
    EXPECT_EQ(GetActiveWindow(), owner_);
}

TEST_F(SoftKeyBar, KeysOfAnOwnedWindowAreItsOwn) {
    // A message box (or dialog) over the form answers Back and the soft
    // keys itself; the form's bar does not take them from it.
    SendMessage(bar_, SHCMBM_OVERRIDEKEY, VK_TBACK, MAKELPARAM(int(SHMBOF_NODEFAULT | SHMBOF_NOTIFY), 3));
    const HWND owned = CreateWindowEx(0, u"MenuOwner", u"Owned", WS_POPUP | WS_VISIBLE, 20, 20, 100, 100, owner_,
                                      nullptr, nullptr, nullptr);
    for (unsigned vk : {VK_ESCAPE, VK_F1}) {
        MSG down{owned, WM_KEYDOWN, vk, 1, 0, {0, 0}};
        DispatchMessage(&down);
    }
    pump();
    EXPECT_EQ(received, (std::vector<std::string>{"key 27", "key 112"}));
    DestroyWindow(owned);
}

TEST_F(ShellMenus, NavigatingBackBringsThePreviousProgramToTheFront) {
    SetForegroundWindow(owner_);
    EXPECT_FALSE(SHNavigateBack()) << "no other program yet";
    const std::string peer = std::string(VOXTREL_BIN_DIR) + "/wintest-peer";
    const std::string command_line = "screen PeerBehind 00FF00 0 0 60 60";
    std::vector<char*> argv{const_cast<char*>(peer.c_str()), const_cast<char*>(command_line.c_str()), nullptr};
    pid_t pid = -1;
    ASSERT_EQ(posix_spawn(&pid, peer.c_str(), nullptr, nullptr, argv.data(), environ), 0);
    HWND behind = nullptr;
    // Back goes to shown windows only: the peer's window is listed before it shows.
    ASSERT_TRUE(testing_support::eventually(
        [&] { return (behind = FindWindow(u"PeerBehind", nullptr)) != nullptr && IsWindowVisible(behind); }));
    SetForegroundWindow(owner_);
    EXPECT_TRUE(SHNavigateBack());
    EXPECT_EQ(GetForegroundWindow(), behind);
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
    EXPECT_EQ(testing_support::read_file(device_.host(".device/shell.log")),
              "SHNavigateBack -> no other program\nSHNavigateBack -> PeerBehind\n");
}

TEST_F(ShellMenus, BackSentToTheFocusWindowArrivesAsBackspace) {
    SetFocus(owner_);
    EXPECT_TRUE(SHSendBackToFocusWindow(WM_HOTKEY, VK_TBACK, MAKELPARAM(0, VK_TBACK)));
    pump();
    EXPECT_EQ(received, (std::vector<std::string>{"key 8"}));
    EXPECT_FALSE(SHSendBackToFocusWindow(WM_KEYDOWN, 0, 0));
}

}  // namespace
