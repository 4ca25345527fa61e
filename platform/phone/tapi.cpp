#include "platform/phone/tapi.h"

#include "platform/device/device.h"
#include "platform/phone/phone.h"
#include "platform/system/clock.h"

#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace ce {
namespace {

struct LineAppState {
    std::vector<std::u16string> lines;  // the device's line names at initialisation
};

struct LineState {
    std::uintptr_t app;
    DWORD device;
    DWORD privileges;
};

// A handle to one call of the model, as it was when the line first saw it.
struct CallState {
    std::uintptr_t line;
    std::uint32_t model_id;
    PhoneCallDirection direction;
    std::u16string number;
    std::u16string name;
    DWORD seen_tick;
};

struct PhoneAppState {
    DWORD devices;
};

struct PhoneState {
    std::uintptr_t app;
    DWORD device;
    DWORD privilege;
};

struct Service {
    std::mutex mutex;
    std::uintptr_t next = 1;
    std::map<std::uintptr_t, LineAppState> line_apps;
    std::map<std::uintptr_t, LineState> lines;
    std::map<std::uintptr_t, CallState> calls;
    std::map<std::uintptr_t, PhoneAppState> phone_apps;
    std::map<std::uintptr_t, PhoneState> phones;
};

Service& service() {
    static Service s;
    return s;
}

template <typename H>
H handle_of(std::uintptr_t id) {
    return reinterpret_cast<H>(id);
}

template <typename H>
std::uintptr_t id_of(H handle) {
    return reinterpret_cast<std::uintptr_t>(handle);
}

bool service_available() {
    return device_profile().get_bool("tapi", true);
}

std::vector<std::u16string> profile_lines() {
    const std::string text = device_profile().get("phone_lines", "Cellular Line");
    std::vector<std::u16string> names;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find(',', start);
        if (end == std::string::npos) end = text.size();
        std::string name = text.substr(start, end - start);
        while (!name.empty() && name.front() == ' ') name.erase(name.begin());
        while (!name.empty() && name.back() == ' ') name.pop_back();
        if (!name.empty()) names.emplace_back(name.begin(), name.end());
        start = end + 1;
    }
    return names;
}

DWORD profile_phone_devices() {
    const long n = device_profile().get_int("phone_devices", 1);
    return n < 0 ? 0 : DWORD(n);
}

LONG negotiate(DWORD low, DWORD high, DWORD* version) {
    if (!version) return LINEERR_INVALPOINTER;
    if (low > high || high < TAPI_LOWEST_VERSION || low > TAPI_CURRENT_VERSION) return LINEERR_INCOMPATIBLEAPIVERSION;
    *version = high < TAPI_CURRENT_VERSION ? high : TAPI_CURRENT_VERSION;
    return 0;
}

bool version_spoken(DWORD version) {
    return version >= TAPI_LOWEST_VERSION && version <= TAPI_CURRENT_VERSION;
}

// The size protocol of variable-sized results: the fixed part first, then
// the texts and lists when the whole answer fits.
class Answer {
public:
    template <typename S>
    Answer(S* s) : base_(reinterpret_cast<BYTE*>(s)), total_(s->dwTotalSize), fixed_(sizeof(S)) {
        std::memset(base_ + sizeof(DWORD), 0, fixed_ - sizeof(DWORD));
    }
    void text(DWORD& size, DWORD& offset, const std::u16string& value) {
        if (value.empty()) return;
        std::vector<BYTE> bytes((value.size() + 1) * 2, 0);
        std::memcpy(bytes.data(), value.data(), value.size() * 2);
        parts_.push_back({&size, &offset, std::move(bytes)});
    }
    void bytes(DWORD& size, DWORD& offset, const void* data, std::size_t count) {
        if (count == 0) return;
        std::vector<BYTE> bytes(count);
        std::memcpy(bytes.data(), data, count);
        parts_.push_back({&size, &offset, std::move(bytes)});
    }
    // Returns needed and used; the callers store them after filling the rest.
    void finish(DWORD& needed, DWORD& used) {
        DWORD at = fixed_;
        for (const auto& p : parts_) at += DWORD(p.bytes.size());
        needed = at;
        if (needed > total_) {
            used = fixed_;
            return;
        }
        at = fixed_;
        for (const auto& p : parts_) {
            std::memcpy(base_ + at, p.bytes.data(), p.bytes.size());
            *p.size = DWORD(p.bytes.size());
            *p.offset = at;
            at += DWORD(p.bytes.size());
        }
        used = at;
    }

private:
    struct Part {
        DWORD* size;
        DWORD* offset;
        std::vector<BYTE> bytes;
    };
    BYTE* base_;
    DWORD total_;
    DWORD fixed_;
    std::vector<Part> parts_;
};

template <typename S>
LONG check_size(const S* s, LONG invalid_pointer, LONG too_small) {
    if (!s) return invalid_pointer;
    if (s->dwTotalSize < sizeof(S)) return too_small;
    return 0;
}

void close_line_locked(Service& s, std::uintptr_t line) {
    for (auto it = s.calls.begin(); it != s.calls.end();)
        it = it->second.line == line ? s.calls.erase(it) : std::next(it);
    s.lines.erase(line);
}

DWORD call_state_of(const CallState& call) {
    const PhoneCall now = current_phone_call();
    if (now.id != call.model_id) return LINECALLSTATE_IDLE;
    switch (now.state) {
    case PhoneCallState::ringing:
        return LINECALLSTATE_OFFERING;
    case PhoneCallState::dialing:
        return LINECALLSTATE_DIALING;
    case PhoneCallState::connected:
        return LINECALLSTATE_CONNECTED;
    default:
        return LINECALLSTATE_IDLE;
    }
}

}  // namespace

LONG lineInitialize(HLINEAPP* app, HINSTANCE, LINECALLBACK, LPCWSTR, DWORD* devices) {
    if (!app || !devices) return LINEERR_INVALPOINTER;
    if (!service_available()) return LINEERR_NODRIVER;
    Service& s = service();
    std::lock_guard lock(s.mutex);
    const std::uintptr_t id = s.next++;
    s.line_apps[id] = LineAppState{profile_lines()};
    *app = handle_of<HLINEAPP>(id);
    *devices = DWORD(s.line_apps[id].lines.size());
    return 0;
}

LONG lineShutdown(HLINEAPP app) {
    Service& s = service();
    std::lock_guard lock(s.mutex);
    const std::uintptr_t id = id_of(app);
    if (!s.line_apps.count(id)) return LINEERR_INVALAPPHANDLE;
    std::vector<std::uintptr_t> lines;
    for (const auto& [line, state] : s.lines)
        if (state.app == id) lines.push_back(line);
    for (const auto line : lines) close_line_locked(s, line);
    s.line_apps.erase(id);
    return 0;
}

LONG lineNegotiateAPIVersion(HLINEAPP app, DWORD device, DWORD low, DWORD high, DWORD* version,
                             LINEEXTENSIONID* extension) {
    Service& s = service();
    std::lock_guard lock(s.mutex);
    const auto it = s.line_apps.find(id_of(app));
    if (it == s.line_apps.end()) return LINEERR_INVALAPPHANDLE;
    if (device >= it->second.lines.size()) return LINEERR_BADDEVICEID;
    if (extension) *extension = LINEEXTENSIONID{};
    return negotiate(low, high, version);
}

LONG lineGetDevCaps(HLINEAPP app, DWORD device, DWORD version, DWORD, LINEDEVCAPS* caps) {
    Service& s = service();
    std::lock_guard lock(s.mutex);
    const auto it = s.line_apps.find(id_of(app));
    if (it == s.line_apps.end()) return LINEERR_INVALAPPHANDLE;
    if (device >= it->second.lines.size()) return LINEERR_BADDEVICEID;
    if (!version_spoken(version)) return LINEERR_INCOMPATIBLEAPIVERSION;
    if (const LONG r = check_size(caps, LINEERR_INVALPOINTER, LINEERR_STRUCTURETOOSMALL)) return r;
    Answer answer(caps);
    caps->dwPermanentLineID = device + 1;
    caps->dwStringFormat = STRINGFORMAT_UNICODE;
    caps->dwAddressModes = 1;
    caps->dwNumAddresses = 1;
    caps->dwBearerModes = 1;
    caps->dwMediaModes = LINEMEDIAMODE_INTERACTIVEVOICE;
    caps->dwMaxNumActiveCalls = 1;
    answer.text(caps->dwProviderInfoSize, caps->dwProviderInfoOffset, u"Voxtrel device telephony");
    answer.text(caps->dwLineNameSize, caps->dwLineNameOffset, it->second.lines[device]);
    answer.finish(caps->dwNeededSize, caps->dwUsedSize);
    return 0;
}

LONG lineOpen(HLINEAPP app, DWORD device, HLINE* line, DWORD version, DWORD, DWORD_PTR, DWORD privileges,
              DWORD media_modes, const void*) {
    Service& s = service();
    std::lock_guard lock(s.mutex);
    const auto it = s.line_apps.find(id_of(app));
    if (it == s.line_apps.end()) return LINEERR_INVALAPPHANDLE;
    if (!line) return LINEERR_INVALPOINTER;
    if (device >= it->second.lines.size()) return LINEERR_BADDEVICEID;
    if (!version_spoken(version)) return LINEERR_INCOMPATIBLEAPIVERSION;
    if (privileges != LINECALLPRIVILEGE_NONE && privileges != LINECALLPRIVILEGE_MONITOR &&
        privileges != LINECALLPRIVILEGE_OWNER && privileges != (LINECALLPRIVILEGE_MONITOR | LINECALLPRIVILEGE_OWNER))
        return LINEERR_INVALPRIVSELECT;
    if ((privileges & LINECALLPRIVILEGE_OWNER) && media_modes == 0) return LINEERR_INVALMEDIAMODE;
    const std::uintptr_t id = s.next++;
    s.lines[id] = LineState{it->first, device, privileges};
    *line = handle_of<HLINE>(id);
    return 0;
}

LONG lineClose(HLINE line) {
    Service& s = service();
    std::lock_guard lock(s.mutex);
    if (!s.lines.count(id_of(line))) return LINEERR_INVALLINEHANDLE;
    close_line_locked(s, id_of(line));
    return 0;
}

LONG lineGetNewCalls(HLINE line, DWORD, DWORD select, LINECALLLIST* list) {
    Service& s = service();
    std::lock_guard lock(s.mutex);
    const std::uintptr_t line_id = id_of(line);
    if (!s.lines.count(line_id)) return LINEERR_INVALLINEHANDLE;
    if (select != LINECALLSELECT_LINE) return LINEERR_INVALCALLSELECT;
    if (const LONG r = check_size(list, LINEERR_INVALPOINTER, LINEERR_STRUCTURETOOSMALL)) return r;
    std::vector<HCALL> handles;
    const PhoneCall now = current_phone_call();
    if (now.state != PhoneCallState::none) {
        std::uintptr_t found = 0;
        for (const auto& [id, call] : s.calls)
            if (call.line == line_id && call.model_id == now.id) found = id;
        if (!found) {
            found = s.next++;
            s.calls[found] = CallState{line_id, now.id, now.direction, now.number, now.name, GetTickCount()};
        }
        handles.push_back(handle_of<HCALL>(found));
    }
    Answer answer(list);
    list->dwCallsNumEntries = DWORD(handles.size());
    answer.bytes(list->dwCallsSize, list->dwCallsOffset, handles.data(), handles.size() * sizeof(HCALL));
    answer.finish(list->dwNeededSize, list->dwUsedSize);
    // The count stays right when the entries did not fit, so the caller
    // knows what to make room for.
    return 0;
}

LONG lineGetCallStatus(HCALL call, LINECALLSTATUS* status) {
    Service& s = service();
    std::lock_guard lock(s.mutex);
    const auto it = s.calls.find(id_of(call));
    if (it == s.calls.end()) return LINEERR_INVALCALLHANDLE;
    if (const LONG r = check_size(status, LINEERR_INVALPOINTER, LINEERR_STRUCTURETOOSMALL)) return r;
    Answer answer(status);
    status->dwCallState = call_state_of(it->second);
    status->dwCallPrivilege = s.lines.at(it->second.line).privileges;
    status->dwStateEntryTick = it->second.seen_tick;
    answer.finish(status->dwNeededSize, status->dwUsedSize);
    return 0;
}

LONG lineGetCallInfo(HCALL call, LINECALLINFO* info) {
    Service& s = service();
    std::lock_guard lock(s.mutex);
    const auto it = s.calls.find(id_of(call));
    if (it == s.calls.end()) return LINEERR_INVALCALLHANDLE;
    if (const LONG r = check_size(info, LINEERR_INVALPOINTER, LINEERR_STRUCTURETOOSMALL)) return r;
    const CallState& c = it->second;
    Answer answer(info);
    info->dwLineDeviceID = s.lines.at(c.line).device;
    info->dwBearerMode = 1;
    info->dwMediaMode = LINEMEDIAMODE_INTERACTIVEVOICE;
    info->dwCallStates = LINECALLSTATE_IDLE | LINECALLSTATE_OFFERING | LINECALLSTATE_DIALING | LINECALLSTATE_CONNECTED;
    info->dwCallID = c.model_id;
    const bool outgoing = c.direction == PhoneCallDirection::outgoing;
    info->dwOrigin = outgoing                                      ? LINECALLORIGIN_OUTBOUND
                     : c.direction == PhoneCallDirection::incoming ? LINECALLORIGIN_EXTERNAL
                                                                   : LINECALLORIGIN_UNKNOWN;
    // The far party is the caller of an incoming call and the called party
    // of an outgoing one; the device's own number is not known.
    DWORD& far_flags = outgoing ? info->dwCalledIDFlags : info->dwCallerIDFlags;
    far_flags = (c.number.empty() ? 0 : LINECALLPARTYID_ADDRESS) | (c.name.empty() ? 0 : LINECALLPARTYID_NAME);
    if (far_flags == 0) far_flags = LINECALLPARTYID_UNAVAIL;
    (outgoing ? info->dwCallerIDFlags : info->dwCalledIDFlags) = LINECALLPARTYID_UNAVAIL;
    if (outgoing) {
        answer.text(info->dwCalledIDSize, info->dwCalledIDOffset, c.number);
        answer.text(info->dwCalledIDNameSize, info->dwCalledIDNameOffset, c.name);
    } else {
        answer.text(info->dwCallerIDSize, info->dwCallerIDOffset, c.number);
        answer.text(info->dwCallerIDNameSize, info->dwCallerIDNameOffset, c.name);
    }
    answer.finish(info->dwNeededSize, info->dwUsedSize);
    return 0;
}

LONG lineDeallocateCall(HCALL call) {
    Service& s = service();
    std::lock_guard lock(s.mutex);
    return s.calls.erase(id_of(call)) ? 0 : LINEERR_INVALCALLHANDLE;
}

LONG phoneInitializeEx(HPHONEAPP* app, HINSTANCE, PHONECALLBACK, LPCWSTR, DWORD* devices, DWORD* version,
                       PHONEINITIALIZEEXPARAMS* params) {
    if (!app || !devices || !version) return PHONEERR_INVALPOINTER;
    if (params && params->dwTotalSize < sizeof(PHONEINITIALIZEEXPARAMS)) return PHONEERR_STRUCTURETOOSMALL;
    if (!service_available()) return PHONEERR_NODRIVER;
    if (*version < TAPI_LOWEST_VERSION) return PHONEERR_INCOMPATIBLEAPIVERSION;
    Service& s = service();
    std::lock_guard lock(s.mutex);
    const std::uintptr_t id = s.next++;
    s.phone_apps[id] = PhoneAppState{profile_phone_devices()};
    *app = handle_of<HPHONEAPP>(id);
    *devices = s.phone_apps[id].devices;
    if (*version > TAPI_CURRENT_VERSION) *version = TAPI_CURRENT_VERSION;
    if (params) {
        params->dwNeededSize = params->dwUsedSize = sizeof(PHONEINITIALIZEEXPARAMS);
        params->hEvent = nullptr;
    }
    return 0;
}

LONG phoneShutdown(HPHONEAPP app) {
    Service& s = service();
    std::lock_guard lock(s.mutex);
    const std::uintptr_t id = id_of(app);
    if (!s.phone_apps.count(id)) return PHONEERR_INVALAPPHANDLE;
    for (auto it = s.phones.begin(); it != s.phones.end();)
        it = it->second.app == id ? s.phones.erase(it) : std::next(it);
    s.phone_apps.erase(id);
    return 0;
}

LONG phoneNegotiateAPIVersion(HPHONEAPP app, DWORD device, DWORD low, DWORD high, DWORD* version,
                              PHONEEXTENSIONID* extension) {
    Service& s = service();
    std::lock_guard lock(s.mutex);
    const auto it = s.phone_apps.find(id_of(app));
    if (it == s.phone_apps.end()) return PHONEERR_INVALAPPHANDLE;
    if (device >= it->second.devices) return PHONEERR_BADDEVICEID;
    if (extension) *extension = PHONEEXTENSIONID{};
    const LONG r = negotiate(low, high, version);
    if (r == LINEERR_INVALPOINTER) return PHONEERR_INVALPOINTER;
    return r ? PHONEERR_INCOMPATIBLEAPIVERSION : 0;
}

LONG phoneOpen(HPHONEAPP app, DWORD device, HPHONE* phone, DWORD version, DWORD, DWORD_PTR, DWORD privilege) {
    Service& s = service();
    std::lock_guard lock(s.mutex);
    const auto it = s.phone_apps.find(id_of(app));
    if (it == s.phone_apps.end()) return PHONEERR_INVALAPPHANDLE;
    if (!phone) return PHONEERR_INVALPOINTER;
    if (device >= it->second.devices) return PHONEERR_BADDEVICEID;
    if (!version_spoken(version)) return PHONEERR_INCOMPATIBLEAPIVERSION;
    if (privilege != PHONEPRIVILEGE_MONITOR && privilege != PHONEPRIVILEGE_OWNER) return PHONEERR_INVALPRIVILEGE;
    const std::uintptr_t id = s.next++;
    s.phones[id] = PhoneState{it->first, device, privilege};
    *phone = handle_of<HPHONE>(id);
    return 0;
}

LONG phoneClose(HPHONE phone) {
    Service& s = service();
    std::lock_guard lock(s.mutex);
    return s.phones.erase(id_of(phone)) ? 0 : PHONEERR_INVALPHONEHANDLE;
}

LONG phoneSetHookSwitch(HPHONE phone, DWORD devices, DWORD mode) {
    constexpr DWORD all_devices = PHONEHOOKSWITCHDEV_HANDSET | PHONEHOOKSWITCHDEV_SPEAKER | PHONEHOOKSWITCHDEV_HEADSET;
    {
        Service& s = service();
        std::lock_guard lock(s.mutex);
        const auto it = s.phones.find(id_of(phone));
        if (it == s.phones.end()) return PHONEERR_INVALPHONEHANDLE;
        if (it->second.privilege != PHONEPRIVILEGE_OWNER) return PHONEERR_NOTOWNER;
    }
    if (devices == 0 || (devices & ~all_devices)) return PHONEERR_INVALHOOKSWITCHDEV;
    if (mode != PHONEHOOKSWITCHMODE_ONHOOK && mode != PHONEHOOKSWITCHMODE_MIC && mode != PHONEHOOKSWITCHMODE_SPEAKER &&
        mode != PHONEHOOKSWITCHMODE_MICSPEAKER)
        return PHONEERR_INVALHOOKSWITCHMODE;
    return phone_set_hook_switch_mode(devices, mode) ? 0 : PHONEERR_NODRIVER;
}

LONG phoneGetHookSwitch(HPHONE phone, DWORD* devices) {
    {
        Service& s = service();
        std::lock_guard lock(s.mutex);
        if (!s.phones.count(id_of(phone))) return PHONEERR_INVALPHONEHANDLE;
    }
    if (!devices) return PHONEERR_INVALPOINTER;
    *devices = 0;
    for (const DWORD d : {PHONEHOOKSWITCHDEV_HANDSET, PHONEHOOKSWITCHDEV_SPEAKER, PHONEHOOKSWITCHDEV_HEADSET})
        if (phone_hook_switch_mode(d) != PHONEHOOKSWITCHMODE_ONHOOK) *devices |= d;
    return 0;
}

}  // namespace ce
