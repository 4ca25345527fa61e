#include "skin/subclassed_window.h"

#include "platform/window/window.h"

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

namespace skin {

namespace {

struct HookEntry {
    ce::WNDPROC previous = nullptr;
    std::vector<SubclassedWindow*> hooks;  // in the order they were attached
};

// Entries are shared so that a dispatch keeps its entry alive while a
// handler detaches the window's last hook.
using HookTable = std::map<ce::HWND, std::shared_ptr<HookEntry>>;

HookTable& hook_table() {
    static HookTable table;
    return table;
}

std::shared_ptr<HookEntry> entry_of(ce::HWND hwnd) {
    const auto it = hook_table().find(hwnd);
    return it == hook_table().end() ? nullptr : it->second;
}

bool still_attached(const HookEntry& entry, const SubclassedWindow* hook) {
    return std::find(entry.hooks.begin(), entry.hooks.end(), hook) != entry.hooks.end();
}

}  // namespace

SubclassedWindow::~SubclassedWindow() {
    detach();
}

void SubclassedWindow::attach(ce::HWND hwnd) {
    detach();
    hwnd_ = hwnd;
    std::shared_ptr<HookEntry>& entry = hook_table()[hwnd];
    if (!entry) {
        entry = std::make_shared<HookEntry>();
        entry->previous = reinterpret_cast<ce::WNDPROC>(ce::GetWindowLong(hwnd, ce::GWL_WNDPROC));
        ce::SetWindowLong(hwnd, ce::GWL_WNDPROC, reinterpret_cast<ce::LONG_PTR>(&hook_procedure));
    }
    entry->hooks.push_back(this);
}

void SubclassedWindow::detach() {
    if (!hwnd_) return;
    const ce::HWND hwnd = hwnd_;
    hwnd_ = nullptr;
    const auto it = hook_table().find(hwnd);
    if (it == hook_table().end()) return;
    HookEntry& entry = *it->second;
    entry.hooks.erase(std::remove(entry.hooks.begin(), entry.hooks.end(), this), entry.hooks.end());
    if (!entry.hooks.empty()) return;
    if (ce::IsWindow(hwnd)) ce::SetWindowLong(hwnd, ce::GWL_WNDPROC, reinterpret_cast<ce::LONG_PTR>(entry.previous));
    hook_table().erase(it);
}

ce::LRESULT SubclassedWindow::window_proc(ce::UINT, ce::WPARAM, ce::LPARAM, bool&) {
    return 0;
}

ce::LRESULT SubclassedWindow::hook_procedure(ce::HWND hwnd, ce::UINT message, ce::WPARAM wparam, ce::LPARAM lparam) {
    const std::shared_ptr<HookEntry> entry = entry_of(hwnd);
    if (!entry) return 0;
    // Read before any hook can go: the destroy step below may drop the entry.
    const ce::WNDPROC previous = entry->previous;
    // Handlers may attach or detach hooks of this window: walk what was
    // attached when the message came, skipping hooks that left meanwhile.
    const std::vector<SubclassedWindow*> hooks = entry->hooks;
    bool answered = false;
    ce::LRESULT answer = 0;
    for (auto it = hooks.rbegin(); it != hooks.rend(); ++it) {
        if (!still_attached(*entry, *it)) continue;
        bool pass_on = true;
        const ce::LRESULT result = (*it)->window_proc(message, wparam, lparam, pass_on);
        if (!pass_on) {
            answered = true;
            answer = result;
        }
    }
    if (message == ce::WM_DESTROY) {
        const std::vector<SubclassedWindow*> left = entry->hooks;
        for (auto it = left.rbegin(); it != left.rend(); ++it)
            if (still_attached(*entry, *it)) (*it)->detach();
    }
    if (answered) return answer;
    return previous ? ce::CallWindowProc(previous, hwnd, message, wparam, lparam) : 0;
}

int SubclassedWindow::hook_count(ce::HWND hwnd) {
    const std::shared_ptr<HookEntry> entry = entry_of(hwnd);
    return entry ? int(entry->hooks.size()) : 0;
}

}  // namespace skin
