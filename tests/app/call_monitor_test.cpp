// Automatic call recording's view of the phone: the call state that
// devicectl phone makes, the monitor's 0.1 s polls on a stepped clock, the
// caller's name made fit for a file name, the talking-sleep override and
// the loudspeaker switch.
#include "app/call_monitor.h"
#include "app/line_app.h"
#include "app/speaker_phone.h"
#include "foundation/application.h"
#include "foundation/registry.h"
#include "platform/device/special_folders.h"
#include "platform/phone/phone.h"
#include "platform/registry/registry.h"
#include "platform/system/clock.h"
#include "tests/support/device_log.h"
#include "tests/support/devicectl.h"
#include "tests/support/temp_device.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using testing_support::devicectl;

const std::u16string phone_key = u"HKEY_LOCAL_MACHINE\\System\\State\\Phone";

ce::DeviceProfile profile_with(const char* key, const char* value) {
    ce::DeviceProfile p = ce::default_device_profile();
    p.set(key, value);
    return p;
}

void delete_value(const std::u16string& key_path, const char16_t* name) {
    ce::HKEY root = nullptr;
    const std::u16string sub = split_registry_path(key_path, &root);
    ce::HKEY key = nullptr;
    ASSERT_EQ(ce::RegOpenKeyEx(root, sub.c_str(), 0, ce::KEY_SET_VALUE, &key), ce::LONG(ce::ERROR_SUCCESS));
    ce::RegDeleteValue(key, name);
    ce::RegCloseKey(key);
}

struct StateCase {
    const char* what;
    const char* key;  // a profile key of the device, or nullptr
    const char* value;
    std::vector<std::string> run;  // devicectl command lines
    bool forget_registry_caller;   // the shell's phone state names nobody
    const char16_t* given;         // the texts passed in
    int32_t state;
    const char16_t* name;
    const char16_t* number;
};

const StateCase state_cases[] = {
    {"no call", nullptr, nullptr, {}, false, u"kept", 0, u"kept", u"kept"},
    {"a ringing call is not talking",
     nullptr,
     nullptr,
     {"phone incoming --number 123 --name Anna"},
     false,
     u"kept",
     0,
     u"kept",
     u"kept"},
    {"an incoming call",
     nullptr,
     nullptr,
     {"phone incoming --number 123 --name Anna", "phone connect"},
     false,
     u"",
     1,
     u"Anna",
     u"123"},
    {"an outgoing call without a name",
     nullptr,
     nullptr,
     {"phone outgoing --number 5550100", "phone connect"},
     false,
     u"",
     2,
     u"",
     u"5550100"},
    {"a name with separators comes as it is",
     nullptr,
     nullptr,
     {"phone incoming --number 1/2 --name '..\\Bob: \"B\"'", "phone connect"},
     false,
     u"",
     1,
     u"..\\Bob: \"B\"",
     u"1/2"},
    {"the line names the caller the shell does not know",
     nullptr,
     nullptr,
     {"phone incoming --number 777 --name Carla", "phone connect"},
     true,
     u"",
     1,
     u"Carla",
     u"777"},
    {"no cellular line: the direction is unknown",
     "phone_lines",
     "Bluetooth Line",
     {"phone outgoing --number 42 --name Dora", "phone connect"},
     false,
     u"",
     3,
     u"Dora",
     u"42"},
    {"no line and no caller: the texts stay as given",
     "phone_lines",
     "",
     {"phone incoming --number 42", "phone connect"},
     true,
     u"kept",
     3,
     u"kept",
     u"kept"},
    {"no telephony service at all",
     "tapi",
     "off",
     {"phone incoming --number 9 --name Eve", "phone connect"},
     false,
     u"",
     3,
     u"Eve",
     u"9"},
};

TEST(CallState, ComesFromThePhoneStateAndTheCellularLine) {
    for (const auto& c : state_cases) {
        SCOPED_TRACE(c.what);
        testing_support::TempDevice device(c.key ? profile_with(c.key, c.value) : ce::default_device_profile());
        for (const auto& line : c.run) ASSERT_EQ(devicectl(line).status, 0) << line;
        if (c.forget_registry_caller) {
            delete_value(phone_key, u"Caller Name");
            delete_value(phone_key, u"Caller Number");
        }
        std::u16string name = c.given, number = c.given;
        EXPECT_EQ(read_call_state(name, number), c.state);
        EXPECT_EQ(name, c.name);
        EXPECT_EQ(number, c.number);
        name = number = c.given;
        EXPECT_EQ(get_call_state(name, number), c.state);
        EXPECT_EQ(name, c.name);
    }
}

// The line session alone: only a connected voice call on the cellular line
// counts, and every failure gives 0 with the texts untouched.
TEST(CallState, TheLineSessionAnswersOnlyForAConnectedCall) {
    testing_support::TempDevice device;
    std::u16string name = u"x", number = u"y";
    EXPECT_EQ(get_current_call_info(name, number), 0);
    ASSERT_EQ(devicectl("phone outgoing --number 5 --name Fay").status, 0);
    EXPECT_EQ(get_current_call_info(name, number), 0);
    EXPECT_EQ(name + number, u"xy");
    ASSERT_EQ(devicectl("phone connect").status, 0);
    {
        LineApp line(u"test");
        EXPECT_TRUE(line.is_open());
        EXPECT_EQ(line.device_index(), 0);
        EXPECT_EQ(line.get_current_call(name, number), 2);
        EXPECT_EQ(name, u"Fay");
        EXPECT_EQ(number, u"5");
    }
    // A caller's name longer than a call text takes is cut to 255.
    ASSERT_EQ(devicectl("phone hangup").status, 0);
    const std::string long_name(300, 'n');
    ASSERT_EQ(devicectl("phone incoming --number 6 --name " + long_name).status, 0);
    ASSERT_EQ(devicectl("phone connect").status, 0);
    EXPECT_EQ(get_current_call_info(name, number), 1);
    EXPECT_EQ(name, std::u16string(255, u'n'));

    testing_support::TempDevice other(profile_with("phone_lines", "IrDA Line, Cellular Line"));
    ASSERT_EQ(devicectl("phone incoming --number 7").status, 0);
    ASSERT_EQ(devicectl("phone connect").status, 0);
    LineApp line(u"test");
    EXPECT_EQ(line.device_index(), 1) << "the cellular line, wherever it is";
    EXPECT_EQ(line.get_current_call(name, number), 1);
}

TEST(CallerFilePrefix, DropsControlCharactersAndKeepsSixtyFourUnits) {
    struct Case {
        const char* what;
        std::u16string caller;
        std::u16string prefix;
    };
    const std::u16string sixty_four(64, u'a');
    const Case cases[] = {
        {"a plain name", u"Anna", u"Anna"},
        {"line breaks, tabs, escapes and DEL go", u"An\nna\t\x1b[31m\x7f", u"Anna[31m"},
        {"C1 controls go too", u"A\u0085B\u009fC", u"ABC"},
        {"separators stay for the caller to replace", u"a/b\\c:d", u"a/b\\c:d"},
        {"a long name is cut", sixty_four + u"bcdef", sixty_four},
        {"the cut comes after the controls are gone", u"\r\n" + sixty_four + u"z", sixty_four},
        {"a pair is not split at the cut", std::u16string(63, u'a') + u"\U0001F600", std::u16string(63, u'a')},
        {"a pair that fits stays", std::u16string(62, u'a') + u"\U0001F600", std::u16string(62, u'a') + u"\U0001F600"},
        {"nothing left", u"\x01\x02", u""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(caller_file_prefix(c.caller), c.prefix);
        EXPECT_LE(caller_file_prefix(c.caller).size(), caller_prefix_limit);
    }
}

// --- The monitor, on a stepped clock.

class Listener : public CallMonitorListener {
public:
    void on_call_start(const std::u16string& name, const std::u16string& number, int32_t direction) override {
        events.push_back("start " + std::string(name.begin(), name.end()) + " " +
                         std::string(number.begin(), number.end()) + " " + std::to_string(direction) + " @" +
                         std::to_string(ce::GetTickCount()));
    }
    void on_call_stop() override { events.push_back("stop @" + std::to_string(ce::GetTickCount())); }
    std::vector<std::string> events;
};

class Monitor : public ::testing::Test {
protected:
    void SetUp() override { ce::set_clock(&clock_); }
    void TearDown() override {
        app_.reset();
        ce::set_clock(nullptr);
    }
    void step(std::uint32_t ms) {
        for (std::uint32_t i = 0; i < ms; i += 50) {
            clock_.advance(50);
            ce::MSG m;
            while (ce::PeekMessage(&m, nullptr, 0, 0, ce::PM_REMOVE)) ce::DispatchMessage(&m);
        }
    }
    testing_support::TempDevice device_;
    ce::StepClock clock_{0};
    std::unique_ptr<Application> app_ = std::make_unique<Application>(nullptr, u"CallMonitorTest");
    Listener listener_;
};

TEST_F(Monitor, ACallIsReportedOnceAtItsStartAndOnceAtItsEnd) {
    ASSERT_TRUE(ce::create_device_folders());
    testing_support::DeviceLog log_on;
    CallMonitor monitor(listener_);
    step(300);
    ASSERT_EQ(devicectl("phone incoming --number 123 --name Anna").status, 0);
    step(300);
    EXPECT_TRUE(listener_.events.empty()) << "ringing is not talking";
    ASSERT_EQ(devicectl("phone connect").status, 0);
    step(100);
    step(1000);
    ASSERT_EQ(devicectl("phone hangup").status, 0);
    step(100);
    step(500);
    EXPECT_EQ(listener_.events, (std::vector<std::string>{"start Anna 123 1 @700", "stop @1800"}));

    ASSERT_EQ(devicectl("phone outgoing --number 42").status, 0);
    ASSERT_EQ(devicectl("phone connect").status, 0);
    step(100);
    ASSERT_EQ(listener_.events.size(), 3u);
    EXPECT_EQ(listener_.events[2], "start  42 2 @2400");
    const std::string log = testing_support::read_device_log(device_.host("Temp/app_tests.txt"));
    for (const char* line : {"TAPI ret=1\nCallMonitorImpl call=true 700\n", "CallMonitorImpl call=false 1800\n",
                             "TAPI ret=2\nCallMonitorImpl call=true 2400\n"})
        EXPECT_NE(log.find(line), std::string::npos) << line << " in\n" << log;
}

TEST_F(Monitor, ACallTalkingAtTheStartIsReportedAtTheFirstPoll) {
    ASSERT_EQ(devicectl("phone outgoing --number 5550100").status, 0);
    ASSERT_EQ(devicectl("phone connect").status, 0);
    CallMonitor monitor(listener_);
    step(50);
    EXPECT_TRUE(listener_.events.empty());
    step(50);
    EXPECT_EQ(listener_.events, std::vector<std::string>{"start  5550100 2 @100"});
}

TEST_F(Monitor, AMonitorThatIsGoneReportsNothing) {
    {
        CallMonitor monitor(listener_);
        step(200);
    }
    ASSERT_EQ(devicectl("phone incoming --number 1").status, 0);
    ASSERT_EQ(devicectl("phone connect").status, 0);
    step(500);
    EXPECT_TRUE(listener_.events.empty());
    EXPECT_EQ(app_->scheduler().active_count(), 0) << "its timer is cancelled";
}

// The document may switch automatic recording off, and so delete the
// monitor, while it handles the call's start.
TEST_F(Monitor, AListenerMayDeleteTheMonitorFromInsideAnEvent) {
    struct Ending : CallMonitorListener {
        void on_call_start(const std::u16string&, const std::u16string&, int32_t) override {
            ++starts;
            monitor.reset();
        }
        void on_call_stop() override {}
        std::unique_ptr<CallMonitor> monitor;
        int starts = 0;
    } ending;
    ending.monitor = std::make_unique<CallMonitor>(ending);
    ASSERT_EQ(devicectl("phone incoming --number 1").status, 0);
    ASSERT_EQ(devicectl("phone connect").status, 0);
    step(500);
    EXPECT_EQ(ending.starts, 1);
    EXPECT_FALSE(ending.monitor);
    EXPECT_EQ(app_->scheduler().active_count(), 0);
}

// --- Talking sleep.

const std::u16string ril_key = u"HKEY_LOCAL_MACHINE\\System\\State\\RIL\\TalkingSleep";
const std::u16string phone_sleep_key = u"HKEY_CURRENT_USER\\Software\\Samsung\\Phone\\TalkingSleep";
const std::u16string program_key = u"HKEY_CURRENT_USER\\Software\\QUARN\\QUARN Voxtrel";

struct SleepValues {
    bool ril;
    std::uint32_t ril_value;
    bool phone;
    std::uint32_t phone_value;
};

SleepValues read_sleep_values() {
    SleepValues v{};
    v.ril = read_registry_dword(ril_key, u"TimeOut1", v.ril_value);
    v.phone = read_registry_dword(phone_sleep_key, u"TimeOut", v.phone_value);
    return v;
}

TEST(TalkingSleep, IsNeverOnlyWhileAutomaticRecordingIsOnAndComesBackAfter) {
    struct Case {
        const char* what;
        SleepValues before;
        std::vector<bool> switches;  // talking_sleep_override calls in order
        std::vector<bool> results;
        SleepValues after_each_on;  // after the last on
        SleepValues at_end;
    };
    const std::uint32_t never = 0xFFFFFFFFu;
    const Case cases[] = {
        {"the radio's value is used first",
         {true, 30, true, 60},
         {true, false},
         {true, true},
         {true, never, true, 60},
         {true, 30, true, 60}},
        {"else the phone's",
         {false, 0, true, 60},
         {true, false},
         {true, true},
         {false, 0, true, never},
         {false, 0, true, 60}},
        {"a missing value is never created",
         {false, 0, false, 0},
         {true, false},
         {false, false},
         {false, 0, false, 0},
         {false, 0, false, 0}},
        {"on twice keeps the first old value",
         {true, 45, false, 0},
         {true, true, false},
         {true, true, true},
         {true, never, false, 0},
         {true, 45, false, 0}},
        {"off without on changes nothing",
         {true, 45, false, 0},
         {false},
         {false},
         {true, 45, false, 0},
         {true, 45, false, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testing_support::TempDevice device;
        if (c.before.ril) {
            ASSERT_TRUE(write_registry_dword(ril_key, u"TimeOut1", c.before.ril_value));
        }
        if (c.before.phone) {
            ASSERT_TRUE(write_registry_dword(phone_sleep_key, u"TimeOut", c.before.phone_value));
        }
        for (std::size_t i = 0; i < c.switches.size(); ++i) {
            EXPECT_EQ(talking_sleep_override(c.switches[i]), c.results[i]) << "call " << i;
            if (c.switches[i] && (i + 1 == c.switches.size() || !c.switches[i + 1])) {
                const SleepValues v = read_sleep_values();
                EXPECT_EQ(v.ril, c.after_each_on.ril);
                EXPECT_EQ(v.ril_value, c.after_each_on.ril_value);
                EXPECT_EQ(v.phone, c.after_each_on.phone);
                EXPECT_EQ(v.phone_value, c.after_each_on.phone_value);
            }
        }
        const SleepValues v = read_sleep_values();
        EXPECT_EQ(v.ril, c.at_end.ril);
        EXPECT_EQ(v.ril_value, c.at_end.ril_value);
        EXPECT_EQ(v.phone, c.at_end.phone);
        EXPECT_EQ(v.phone_value, c.at_end.phone_value);
        std::uint32_t kept = 0;
        EXPECT_FALSE(read_registry_dword(program_key, u"Saved TalkingSleep TimeOut1", kept)) << "nothing left kept";
        EXPECT_FALSE(read_registry_dword(program_key, u"Saved TalkingSleep TimeOut", kept));
    }
}

// A program that ended while automatic recording was on left -1 in place:
// the next start keeps the phone's own value, not -1, and off gives it back.
TEST(TalkingSleep, AProgramThatEndedWhileOnStillGivesTheOldValueBack) {
    testing_support::TempDevice device;
    ASSERT_TRUE(write_registry_dword(ril_key, u"TimeOut1", 20));
    ASSERT_TRUE(talking_sleep_override(true));
    // ... the program ends here without switching off, and starts again.
    ASSERT_TRUE(talking_sleep_override(true));
    ASSERT_TRUE(talking_sleep_override(false));
    std::uint32_t value = 0;
    ASSERT_TRUE(read_registry_dword(ril_key, u"TimeOut1", value));
    EXPECT_EQ(value, 20u);
}

// --- The loudspeaker.

TEST(SpeakerPhoneSwitch, SwitchesEveryPhoneDeviceAndPhoneStatusShowsIt) {
    struct Case {
        const char* what;
        const char* key;
        const char* value;
        bool ready;
        bool switches;
    };
    const Case cases[] = {
        {"one phone device", "phone_devices", "1", true, true},
        {"two", "phone_devices", "2", true, true},
        {"none: ready, nothing to switch", "phone_devices", "0", true, false},
        {"no telephony service", "tapi", "off", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testing_support::TempDevice device(profile_with(c.key, c.value));
        SpeakerPhone speaker;
        EXPECT_EQ(speaker.is_ready(), c.ready);
        speaker.set_speaker(true);
        EXPECT_EQ(ce::phone_speaker_on(), c.switches);
        const std::string status = devicectl("phone status").out;
        EXPECT_NE(status.find(c.switches ? "speaker on" : "speaker off"), std::string::npos) << status;
        speaker.set_speaker(false);
        EXPECT_FALSE(ce::phone_speaker_on());
        EXPECT_NE(devicectl("phone status").out.find("speaker off"), std::string::npos);
    }
}

}  // namespace
