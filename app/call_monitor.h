// Automatic call recording's eyes on the phone: the call state read from
// the shell's phone state and the telephony service, and a monitor that
// polls it every 0.1 s on the GUI thread and tells its listener when a call
// starts talking and when it ends.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

// Directions of a call, as the call state gives them.
constexpr int32_t call_state_none = 0;
constexpr int32_t call_state_incoming = 1;
constexpr int32_t call_state_outgoing = 2;
constexpr int32_t call_state_unknown_direction = 3;

class CallMonitorListener {
public:
    virtual ~CallMonitorListener();
    virtual void on_call_start(const std::u16string& name, const std::u16string& number, int32_t direction) = 0;
    virtual void on_call_stop() = 0;
};

class CallMonitorImpl;

// Polls from construction on; the first poll is 0.1 s later, so a call
// already talking is reported then. Destroying it cancels the polling.
// Needs the process's Application (its scheduler runs the timer).
class CallMonitor {
public:
    explicit CallMonitor(CallMonitorListener& listener);
    ~CallMonitor();
    CallMonitor(const CallMonitor&) = delete;
    CallMonitor& operator=(const CallMonitor&) = delete;

    CallMonitorListener* listener() const { return listener_; }

private:
    std::unique_ptr<CallMonitorImpl> impl_;
    CallMonitorListener* listener_;
};

// "Active Call Count" under HKEY_LOCAL_MACHINE\System\State\Phone is not 0.
bool is_call_present();
// A call is present and "Status" has its talking bit.
bool is_call_talking();

// 0 when no call is talking (the texts stay as given); else the direction
// (1 incoming, 2 outgoing, 3 unknown) with the caller's name and number
// from the phone state, completed by the telephony service. A failing
// service leaves direction 3.
int32_t read_call_state(std::u16string& name, std::u16string& number);
int32_t get_call_state(std::u16string& name, std::u16string& number);

// The caller's name or number as the start of a file name: control
// characters dropped and cut to 64 UTF-16 units (a surrogate pair is never
// split). The caller still replaces path separators and the characters a
// file name cannot hold.
constexpr std::size_t caller_prefix_limit = 64;
std::u16string caller_file_prefix(const std::u16string& caller);

// The phone's talking-sleep time-outs ("TimeOut1" under
// HKEY_LOCAL_MACHINE\System\State\RIL\TalkingSleep, else "TimeOut" under
// HKEY_CURRENT_USER\Software\Samsung\Phone\TalkingSleep) would end a long
// call's recording with the screen's sleep. While automatic recording is on
// they are -1 (never): on keeps the old value under the program's key
// (HKEY_CURRENT_USER\Software\QUARN\QUARN Voxtrel, "Saved TalkingSleep
// TimeOut1" or "Saved TalkingSleep TimeOut") and writes -1; off gives the
// kept values back and forgets them. A value the phone does not have is
// never created. A second on keeps the first old value. True when a value
// was written.
bool talking_sleep_override(bool on);
