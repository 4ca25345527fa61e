#include "foundation/active.h"

#include "foundation/application.h"
#include "foundation/log.h"
#include "foundation/text.h"
#include "platform/system/clock.h"

#include <algorithm>

namespace {

std::atomic<int> next_identifier{1};

std::u16string number(long long v) {
    std::u16string s;
    append_int64(s, v);
    return s;
}

}  // namespace

CActive::CActive() : identifier_(next_identifier.fetch_add(1)) {}

CActive::~CActive() {
    if (active_.load())
        fatal_error(u"CActive::~CActive()", u"Active object " + number(identifier_) + u" is already active");
}

void CActive::cancel() {
    if (active_.load()) active_scheduler().cancel(*this);
}

CActiveScheduler& active_scheduler() {
    Application* app = Application::instance();
    if (!app) fatal_error(u"active_scheduler()", u"no Application");
    return app->scheduler();
}

CActiveScheduler::CActiveScheduler(ce::HINSTANCE instance, const std::u16string& window_class_name)
    : instance_(instance), class_name_(u"CActive" + window_class_name) {
    ce::WNDCLASS wc{};
    wc.style = ce::CS_DBLCLKS | ce::CS_HREDRAW | ce::CS_VREDRAW;
    wc.lpfnWndProc = &CActiveScheduler::window_proc;
    wc.hInstance = instance_;
    wc.lpszClassName = class_name_.c_str();
    ce::RegisterClass(&wc);
    window_ = ce::CreateWindowEx(0, class_name_.c_str(), class_name_.c_str(), ce::WS_POPUP, ce::CW_USEDEFAULT,
                                 ce::CW_USEDEFAULT, ce::CW_USEDEFAULT, ce::CW_USEDEFAULT, nullptr, nullptr, instance_,
                                 nullptr);
    if (!window_) fatal_error(u"CActiveScheduler::CActiveScheduler()", u"cannot create the scheduler's window");
    ce::SetWindowLong(window_, ce::GWL_USERDATA, reinterpret_cast<ce::LONG_PTR>(this));
}

CActiveScheduler::~CActiveScheduler() {
    const std::int32_t outstanding = active_count();
    if (outstanding != 0)
        fatal_error(u"", u"Some active objects still live while scheduler is terminating active_counter=" +
                             number(outstanding));
    ce::SetWindowLong(window_, ce::GWL_USERDATA, 0);
    ce::DestroyWindow(window_);
    ce::UnregisterClass(class_name_.c_str(), instance_);
}

ce::LRESULT CActiveScheduler::window_proc(ce::HWND hwnd, ce::UINT message, ce::WPARAM wparam, ce::LPARAM lparam) {
    auto* self = reinterpret_cast<CActiveScheduler*>(ce::GetWindowLong(hwnd, ce::GWL_USERDATA));
    if (self) {
        if (message == completions_pending) self->process_actives();
        if (message == ce::WM_TIMER && wparam == timer_id) self->run_timers();
    }
    return ce::DefWindowProc(hwnd, message, wparam, lparam);
}

void CActiveScheduler::set_active(CActive& object) {
    if (object.active_.load())
        fatal_error(u"CActiveScheduler::set_active()", u"Object " + number(object.identifier_) + u" is already active");
    object.active_.store(true);
    atomic_increment(counter_);
}

void CActiveScheduler::notify(CActive& object) {
    if (!object.active_.load())
        fatal_error(u"CActiveScheduler::notify()", u"Active object " + number(object.identifier_) + u" is not active");
    Lock lock(lock_);
    completions_.push_back(&object);
    ce::PostMessage(window_, completions_pending, 0, 0);
}

void CActiveScheduler::process_actives() {
    // Each completion costs one pass through the message loop: a handler
    // that completes itself again at once (a timer restarted with 0 s) is
    // run on the next pass, so it cannot keep the loop from other messages.
    // Its completion posted a message of its own for that pass.
    std::size_t budget;
    {
        Lock lock(lock_);
        budget = completions_.size();
    }
    while (budget-- > 0) {
        CActive* object;
        {
            Lock lock(lock_);
            if (completions_.empty()) return;
            object = completions_.front();
            completions_.pop_front();
        }
        if (!object->active_.load())
            fatal_error(u"CActiveScheduler::process_actives()",
                        u"Active object " + number(object->identifier_) + u" is not marked active");
        object->active_.store(false);
        atomic_decrement(counter_);
        object->run();  // may destroy the object
    }
}

bool CActiveScheduler::take_from_completions(CActive& object) {
    Lock lock(lock_);
    auto it = std::find(completions_.begin(), completions_.end(), &object);
    if (it == completions_.end()) return false;
    completions_.erase(it);
    object.active_.store(false);
    atomic_decrement(counter_);
    return true;
}

void CActiveScheduler::cancel(CActive& object) {
    object.do_cancel();
    bool took_message = false;
    while (!take_from_completions(object)) {
        // The completion comes from another thread: wait for its message,
        // leaving every other message where it is.
        ce::MSG msg;
        if (ce::GetMessage(&msg, window_, completions_pending, completions_pending) == -1) break;
        took_message = true;
    }
    // Other completions may have come with the messages taken here.
    if (took_message) ce::PostMessage(window_, completions_pending, 0, 0);
}

void CActiveScheduler::start_timer(TimerActive& timer, double seconds) {
    timer.cancel();
    timer.due_tick = ce::GetTickCount() + std::uint32_t(int(seconds * 1000 + 0.5));
    set_active(timer);
    timers_.push_back(&timer);
    run_timers();
}

void CActiveScheduler::run_timers() {
    ce::KillTimer(window_, timer_id);
    const std::uint32_t now = ce::GetTickCount();
    constexpr std::int32_t none = 10000000;
    std::int32_t shortest = none;
    for (auto it = timers_.begin(); it != timers_.end();) {
        const auto d = static_cast<std::int32_t>((*it)->due_tick - now);
        if (d <= 0) {
            TimerActive* due = *it;
            it = timers_.erase(it);
            notify(*due);
        } else {
            shortest = std::min(shortest, d);
            ++it;
        }
    }
    if (shortest != none) ce::SetTimer(window_, timer_id, ce::UINT(shortest), nullptr);
}

Timer::Timer(TimerListener& listener) : listener_(listener), active_(new TimerActive(*this)) {}

Timer::~Timer() {
    cancel();
    delete active_;
}

void Timer::start(double seconds) {
    active_scheduler().start_timer(*active_, seconds);
}

void Timer::cancel() {
    active_->cancel();
}

bool Timer::is_active() const {
    return active_->is_active();
}

void TimerActive::run() {
    owner_.listener().on_timer_event(owner_);
}

void TimerActive::do_cancel() {
    due_tick = ce::GetTickCount();
    active_scheduler().run_timers();
}
