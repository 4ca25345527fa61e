#include "app/call_monitor.h"

#include "app/line_app.h"
#include "foundation/active.h"
#include "foundation/log.h"
#include "foundation/registry.h"
#include "platform/registry/registry.h"
#include "platform/system/clock.h"

namespace {

const std::u16string phone_state_key = u"HKEY_LOCAL_MACHINE\\System\\State\\Phone";

}  // namespace

CallMonitorListener::~CallMonitorListener() = default;

// The poll: a one-shot timer re-armed after every event, so that a slow
// telephony query never lets polls pile up.
class CallMonitorImpl : public TimerListener {
public:
    explicit CallMonitorImpl(CallMonitor& owner) : owner_(&owner), timer_(*this) { timer_.start(0.1); }
    ~CallMonitorImpl() override {
        *alive_ = false;
        timer_.cancel();
    }

    void on_timer_event(Timer&) override {
        if (owner_ && owner_->listener()) {
            std::u16string name, number;
            const int32_t state = read_call_state(name, number);
            if ((state > 0) != in_call_) {
                in_call_ = state > 0;
                get_log() << u"CallMonitorImpl call=" << in_call_ << u" " << unsigned(ce::GetTickCount()) << u"\n";
                // The listener may end automatic recording, and this monitor
                // with it, from inside the call.
                const std::shared_ptr<bool> alive = alive_;
                if (in_call_)
                    owner_->listener()->on_call_start(name, number, state);
                else
                    owner_->listener()->on_call_stop();
                if (!*alive) return;
            }
        }
        timer_.start(0.1);
    }

private:
    CallMonitor* owner_;
    bool in_call_ = false;
    Timer timer_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

CallMonitor::CallMonitor(CallMonitorListener& listener) : listener_(&listener) {
    impl_ = std::make_unique<CallMonitorImpl>(*this);
}

CallMonitor::~CallMonitor() = default;

bool is_call_present() {
    std::uint32_t count = 0;
    return read_registry_dword(phone_state_key, u"Active Call Count", count) && count != 0;
}

bool is_call_talking() {
    if (!is_call_present()) return false;
    std::uint32_t status = 0;
    return read_registry_dword(phone_state_key, u"Status", status) && (status & 0x20000000u) != 0;
}

int32_t read_call_state(std::u16string& name, std::u16string& number) {
    if (!is_call_talking()) return call_state_none;
    read_registry_string(phone_state_key, u"Caller Number", number);
    read_registry_string(phone_state_key, u"Caller Name", name);
    std::u16string tapi_name, tapi_number;
    const int32_t direction = get_current_call_info(tapi_name, tapi_number);
    get_log() << u"TAPI ret=" << int(direction) << u"\n";
    if (!tapi_name.empty() && name.empty()) name = tapi_name;
    if (!tapi_number.empty() && number.empty()) number = tapi_number;
    return direction == call_state_incoming || direction == call_state_outgoing ? direction
                                                                                : call_state_unknown_direction;
}

int32_t get_call_state(std::u16string& name, std::u16string& number) {
    return read_call_state(name, number);
}

std::u16string caller_file_prefix(const std::u16string& caller) {
    std::u16string out;
    for (const char16_t c : caller) {
        // C0 and C1 controls and DEL: a network can send them in a name, and
        // they have no place in a file name a person reads.
        if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) continue;
        out.push_back(c);
    }
    if (out.size() > caller_prefix_limit) {
        std::size_t cut = caller_prefix_limit;
        // The unit after the cut is a low surrogate: its high half goes too.
        if (out[cut] >= 0xDC00 && out[cut] <= 0xDFFF && out[cut - 1] >= 0xD800 && out[cut - 1] <= 0xDBFF) --cut;
        out.resize(cut);
    }
    return out;
}

namespace {

struct TalkingSleepValue {
    const char16_t* key;
    const char16_t* name;
    const char16_t* kept_as;
};
// In the order the phone is asked: the first that exists is the one used.
const TalkingSleepValue talking_sleep_values[] = {
    {u"HKEY_LOCAL_MACHINE\\System\\State\\RIL\\TalkingSleep", u"TimeOut1", u"Saved TalkingSleep TimeOut1"},
    {u"HKEY_CURRENT_USER\\Software\\Samsung\\Phone\\TalkingSleep", u"TimeOut", u"Saved TalkingSleep TimeOut"},
};
const std::u16string program_key = u"HKEY_CURRENT_USER\\Software\\QUARN\\QUARN Voxtrel";

void forget_kept(const char16_t* kept_as) {
    ce::HKEY root = nullptr;
    const std::u16string sub = split_registry_path(program_key, &root);
    ce::HKEY key = nullptr;
    if (!root || ce::RegOpenKeyEx(root, sub.c_str(), 0, ce::KEY_SET_VALUE, &key) != ce::LONG(ce::ERROR_SUCCESS)) return;
    ce::RegDeleteValue(key, kept_as);
    ce::RegCloseKey(key);
}

}  // namespace

bool talking_sleep_override(bool on) {
    if (on) {
        for (const auto& v : talking_sleep_values) {
            std::uint32_t old = 0;
            if (!read_registry_dword(v.key, v.name, old)) continue;
            std::uint32_t kept = 0;
            // Kept already (on twice, or a program that ended without off):
            // the kept value is the phone's own, the present one ours.
            if (!read_registry_dword(program_key, v.kept_as, kept) &&
                !write_registry_dword(program_key, v.kept_as, old))
                return false;  // never -1 without a way back
            return write_registry_dword(v.key, v.name, 0xFFFFFFFFu);
        }
        return false;
    }
    bool restored = false;
    for (const auto& v : talking_sleep_values) {
        std::uint32_t kept = 0;
        if (!read_registry_dword(program_key, v.kept_as, kept)) continue;
        std::uint32_t present = 0;
        if (read_registry_dword(v.key, v.name, present) && write_registry_dword(v.key, v.name, kept)) restored = true;
        forget_kept(v.kept_as);
    }
    return restored;
}
