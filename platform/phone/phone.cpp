#include "platform/phone/phone.h"

#include "platform/device/device.h"
#include "platform/kernel/host_text.h"
#include "platform/registry/registry.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace ce {
namespace {

std::filesystem::path model_file() {
    return device_state_dir() / "phone.ini";
}

// Changes of the call are made one at a time across the device's processes.
class ModelLock {
public:
    ModelLock() {
        fd_ = ::open((device_run_dir() / "phone.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd_ >= 0) ::flock(fd_, LOCK_EX);
    }
    ~ModelLock() {
        if (fd_ >= 0) ::close(fd_);
    }
    ModelLock(const ModelLock&) = delete;
    ModelLock& operator=(const ModelLock&) = delete;

private:
    int fd_ = -1;
};

const char* state_name(PhoneCallState s) {
    switch (s) {
    case PhoneCallState::ringing:
        return "ringing";
    case PhoneCallState::dialing:
        return "dialing";
    case PhoneCallState::connected:
        return "connected";
    default:
        return "none";
    }
}

PhoneCall load() {
    const DeviceProfile m = DeviceProfile::load(model_file());
    PhoneCall call;
    const std::string s = m.get("state", "none");
    if (s == "ringing")
        call.state = PhoneCallState::ringing;
    else if (s == "dialing")
        call.state = PhoneCallState::dialing;
    else if (s == "connected")
        call.state = PhoneCallState::connected;
    call.id = std::uint32_t(m.get_int("call", 0));
    if (call.state == PhoneCallState::none) return call;
    const long d = m.get_int("direction", 0);
    call.direction = d == 1   ? PhoneCallDirection::incoming
                     : d == 2 ? PhoneCallDirection::outgoing
                              : PhoneCallDirection::none;
    call.number = from_host_text(m.get("number"));
    call.name = from_host_text(m.get("name"));
    return call;
}

// Keys that are not the call's (the speaker) are kept as they are.
bool save(const PhoneCall& call) {
    DeviceProfile m = DeviceProfile::load(model_file());
    m.set("line", "Cellular Line");
    m.set("call", std::to_string(call.id));
    m.set("state", state_name(call.state));
    m.set("direction", std::to_string(int(call.direction)));
    m.set("number", to_host_text(call.number));
    m.set("name", to_host_text(call.name));
    return m.save(model_file());
}

bool set_dword(HKEY key, const char16_t* name, DWORD v) {
    return RegSetValueEx(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), 4) == LONG(ERROR_SUCCESS);
}

bool set_text(HKEY key, const char16_t* name, const std::u16string& t) {
    return RegSetValueEx(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(t.c_str()), DWORD((t.size() + 1) * 2)) ==
           LONG(ERROR_SUCCESS);
}

// The shell's view of the call. The count goes first and the status last,
// so that whoever a status change starts finds the rest in place.
bool publish(const PhoneCall& call) {
    HKEY key = nullptr;
    if (RegCreateKeyEx(HKEY_LOCAL_MACHINE, PHONE_STATE_KEY, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
        LONG(ERROR_SUCCESS))
        return false;
    bool ok = true;
    DWORD status = 0;
    switch (call.state) {
    case PhoneCallState::ringing:
        status = PHONE_STATUS_INCOMING_CALL;
        break;
    case PhoneCallState::dialing:
        status = PHONE_STATUS_CALLING;
        break;
    case PhoneCallState::connected:
        status = PHONE_STATUS_CALL_TALKING;
        break;
    default:
        break;
    }
    ok = set_dword(key, u"Active Call Count", call.state == PhoneCallState::connected ? 1 : 0) && ok;
    if (call.state == PhoneCallState::none) {
        RegDeleteValue(key, u"Caller Number");
        RegDeleteValue(key, u"Caller Name");
    } else {
        ok = set_text(key, u"Caller Number", call.number) && ok;
        if (call.name.empty())
            RegDeleteValue(key, u"Caller Name");
        else
            ok = set_text(key, u"Caller Name", call.name) && ok;
    }
    ok = set_dword(key, u"Status", status) && ok;
    RegCloseKey(key);
    return ok;
}

bool change(PhoneCall call, std::string* error) {
    if (!save(call)) {
        if (error) *error = "cannot write " + model_file().string();
        return false;
    }
    if (!publish(call)) {
        if (error) *error = "cannot write the phone state to the registry";
        return false;
    }
    return true;
}

bool new_call(PhoneCallState state, PhoneCallDirection direction, const std::u16string& number,
              const std::u16string& name, std::string* error) {
    ModelLock lock;
    const PhoneCall before = load();
    if (before.state != PhoneCallState::none) {
        if (error) *error = "a call is already there (hang up first)";
        return false;
    }
    if (number.empty()) {
        if (error) *error = "a call needs a number";
        return false;
    }
    return change(PhoneCall{state, before.id + 1, direction, number, name}, error);
}

}  // namespace

PhoneCall current_phone_call() {
    return load();
}

bool phone_incoming_call(const std::u16string& number, const std::u16string& name, std::string* error) {
    return new_call(PhoneCallState::ringing, PhoneCallDirection::incoming, number, name, error);
}

bool phone_outgoing_call(const std::u16string& number, const std::u16string& name, std::string* error) {
    return new_call(PhoneCallState::dialing, PhoneCallDirection::outgoing, number, name, error);
}

bool phone_connect_call(std::string* error) {
    ModelLock lock;
    PhoneCall call = load();
    if (call.state == PhoneCallState::none) {
        if (error) *error = "no call to connect (phone incoming or outgoing first)";
        return false;
    }
    if (call.state == PhoneCallState::connected) {
        if (error) *error = "the call is connected already";
        return false;
    }
    call.state = PhoneCallState::connected;
    return change(call, error);
}

bool phone_hang_up(std::string* error) {
    ModelLock lock;
    const PhoneCall before = load();
    if (before.state == PhoneCallState::none) {
        if (error) *error = "no call to hang up";
        return false;
    }
    PhoneCall ended;
    ended.id = before.id;
    return change(ended, error);
}

namespace {

struct HookSwitchDevice {
    DWORD bit;
    const char* key;
};
constexpr HookSwitchDevice hook_switch_devices[] = {
    {1, "hookswitch_handset"}, {2, "hookswitch_speaker"}, {4, "hookswitch_headset"}};
struct HookSwitchMode {
    DWORD mode;
    const char* name;
};
constexpr HookSwitchMode hook_switch_modes[] = {{1, "onhook"}, {2, "mic"}, {4, "speaker"}, {8, "micspeaker"}};

}  // namespace

DWORD phone_hook_switch_mode(DWORD device) {
    const DeviceProfile m = DeviceProfile::load(model_file());
    for (const auto& d : hook_switch_devices) {
        if (d.bit != device) continue;
        const std::string name = m.get(d.key, "onhook");
        for (const auto& mode : hook_switch_modes)
            if (name == mode.name) return mode.mode;
    }
    return 1;
}

bool phone_set_hook_switch_mode(DWORD devices, DWORD mode) {
    const char* mode_name = nullptr;
    for (const auto& m : hook_switch_modes)
        if (m.mode == mode) mode_name = m.name;
    if (!mode_name) return false;
    ModelLock lock;
    DeviceProfile m = DeviceProfile::load(model_file());
    for (const auto& d : hook_switch_devices)
        if (devices & d.bit) m.set(d.key, mode_name);
    return m.save(model_file());
}

bool phone_speaker_on() {
    const DWORD mode = phone_hook_switch_mode(2);
    return mode == 4 || mode == 8;
}

}  // namespace ce
