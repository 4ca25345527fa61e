#include "platform/window/message_queue.h"

#include "platform/system/clock.h"
#include "platform/system/last_error.h"
#include "platform/window/key_state.h"
#include "platform/window/window_internal.h"

#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <string>

namespace ce {
namespace detail {
namespace {

std::mutex queues_mutex;
std::map<DWORD, std::shared_ptr<ThreadQueue>>& queues() {
    static auto* q = new std::map<DWORD, std::shared_ptr<ThreadQueue>>;
    return *q;
}

bool thread_is_alive(DWORD tid) {
    return std::filesystem::exists("/proc/self/task/" + std::to_string(tid));
}

// Ends the thread's queue with the thread: pending senders are released
// with 0 instead of waiting for ever.
struct QueueOwner {
    std::shared_ptr<ThreadQueue> queue;
    ~QueueOwner() {
        if (!queue) return;
        {
            std::lock_guard lock(queues_mutex);
            auto it = queues().find(queue->thread_id);
            if (it != queues().end() && it->second == queue) queues().erase(it);
        }
        std::deque<std::shared_ptr<SentMessage>> pending;
        {
            std::lock_guard lock(queue->m);
            queue->alive = false;
            pending.swap(queue->sent);
            queue->changed();
        }
        for (auto& s : pending) {
            if (!s->waiter) continue;
            std::lock_guard lock(s->waiter->m);
            s->done = true;
            s->waiter->changed();
        }
    }
};
thread_local QueueOwner owner;

void clock_stepped() {
    wake_all_queues();
}

struct ListenerInstall {
    ListenerInstall() { set_clock_listener(&clock_stepped); }
} listener_install;

bool in_range(UINT message, UINT min, UINT max) {
    if (min == 0 && max == 0) return true;
    return message >= min && message <= max;
}

}  // namespace

// The character a key types with no modifier held, 0 for none.
char16_t key_character(WPARAM vk) {
    if (vk >= 'A' && vk <= 'Z') return char16_t(vk - 'A' + 'a');
    if (vk >= '0' && vk <= '9') return char16_t(vk);
    if (vk >= 0x60 && vk <= 0x69) return char16_t('0' + (vk - 0x60));  // keypad digits
    switch (vk) {
    case 0x08:
        return 8;  // back
    case 0x09:
        return 9;  // tab
    case 0x0D:
        return 13;  // return
    case 0x1B:
        return 27;  // escape
    case 0x20:
        return u' ';
    case 0x6A:
        return u'*';  // multiply
    case 0x6B:
        return u'+';
    case 0x6D:
        return u'-';
    case 0x6E:
        return u'.';
    case 0x6F:
        return u'/';
    case 0x77:
        return u'*';  // F8, the phone's star key
    case 0x78:
        return u'#';  // F9, the phone's pound key
    default:
        return 0;
    }
}

std::shared_ptr<ThreadQueue> current_queue() {
    if (owner.queue) return owner.queue;
    const DWORD tid = GetCurrentThreadId();
    std::lock_guard lock(queues_mutex);
    auto& slot = queues()[tid];
    if (!slot || !slot->alive) {
        slot = std::make_shared<ThreadQueue>();
        slot->thread_id = tid;
    }
    slot->adopted = true;
    owner.queue = slot;
    return slot;
}

std::shared_ptr<ThreadQueue> queue_of_thread(DWORD tid) {
    if (tid == GetCurrentThreadId()) return current_queue();
    std::lock_guard lock(queues_mutex);
    auto it = queues().find(tid);
    if (it != queues().end() && it->second->alive) {
        if (it->second->adopted || thread_is_alive(tid)) return it->second;
        queues().erase(it);  // made for a thread that ended without using it
        return nullptr;
    }
    if (tid == 0 || !thread_is_alive(tid)) return nullptr;
    // The thread has not touched its queue yet; it adopts this one.
    auto q = std::make_shared<ThreadQueue>();
    q->thread_id = tid;
    queues()[tid] = q;
    return q;
}

void wake_all_queues() {
    std::vector<std::shared_ptr<ThreadQueue>> all;
    {
        std::lock_guard lock(queues_mutex);
        for (auto& [tid, q] : queues()) all.push_back(q);
    }
    for (auto& q : all) {
        std::lock_guard lock(q->m);
        q->changed();
    }
}

bool handle_sent_messages(const std::shared_ptr<ThreadQueue>& me) {
    bool any = false;
    for (;;) {
        std::shared_ptr<SentMessage> s;
        {
            std::lock_guard lock(me->m);
            if (me->sent.empty()) return any;
            s = me->sent.front();
            me->sent.pop_front();
        }
        any = true;
        LRESULT r = call_window_proc(s->hwnd, s->message, s->wparam, s->lparam);
        if (s->waiter) {
            std::lock_guard lock(s->waiter->m);
            s->result = r;
            s->done = true;
            s->waiter->changed();
        }
    }
}

LRESULT send_to_thread(const std::shared_ptr<ThreadQueue>& target, HWND hwnd, UINT message, WPARAM wparam,
                       LPARAM lparam) {
    auto me = current_queue();
    auto s = std::make_shared<SentMessage>();
    s->hwnd = hwnd;
    s->message = message;
    s->wparam = wparam;
    s->lparam = lparam;
    s->waiter = me;
    {
        std::lock_guard lock(target->m);
        if (!target->alive) return 0;
        target->sent.push_back(s);
        target->changed();
    }
    for (;;) {
        handle_sent_messages(me);
        std::unique_lock lock(me->m);
        if (s->done) return s->result;
        if (!me->sent.empty()) continue;
        const auto gen = me->generation;
        me->cv.wait(lock, [&] { return me->generation != gen; });
    }
}

void remove_window_messages(HWND hwnd, DWORD thread_id) {
    auto q = queue_of_thread(thread_id);
    if (!q) return;
    std::lock_guard lock(q->m);
    auto drop = [&](std::deque<MSG>& d) { std::erase_if(d, [&](const MSG& m) { return m.hwnd == hwnd; }); };
    drop(q->posted);
    drop(q->input);
    std::erase_if(q->timers, [&](const Timer& t) { return t.hwnd == hwnd; });
    if (q->focus == hwnd) q->focus = nullptr;
    if (q->capture == hwnd) q->capture = nullptr;
    if (q->active == hwnd) q->active = nullptr;
}

namespace {

bool hwnd_matches(HWND msg_hwnd, HWND filter) {
    if (!filter) return true;
    if (filter == thread_messages_only()) return msg_hwnd == nullptr;
    if (msg_hwnd == filter) return true;
    if (!msg_hwnd) return false;
    std::lock_guard lock(windows_mutex());
    return is_descendant_or_self(msg_hwnd, filter);
}

bool take_from(std::deque<MSG>& d, MSG* out, HWND filter, UINT min, UINT max, bool remove) {
    for (auto it = d.begin(); it != d.end(); ++it) {
        if (!in_range(it->message, min, max)) continue;
        // Window checks need the window lock; posting never holds both.
        if (it->hwnd && filter && !hwnd_matches(it->hwnd, filter)) continue;
        if (!it->hwnd && filter && filter != thread_messages_only()) continue;
        *out = *it;
        if (remove) d.erase(it);
        return true;
    }
    return false;
}

MSG make_msg(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    MSG m{};
    m.hwnd = hwnd;
    m.message = message;
    m.wParam = wparam;
    m.lParam = lparam;
    m.time = GetTickCount();
    return m;
}

enum class Got { nothing, message, quit };

Got retrieve(MSG* out, HWND filter, UINT min, UINT max, bool remove, bool wait) {
    auto me = current_queue();
    for (;;) {
        handle_sent_messages(me);
        // Noted before the display is pumped: an input event that arrives
        // after the pump found the display's queue empty bumps it, so the
        // wait below does not sleep on that event.
        std::uint64_t gen;
        {
            std::lock_guard lock(me->m);
            gen = me->generation;
        }
        pump_display_input();
        bool took_input = false;
        {
            std::lock_guard lock(me->m);
            if (!me->sent.empty()) continue;
            if (take_from(me->posted, out, filter, min, max, remove)) return Got::message;
            took_input = take_from(me->input, out, filter, min, max, remove);
            if (!took_input && me->quit && in_range(WM_QUIT, min, max)) {
                *out = make_msg(nullptr, WM_QUIT, WPARAM(me->quit_code), 0);
                if (remove) me->quit = false;
                return Got::quit;
            }
        }
        // Noted outside the queue's lock: noting a composition takes the
        // results' lock, under which the input method posts to this queue.
        if (took_input) {
            if (remove) note_input_taken(*out);
            return Got::message;
        }
        if (in_range(WM_PAINT, min, max) && filter != thread_messages_only()) {
            if (HWND h = window_needing_paint(me->thread_id, filter)) {
                *out = make_msg(h, WM_PAINT, 0, 0);
                return Got::message;
            }
        }
        std::optional<DWORD> nearest;
        {
            std::lock_guard lock(me->m);
            const DWORD now = GetTickCount();
            if (in_range(WM_TIMER, min, max)) {
                for (auto& t : me->timers) {
                    bool window_ok = true;
                    if (filter == thread_messages_only())
                        window_ok = t.hwnd == nullptr;
                    else if (filter && t.hwnd)
                        window_ok = hwnd_matches(t.hwnd, filter);
                    else if (filter)
                        window_ok = false;
                    if (!window_ok) continue;
                    const auto left = std::int32_t(t.due - now);
                    if (left <= 0) {
                        *out = make_msg(t.hwnd, WM_TIMER, t.id, LPARAM(t.proc));
                        if (remove) t.due = now + t.interval;
                        return Got::message;
                    }
                    if (!nearest || DWORD(left) < *nearest) nearest = DWORD(left);
                }
            }
        }
        if (!wait) return Got::nothing;
        const bool polls = input_thread_polls();
        std::unique_lock lock(me->m);
        if (me->generation != gen) continue;
        auto changed = [&] { return me->generation != gen; };
        // The sdl window's events are polled while the input thread waits.
        constexpr DWORD kHostEventPoll = 10;
        if (polls && (!nearest || *nearest > kHostEventPoll)) nearest = kHostEventPoll;
        if (nearest && !current_clock().is_stepped())
            me->cv.wait_for(lock, std::chrono::milliseconds(*nearest), changed);
        else
            me->cv.wait(lock, changed);
    }
}

}  // namespace

namespace {
std::atomic<DispatchFilter> dispatch_filter{nullptr};
}  // namespace

void set_dispatch_filter(DispatchFilter filter) {
    dispatch_filter.store(filter);
}

}  // namespace detail

using namespace detail;

DWORD GetCurrentThreadId() {
    return DWORD(::syscall(SYS_gettid));
}
DWORD GetCurrentProcessId() {
    return DWORD(::getpid());
}

// A thread that never reads its queue (a recorder thread that polls its
// device instead) must not make it grow without bound: like the handheld, a
// queue takes at most this many posted messages and refuses more.
constexpr std::size_t kPostedMessageQuota = 10000;

BOOL PostThreadMessage(DWORD thread_id, UINT message, WPARAM wparam, LPARAM lparam) {
    auto q = queue_of_thread(thread_id);
    if (!q) {
        SetLastError(ERROR_INVALID_THREAD_ID);
        return 0;
    }
    std::lock_guard lock(q->m);
    if (q->posted.size() >= kPostedMessageQuota) {
        SetLastError(ERROR_NOT_ENOUGH_QUOTA);
        return 0;
    }
    q->posted.push_back(make_msg(nullptr, message, wparam, lparam));
    q->changed();
    return 1;
}

namespace {

BOOL post_to_window(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam, bool input) {
    if (!hwnd) return PostThreadMessage(GetCurrentThreadId(), message, wparam, lparam);
    if (!is_local_handle(hwnd)) {
        if (post_remote(hwnd, message, wparam, lparam)) return 1;
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    DWORD tid = 0;
    {
        std::lock_guard lock(windows_mutex());
        Window* w = find_window_locked(hwnd);
        if (!w) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
        tid = w->thread_id;
        // A disabled window (or one inside a disabled window) takes no input.
        if (input)
            for (Window* p = w; p; p = p->parent ? find_window_locked(p->parent) : nullptr)
                if (p->style & WS_DISABLED) return 0;
    }
    auto q = queue_of_thread(tid);
    if (!q) return 0;
    std::lock_guard lock(q->m);
    auto& messages = input ? q->input : q->posted;
    if (messages.size() >= kPostedMessageQuota) {
        SetLastError(ERROR_NOT_ENOUGH_QUOTA);
        return 0;
    }
    messages.push_back(make_msg(hwnd, message, wparam, lparam));
    q->changed();
    return 1;
}

}  // namespace

BOOL PostMessage(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    if (hwnd == HWND_BROADCAST()) {
        for (const auto& e : read_window_table()) post_to_window(e.hwnd, message, wparam, lparam, false);
        return 1;
    }
    return post_to_window(hwnd, message, wparam, lparam, false);
}

BOOL post_input_message(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    return post_to_window(hwnd, message, wparam, lparam, true);
}

void PostQuitMessage(int exit_code) {
    auto q = current_queue();
    std::lock_guard lock(q->m);
    q->quit = true;
    q->quit_code = exit_code;
    q->changed();
}

BOOL GetMessage(MSG* msg, HWND hwnd, UINT min, UINT max) {
    if (!msg) return -1;
    if (hwnd && hwnd != thread_messages_only() && !find_window(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return -1;
    }
    retrieve(msg, hwnd, min, max, true, true);
    return msg->message == WM_QUIT ? 0 : 1;
}

BOOL PeekMessage(MSG* msg, HWND hwnd, UINT min, UINT max, UINT remove) {
    MSG local{};
    if (!msg) msg = &local;
    return retrieve(msg, hwnd, min, max, (remove & PM_REMOVE) != 0, false) != Got::nothing;
}

BOOL WaitMessage() {
    auto me = current_queue();
    std::unique_lock lock(me->m);
    const auto gen = me->generation;
    if (!me->sent.empty() || !me->posted.empty() || !me->input.empty() || me->quit) return 1;
    me->cv.wait(lock, [&] { return me->generation != gen; });
    return 1;
}

BOOL TranslateMessage(const MSG* msg) {
    if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)) return 0;
    const char16_t c = key_character(msg->wParam);
    if (!c) return 0;
    const UINT char_message = msg->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR;
    auto me = current_queue();
    std::lock_guard lock(me->m);
    MSG m = *msg;
    m.message = char_message;
    m.wParam = c;
    // Ahead of everything else posted, so the character follows its key.
    me->posted.push_front(m);
    me->changed();
    return 1;
}

LRESULT DispatchMessage(const MSG* msg) {
    if (!msg) return 0;
    if (msg->message == WM_KEYDOWN || msg->message == WM_KEYUP) {
        const DispatchFilter filter = dispatch_filter.load();
        if (filter && filter(*msg)) return 0;
    }
    if (msg->message == WM_TIMER && msg->lParam) {
        // Only a procedure this thread's timer really has is called: a
        // posted WM_TIMER with a made-up lParam calls nothing.
        auto proc = reinterpret_cast<TIMERPROC>(msg->lParam);
        bool known = false;
        {
            auto me = current_queue();
            std::lock_guard lock(me->m);
            for (const auto& t : me->timers)
                known = known || (t.hwnd == msg->hwnd && t.id == msg->wParam && t.proc == proc);
        }
        if (known) proc(msg->hwnd, WM_TIMER, msg->wParam, GetTickCount());
        return 0;
    }
    if (!msg->hwnd) return 0;
    auto w = find_window(msg->hwnd);
    if (!w || w->thread_id != GetCurrentThreadId()) return 0;
    return call_window_proc(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    if (!hwnd) return 0;
    if (hwnd == HWND_BROADCAST()) {
        for (const auto& e : read_window_table()) SendMessage(e.hwnd, message, wparam, lparam);
        return 0;
    }
    if (!is_local_handle(hwnd)) return send_remote(hwnd, message, wparam, lparam, nullptr);
    DWORD tid = 0;
    {
        std::lock_guard lock(windows_mutex());
        Window* w = find_window_locked(hwnd);
        if (!w) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
        tid = w->thread_id;
    }
    if (tid == GetCurrentThreadId()) return call_window_proc(hwnd, message, wparam, lparam);
    auto q = queue_of_thread(tid);
    if (!q) return 0;
    return send_to_thread(q, hwnd, message, wparam, lparam);
}

}  // namespace ce
