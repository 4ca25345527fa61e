// The document's side of automatic call recording: AutoRecord only while
// its notification is registered, the phone's talking sleep only while
// AutoRecord is on, and calls made with devicectl phone recorded into the
// call folders; plus the display switched on whenever the document goes
// idle.
#include "tests/app/support/document_fixture.h"

#include "app/power_manager.h"
#include "app/settings_file.h"
#include "foundation/registry.h"
#include "tests/audio/wave_device_fixture.h"
#include "tests/support/devicectl.h"

#include <chrono>
#include <regex>
#include <thread>

namespace {

using namespace app_testing;
using testing_support::devicectl;
namespace fs = std::filesystem;

const std::u16string talking_sleep_key = u"HKEY_LOCAL_MACHINE\\System\\State\\RIL\\TalkingSleep";

class DocumentCalls : public ::testing::Test {
public:
    explicit DocumentCalls(std::map<std::string, std::string> extra = {}) : device_(document_profile(extra)) {
        for (const char* dir : {"Windows", "Temp"}) fs::create_directories(device_.host(dir));
        std::string silence(
            "RIFF\x24\0\0\0WAVEfmt \x10\0\0\0\x01\0\x01\0\x40\x1f\0\0\x80\x3e\0\0\x02\0\x10\0data\0\0\0\0", 44);
        for (const char* sound : {"Windows/Voicbeep.wav", "Windows/RecEnd.wav"})
            write_bytes(device_.host(sound), silence);
        write_registry_dword(talking_sleep_key, u"TimeOut1", 30);
        app_ = std::make_unique<Application>(nullptr, u"DocumentCallsTest");
        document_ = std::make_unique<Document>();
        events_ = std::make_unique<EventLog>();
    }
    ~DocumentCalls() override {
        events_.reset();
        document_.reset();
        app_.reset();
    }
    std::uint32_t talking_sleep() const {
        std::uint32_t v = 0;
        read_registry_dword(talking_sleep_key, u"TimeOut1", v);
        return v;
    }
    // Runs the GUI thread's messages (the monitor's polls) until done, in
    // real time: the recordings run on real wave devices.
    bool pump_until(const std::function<bool()>& done, int seconds = 20) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > until) return false;
            ce::MSG m;
            while (ce::PeekMessage(&m, nullptr, 0, 0, ce::PM_REMOVE)) ce::DispatchMessage(&m);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }
    void pump_for(int ms) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        pump_until([&] { return std::chrono::steady_clock::now() > until; });
    }
    std::vector<std::string> recordings() const {
        std::vector<std::string> names;
        const fs::path root = device_.host("My Documents/My Voxtrel");
        if (fs::exists(root))
            for (const auto& e : fs::recursive_directory_iterator(root))
                if (e.is_regular_file()) names.push_back(fs::relative(e.path(), root).string());
        std::sort(names.begin(), names.end());
        return names;
    }

    testing_support::TempDevice device_;
    std::unique_ptr<Application> app_;
    std::unique_ptr<Document> document_;
    std::unique_ptr<EventLog> events_;
};

TEST_F(DocumentCalls, TalkingSleepIsChangedOnlyWhileAutoRecordIsOn) {
    EXPECT_EQ(talking_sleep(), 30u) << "making the document changes no phone setting";
    document_->set_auto_record(true);
    ASSERT_TRUE(document_->auto_record);
    EXPECT_TRUE(document_->call_monitor);
    EXPECT_EQ(talking_sleep(), 0xFFFFFFFFu);
    document_->set_auto_record(false);
    EXPECT_FALSE(document_->auto_record);
    EXPECT_FALSE(document_->call_monitor);
    EXPECT_EQ(talking_sleep(), 30u) << "the old value comes back";
}

struct StoredCase {
    const char* name;
    const char* no_notifications;
    bool stored;
    bool on;
};

class StoredAutoRecord : public ::testing::TestWithParam<StoredCase> {};

TEST_P(StoredAutoRecord, IsOnOnlyWhenItsNotificationIsRegistered) {
    const StoredCase& c = GetParam();
    struct Fixture : DocumentCalls {
        explicit Fixture(const char* off) : DocumentCalls({{"no_notifications", off}}) {}
        void TestBody() override {}
    } f(c.no_notifications);
    {
        SettingsFile file(settings_path());
        file.write_bool(u"AutoRecord", c.stored);
    }
    f.document_->load_settings();
    EXPECT_EQ(f.document_->auto_record, c.on);
    EXPECT_EQ(bool(f.document_->call_monitor), c.on);
    EXPECT_EQ(f.talking_sleep(), c.on ? 0xFFFFFFFFu : 30u);
    f.document_->save_settings();
    SettingsFile saved(settings_path());
    EXPECT_EQ(saved.read_bool(u"AutoRecord", !c.on), c.on) << "what is saved is what works";
}

INSTANTIATE_TEST_SUITE_P(Starts, StoredAutoRecord,
                         ::testing::Values(StoredCase{"Registered", "0", true, true},
                                           StoredCase{"CannotRegister", "1", true, false},
                                           StoredCase{"StoredOff", "0", false, false}),
                         [](const ::testing::TestParamInfo<StoredCase>& param_info) { return param_info.param.name; });

struct CallCase {
    const char* name;
    const char* call;  // the devicectl phone command that makes the call
    const char* file;  // the recording's path below My Voxtrel, as a pattern
};

class CallRecording : public DocumentCalls, public ::testing::WithParamInterface<CallCase> {};

TEST_P(CallRecording, OneCallGivesOneRecordingInItsFolder) {
    const CallCase& c = GetParam();
    document_->set_auto_record(true);
    ASSERT_TRUE(document_->auto_record);
    ASSERT_EQ(devicectl(c.call).status, 0);
    ASSERT_EQ(devicectl("phone connect").status, 0);
    ASSERT_TRUE(pump_until([&] { return document_->is_recording(); })) << "the call is recorded";
    EXPECT_TRUE(document_->call_recording);
    ASSERT_TRUE(pump_until([&] { return document_->duration_meter.seconds() > 0.6; }));
    ASSERT_EQ(devicectl("phone hangup").status, 0);
    ASSERT_TRUE(pump_until([&] { return !document_->is_recording(); })) << "the hang-up stops it";
    const auto names = recordings();
    ASSERT_EQ(names.size(), 1u);
    EXPECT_TRUE(std::regex_match(names[0], std::regex(c.file))) << names[0];
    const fs::path f = device_.host("My Documents/My Voxtrel") / names[0];
    EXPECT_EQ(
        testing_support::run_tool({"ffmpeg", "-v", "error", "-xerror", "-i", f.string(), "-f", "null", "-"}).status, 0);
    EXPECT_GT(fs::file_size(f), 1000u);
}

INSTANTIATE_TEST_SUITE_P(Calls, CallRecording,
                         ::testing::Values(CallCase{"IncomingByName", "phone incoming --number 123 --name Anna",
                                                    R"(Incoming/Anna \d{4}_\d\d_\d\d \d\d_\d\d_\d\d\.mp3)"},
                                           CallCase{"OutgoingByNumber", "phone outgoing --number 5550100",
                                                    R"(Outgoing/5550100 \d{4}_\d\d_\d\d \d\d_\d\d_\d\d\.mp3)"},
                                           CallCase{"NameWithSeparators",
                                                    "phone incoming --number 1 --name '../Bob: \"B\"'",
                                                    R"(Incoming/\.\. Bob   B  \d{4}_\d\d_\d\d \d\d_\d\d_\d\d\.mp3)"}),
                         [](const ::testing::TestParamInfo<CallCase>& param_info) { return param_info.param.name; });

TEST_F(DocumentCalls, AManualRecordingOutlivesTheCall) {
    document_->set_auto_record(true);
    document_->format = 3;
    document_->start_record(false, u"", 0);
    ASSERT_TRUE(document_->is_recording());
    ASSERT_EQ(devicectl("phone incoming --number 123 --name Anna").status, 0);
    ASSERT_EQ(devicectl("phone connect").status, 0);
    pump_for(400);
    ASSERT_EQ(devicectl("phone hangup").status, 0);
    pump_for(400);
    EXPECT_TRUE(document_->is_recording()) << "the end of a call stops only a call's recording";
    EXPECT_FALSE(document_->call_recording);
    document_->stop();
    EXPECT_EQ(recordings().size(), 1u) << "the call made no second recording";
}

TEST_F(DocumentCalls, ACallRequestWithAutoRecordOffDoesNothing) {
    ASSERT_EQ(devicectl("phone incoming --number 123 --name Anna").status, 0);
    ASSERT_EQ(devicectl("phone connect").status, 0);
    document_->start_record(true, u"", 0);
    EXPECT_FALSE(document_->is_recording());
    EXPECT_TRUE(events_->codes.empty());
    EXPECT_TRUE(recordings().empty());
}

bool speaker_says(const char* state) {
    return devicectl("phone status").out.find(std::string("speaker ") + state + "\n") != std::string::npos;
}

TEST_F(DocumentCalls, TheLoudspeakerIsOnOnlyWhileItsRecordingRuns) {
    ASSERT_TRUE(document_->speaker_phone.is_ready());
    struct Row {
        const char* what;
        bool setting;
        bool append;
        bool user_switched_on;  // the person put the phone on loudspeaker
        const char* while_recording;
        const char* after;
    } rows[] = {
        {"Speaker set: on for a new recording", true, false, false, "on", "off"},
        {"Speaker not set: never switched", false, false, false, "off", "off"},
        {"an append never switches it", true, true, false, "off", "off"},
        {"the end of an append leaves the person's loudspeaker on", true, true, true, "on", "on"},
    };
    document_->format = 3;
    for (const Row& r : rows) {
        document_->speaker = r.setting;
        SpeakerPhone person;
        if (r.user_switched_on) person.set_speaker(true);
        if (r.append) {
            ASSERT_FALSE(document_->records.empty());
            document_->append(document_->records.front().full_path);
        } else {
            document_->start_record(false, u"", 0);
        }
        ASSERT_TRUE(document_->is_recording()) << r.what;
        EXPECT_TRUE(speaker_says(r.while_recording)) << r.what;
        pump_for(300);
        document_->stop();
        EXPECT_TRUE(speaker_says(r.after)) << r.what;
        person.set_speaker(false);
    }
}

TEST_F(DocumentCalls, GoingIdleSwitchesTheDisplayOn) {
    if (!set_display_power(false)) GTEST_SKIP() << "the display has no power escapes";
    ASSERT_FALSE(display_power_on());
    document_->stop();
    EXPECT_TRUE(display_power_on());
}

}  // namespace
