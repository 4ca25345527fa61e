// The telephony service over the call model that devicectl phone keeps:
// what a line shows of a call at each step, the size protocol of its
// answers, the lines and phones the profile gives, and the hook switch that
// devicectl phone status shows as the loudspeaker.
#include "platform/phone/tapi.h"
#include "platform/phone/phone.h"
#include "tests/support/devicectl.h"
#include "tests/support/temp_device.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using testing_support::devicectl;

void no_message(ce::DWORD, ce::DWORD, ce::DWORD_PTR, ce::DWORD_PTR, ce::DWORD_PTR, ce::DWORD_PTR) {}

// A variable answer asked into exactly `size` bytes.
template <typename S>
std::vector<ce::BYTE> buffer_of(ce::DWORD size) {
    std::vector<ce::BYTE> b(size < sizeof(S) ? sizeof(S) : size, 0xCD);
    reinterpret_cast<S*>(b.data())->dwTotalSize = size;
    return b;
}

template <typename S>
S* as(std::vector<ce::BYTE>& b) {
    return reinterpret_cast<S*>(b.data());
}

std::u16string text_at(const std::vector<ce::BYTE>& b, ce::DWORD offset, ce::DWORD size) {
    if (size == 0) return {};
    EXPECT_LE(offset + size, b.size());
    EXPECT_EQ(size % 2, 0u);
    std::u16string t(size / 2, u'\0');
    std::memcpy(t.data(), b.data() + offset, size);
    EXPECT_EQ(t.back(), u'\0') << "a text ends with its zero";
    t.pop_back();
    return t;
}

ce::DeviceProfile profile_with(std::initializer_list<std::pair<const char*, const char*>> keys) {
    ce::DeviceProfile p = ce::default_device_profile();
    for (const auto& [k, v] : keys) p.set(k, v);
    return p;
}

// One line application on the current device, closed at the end.
class Line {
public:
    Line() { result = ce::lineInitialize(&app, nullptr, no_message, u"tapi test", &devices); }
    ~Line() {
        if (line) ce::lineClose(line);
        if (result == 0) ce::lineShutdown(app);
    }
    std::u16string name_of(ce::DWORD device) {
        auto caps = buffer_of<ce::LINEDEVCAPS>(4096);
        EXPECT_EQ(ce::lineGetDevCaps(app, device, 0x20000, 0, as<ce::LINEDEVCAPS>(caps)), 0);
        return text_at(caps, as<ce::LINEDEVCAPS>(caps)->dwLineNameOffset, as<ce::LINEDEVCAPS>(caps)->dwLineNameSize);
    }
    void open(ce::DWORD device) {
        ASSERT_EQ(ce::lineOpen(app, device, &line, 0x20000, 0, 0, ce::LINECALLPRIVILEGE_MONITOR, 0, nullptr), 0);
    }
    // The line's calls, asked with room for all of them.
    std::vector<ce::HCALL> calls() {
        auto list = buffer_of<ce::LINECALLLIST>(256);
        EXPECT_EQ(ce::lineGetNewCalls(line, 0, ce::LINECALLSELECT_LINE, as<ce::LINECALLLIST>(list)), 0);
        const auto* l = as<ce::LINECALLLIST>(list);
        std::vector<ce::HCALL> out(l->dwCallsNumEntries);
        EXPECT_EQ(l->dwCallsSize, out.size() * sizeof(ce::HCALL));
        if (!out.empty()) std::memcpy(out.data(), list.data() + l->dwCallsOffset, l->dwCallsSize);
        return out;
    }

    ce::HLINEAPP app = nullptr;
    ce::HLINE line = nullptr;
    ce::DWORD devices = 0;
    ce::LONG result = -1;
};

ce::DWORD state_of(ce::HCALL call) {
    auto status = buffer_of<ce::LINECALLSTATUS>(56);
    EXPECT_EQ(ce::lineGetCallStatus(call, as<ce::LINECALLSTATUS>(status)), 0);
    return as<ce::LINECALLSTATUS>(status)->dwCallState;
}

class Telephony : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(devicectl("init").status, 0); }
    testing_support::TempDevice device_;
};

struct CallCase {
    const char* what;
    std::vector<std::string> announce;  // devicectl words
    ce::DWORD origin;
    const char16_t* number;
    const char16_t* name;
};

const CallCase call_cases[] = {
    {"an incoming call shows its caller",
     {"phone", "incoming", "--number", "+49 30 1234", "--name", "Anna"},
     ce::LINECALLORIGIN_EXTERNAL,
     u"+49 30 1234",
     u"Anna"},
    {"an outgoing call shows the called party",
     {"phone", "outgoing", "--number", "5550100"},
     ce::LINECALLORIGIN_OUTBOUND,
     u"5550100",
     u""},
    {"separators and quotes come through as the network sent them",
     {"phone", "incoming", "--number", "12/34", "--name", "..\\A:B*\"C\"|<D>?"},
     ce::LINECALLORIGIN_EXTERNAL,
     u"12/34",
     u"..\\A:B*\"C\"|<D>?"},
    {"a name beyond the Latin script",
     {"phone", "outgoing", "--number", "1", "--name", "Zoë 日本 😀"},
     ce::LINECALLORIGIN_OUTBOUND,
     u"1",
     u"Zoë 日本 😀"},
};

// Each call is asked into the first sizes an application uses (292, 24, 56
// and 356 bytes), then into what the answer said it needs.
TEST_F(Telephony, ALineFollowsACallFromRingingToConnectedToIdle) {
    for (const auto& c : call_cases) {
        SCOPED_TRACE(c.what);
        auto words = std::string();
        for (const auto& w : c.announce) words += (w.find(' ') != std::string::npos ? "'" + w + "'" : w) + " ";
        ASSERT_EQ(devicectl(words).status, 0) << words;
        Line l;
        ASSERT_EQ(l.result, 0);
        ASSERT_EQ(l.devices, 1u);

        ce::DWORD version = 0;
        ASSERT_EQ(ce::lineNegotiateAPIVersion(l.app, 0, 0x20000, 0x20000, &version, nullptr), 0);
        EXPECT_EQ(version, 0x20000u);
        auto caps = buffer_of<ce::LINEDEVCAPS>(292);
        ASSERT_EQ(ce::lineGetDevCaps(l.app, 0, version, 0, as<ce::LINEDEVCAPS>(caps)), 0);
        EXPECT_EQ(as<ce::LINEDEVCAPS>(caps)->dwUsedSize, 292u);
        EXPECT_EQ(as<ce::LINEDEVCAPS>(caps)->dwLineNameSize, 0u) << "no text in a buffer too small for it";
        const ce::DWORD needed = as<ce::LINEDEVCAPS>(caps)->dwNeededSize;
        ASSERT_GT(needed, 292u);
        caps = buffer_of<ce::LINEDEVCAPS>(needed);
        ASSERT_EQ(ce::lineGetDevCaps(l.app, 0, version, 0, as<ce::LINEDEVCAPS>(caps)), 0);
        EXPECT_EQ(as<ce::LINEDEVCAPS>(caps)->dwUsedSize, needed);
        EXPECT_EQ(text_at(caps, as<ce::LINEDEVCAPS>(caps)->dwLineNameOffset, as<ce::LINEDEVCAPS>(caps)->dwLineNameSize),
                  u"Cellular Line");

        l.open(0);
        auto list = buffer_of<ce::LINECALLLIST>(24);
        ASSERT_EQ(ce::lineGetNewCalls(l.line, 0, ce::LINECALLSELECT_LINE, as<ce::LINECALLLIST>(list)), 0);
        EXPECT_EQ(as<ce::LINECALLLIST>(list)->dwCallsNumEntries, 1u);
        EXPECT_EQ(as<ce::LINECALLLIST>(list)->dwCallsSize, 0u);
        EXPECT_EQ(as<ce::LINECALLLIST>(list)->dwNeededSize, 24u + sizeof(ce::HCALL));
        const auto calls = l.calls();
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(l.calls(), calls) << "the same call keeps its handle";
        const ce::HCALL call = calls[0];
        EXPECT_EQ(state_of(call),
                  c.origin == ce::LINECALLORIGIN_OUTBOUND ? ce::LINECALLSTATE_DIALING : ce::LINECALLSTATE_OFFERING);

        ASSERT_EQ(devicectl("phone connect").status, 0);
        EXPECT_EQ(state_of(call), ce::LINECALLSTATE_CONNECTED);

        auto info = buffer_of<ce::LINECALLINFO>(356);
        ASSERT_EQ(ce::lineGetCallInfo(call, as<ce::LINECALLINFO>(info)), 0);
        const ce::DWORD info_needed = as<ce::LINECALLINFO>(info)->dwNeededSize;
        EXPECT_GT(info_needed, 356u);
        EXPECT_EQ(as<ce::LINECALLINFO>(info)->dwCallerIDSize + as<ce::LINECALLINFO>(info)->dwCalledIDSize, 0u);
        info = buffer_of<ce::LINECALLINFO>(info_needed);
        ASSERT_EQ(ce::lineGetCallInfo(call, as<ce::LINECALLINFO>(info)), 0);
        const auto* i = as<ce::LINECALLINFO>(info);
        EXPECT_EQ(i->dwMediaMode, ce::LINEMEDIAMODE_INTERACTIVEVOICE);
        EXPECT_EQ(i->dwOrigin, c.origin);
        const bool out = c.origin == ce::LINECALLORIGIN_OUTBOUND;
        EXPECT_EQ(
            text_at(info, out ? i->dwCalledIDOffset : i->dwCallerIDOffset, out ? i->dwCalledIDSize : i->dwCallerIDSize),
            c.number);
        EXPECT_EQ(text_at(info, out ? i->dwCalledIDNameOffset : i->dwCallerIDNameOffset,
                          out ? i->dwCalledIDNameSize : i->dwCallerIDNameSize),
                  c.name);
        EXPECT_EQ(out ? i->dwCallerIDSize : i->dwCalledIDSize, 0u) << "the device's own number is not known";

        ASSERT_EQ(devicectl("phone hangup").status, 0);
        EXPECT_EQ(state_of(call), ce::LINECALLSTATE_IDLE);
        EXPECT_TRUE(l.calls().empty());
        // A handle to an ended call never reads the next one.
        ASSERT_EQ(devicectl("phone incoming --number 999").status, 0);
        EXPECT_EQ(state_of(call), ce::LINECALLSTATE_IDLE);
        const auto next = l.calls();
        ASSERT_EQ(next.size(), 1u);
        EXPECT_NE(next[0], call);
        ASSERT_EQ(devicectl("phone hangup").status, 0);
    }
}

TEST_F(Telephony, RefusalsOfTheSizeProtocolVersionsAndHandles) {
    ASSERT_EQ(devicectl("phone incoming --number 1").status, 0);
    Line l;
    ASSERT_EQ(l.result, 0);
    ce::DWORD version = 0;
    EXPECT_EQ(ce::lineNegotiateAPIVersion(l.app, 0, 0x30000, 0x30000, &version, nullptr),
              ce::LINEERR_INCOMPATIBLEAPIVERSION);
    EXPECT_EQ(ce::lineNegotiateAPIVersion(l.app, 0, 0x10004, 0x20001, &version, nullptr), 0);
    EXPECT_EQ(version, 0x20000u) << "the highest both speak";
    EXPECT_EQ(ce::lineNegotiateAPIVersion(l.app, 1, 0x20000, 0x20000, &version, nullptr), ce::LINEERR_BADDEVICEID);

    auto small = buffer_of<ce::LINEDEVCAPS>(100);
    EXPECT_EQ(ce::lineGetDevCaps(l.app, 0, 0x20000, 0, as<ce::LINEDEVCAPS>(small)), ce::LINEERR_STRUCTURETOOSMALL);
    EXPECT_EQ(ce::lineGetDevCaps(l.app, 0, 0x20000, 0, nullptr), ce::LINEERR_INVALPOINTER);
    EXPECT_EQ(ce::lineOpen(l.app, 0, &l.line, 0x20000, 0, 0, ce::LINECALLPRIVILEGE_OWNER, 0, nullptr),
              ce::LINEERR_INVALMEDIAMODE)
        << "an owner says which calls it takes";
    EXPECT_EQ(ce::lineOpen(l.app, 0, &l.line, 0x20000, 0, 0, 0x40, 0, nullptr), ce::LINEERR_INVALPRIVSELECT);
    l.line = nullptr;
    l.open(0);
    EXPECT_EQ(ce::lineGetNewCalls(l.line, 0, ce::LINECALLSELECT_CALL, nullptr), ce::LINEERR_INVALCALLSELECT);
    auto list = buffer_of<ce::LINECALLLIST>(20);
    EXPECT_EQ(ce::lineGetNewCalls(l.line, 0, ce::LINECALLSELECT_LINE, as<ce::LINECALLLIST>(list)),
              ce::LINEERR_STRUCTURETOOSMALL);
    const auto calls = l.calls();
    ASSERT_EQ(calls.size(), 1u);
    auto status = buffer_of<ce::LINECALLSTATUS>(40);
    EXPECT_EQ(ce::lineGetCallStatus(calls[0], as<ce::LINECALLSTATUS>(status)), ce::LINEERR_STRUCTURETOOSMALL);

    // Closing the line frees its calls; shutting down frees the lines.
    ASSERT_EQ(ce::lineClose(l.line), 0);
    EXPECT_EQ(ce::lineClose(l.line), ce::LINEERR_INVALLINEHANDLE);
    status = buffer_of<ce::LINECALLSTATUS>(56);
    EXPECT_EQ(ce::lineGetCallStatus(calls[0], as<ce::LINECALLSTATUS>(status)), ce::LINEERR_INVALCALLHANDLE);
    l.line = nullptr;
    l.open(0);
    const ce::HLINE open_line = l.line;
    ASSERT_EQ(ce::lineShutdown(l.app), 0);
    EXPECT_EQ(ce::lineClose(open_line), ce::LINEERR_INVALLINEHANDLE);
    EXPECT_EQ(ce::lineShutdown(l.app), ce::LINEERR_INVALAPPHANDLE);
    l.line = nullptr;
    l.result = -1;
}

struct LinesCase {
    const char* what;
    const char* lines;
    std::vector<std::u16string> names;
};

TEST_F(Telephony, TheProfileGivesTheLineDevices) {
    const LinesCase cases[] = {
        {"a new device has the cellular line", nullptr, {u"Cellular Line"}},
        {"a device without one", "Bluetooth Line", {u"Bluetooth Line"}},
        {"several, in order", "IrDA Line, Cellular Line", {u"IrDA Line", u"Cellular Line"}},
        {"none at all", "", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testing_support::TempDevice device(c.lines ? profile_with({{"phone_lines", c.lines}})
                                                   : ce::default_device_profile());
        Line l;
        ASSERT_EQ(l.result, 0);
        ASSERT_EQ(l.devices, c.names.size());
        for (ce::DWORD d = 0; d < l.devices; ++d) EXPECT_EQ(l.name_of(d), c.names[d]);
    }
}

TEST_F(Telephony, WithoutTheServiceNeitherSessionStarts) {
    testing_support::TempDevice device(profile_with({{"tapi", "off"}}));
    Line l;
    EXPECT_EQ(l.result, ce::LINEERR_NODRIVER);
    ce::HPHONEAPP app = nullptr;
    ce::DWORD devices = 0, version = 0x20000;
    EXPECT_EQ(ce::phoneInitializeEx(&app, nullptr, no_message, u"t", &devices, &version, nullptr),
              ce::PHONEERR_NODRIVER);
}

std::string phone_status() {
    return devicectl("phone status").out;
}

// The speaker hook switch of any phone device is the device's loudspeaker,
// and only an owner may set it.
TEST_F(Telephony, TheSpeakerHookSwitchIsTheLoudspeakerThatPhoneStatusShows) {
    EXPECT_NE(phone_status().find("speaker off"), std::string::npos) << phone_status();
    ce::PHONEINITIALIZEEXPARAMS params{};
    params.dwTotalSize = sizeof params;
    params.dwOptions = ce::PHONEINITIALIZEEXOPTION_USEEVENT;
    ce::HPHONEAPP app = nullptr;
    ce::DWORD devices = 0, version = 0x20000;
    ASSERT_EQ(ce::phoneInitializeEx(&app, nullptr, no_message, u"t", &devices, &version, &params), 0);
    EXPECT_EQ(devices, 1u);
    EXPECT_EQ(version, 0x20000u);
    ASSERT_EQ(ce::phoneNegotiateAPIVersion(app, 0, 0x10004, 0x20001, &version, nullptr), 0);
    EXPECT_EQ(version, 0x20000u);

    ce::HPHONE watcher = nullptr, owner = nullptr;
    ASSERT_EQ(ce::phoneOpen(app, 0, &watcher, version, 0, 0, ce::PHONEPRIVILEGE_MONITOR), 0);
    EXPECT_EQ(ce::phoneSetHookSwitch(watcher, ce::PHONEHOOKSWITCHDEV_SPEAKER, ce::PHONEHOOKSWITCHMODE_SPEAKER),
              ce::PHONEERR_NOTOWNER);
    ASSERT_EQ(ce::phoneOpen(app, 0, &owner, version, 0, 0, ce::PHONEPRIVILEGE_OWNER), 0);
    EXPECT_EQ(ce::phoneSetHookSwitch(owner, ce::PHONEHOOKSWITCHDEV_SPEAKER, 3), ce::PHONEERR_INVALHOOKSWITCHMODE);
    EXPECT_EQ(ce::phoneSetHookSwitch(owner, 0x10, ce::PHONEHOOKSWITCHMODE_SPEAKER), ce::PHONEERR_INVALHOOKSWITCHDEV);
    EXPECT_NE(phone_status().find("speaker off"), std::string::npos) << "refusals change nothing";

    struct Step {
        ce::DWORD device;
        ce::DWORD mode;
        bool speaker;
    };
    const Step steps[] = {
        {ce::PHONEHOOKSWITCHDEV_SPEAKER, ce::PHONEHOOKSWITCHMODE_SPEAKER, true},
        {ce::PHONEHOOKSWITCHDEV_HANDSET, ce::PHONEHOOKSWITCHMODE_MICSPEAKER, true},  // another device
        {ce::PHONEHOOKSWITCHDEV_SPEAKER, ce::PHONEHOOKSWITCHMODE_MIC, false},
        {ce::PHONEHOOKSWITCHDEV_SPEAKER, ce::PHONEHOOKSWITCHMODE_MICSPEAKER, true},
        {ce::PHONEHOOKSWITCHDEV_SPEAKER, ce::PHONEHOOKSWITCHMODE_ONHOOK, false},
    };
    for (const auto& s : steps) {
        ASSERT_EQ(ce::phoneSetHookSwitch(owner, s.device, s.mode), 0);
        EXPECT_EQ(ce::phone_speaker_on(), s.speaker) << s.device << " " << s.mode;
        EXPECT_NE(phone_status().find(s.speaker ? "speaker on" : "speaker off"), std::string::npos) << phone_status();
    }
    ce::DWORD off_hook = 0;
    ASSERT_EQ(ce::phoneGetHookSwitch(watcher, &off_hook), 0);
    EXPECT_EQ(off_hook, ce::PHONEHOOKSWITCHDEV_HANDSET);

    // The loudspeaker belongs to the phone: a call does not change it.
    ASSERT_EQ(ce::phoneSetHookSwitch(owner, ce::PHONEHOOKSWITCHDEV_SPEAKER, ce::PHONEHOOKSWITCHMODE_SPEAKER), 0);
    ASSERT_EQ(devicectl("phone outgoing --number 1").status, 0);
    ASSERT_EQ(devicectl("phone connect").status, 0);
    ASSERT_EQ(devicectl("phone hangup").status, 0);
    EXPECT_TRUE(ce::phone_speaker_on());

    EXPECT_EQ(ce::phoneOpen(app, 1, &owner, version, 0, 0, ce::PHONEPRIVILEGE_OWNER), ce::PHONEERR_BADDEVICEID);
    ASSERT_EQ(ce::phoneClose(watcher), 0);
    EXPECT_EQ(ce::phoneClose(watcher), ce::PHONEERR_INVALPHONEHANDLE);
    ASSERT_EQ(ce::phoneShutdown(app), 0);
    EXPECT_EQ(ce::phoneSetHookSwitch(owner, ce::PHONEHOOKSWITCHDEV_SPEAKER, ce::PHONEHOOKSWITCHMODE_ONHOOK),
              ce::PHONEERR_INVALPHONEHANDLE)
        << "shutting down closes the phones";
}

}  // namespace
