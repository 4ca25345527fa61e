// Recording, appending, resuming and playing through the document on file
// wave devices, with the files checked by the standard tools.
#include "tests/app/support/document_fixture.h"

#include "audio/codec_registry.h"
#include "foundation/log.h"
#include "foundation/path.h"
#include "tests/audio/wave_device_fixture.h"
#include "tests/support/device_log.h"
#include "tests/support/run_tool.h"

#include <chrono>
#include <cstring>
#include <regex>
#include <sstream>
#include <thread>

namespace {

using namespace app_testing;
using wav_fixtures::Bytes;
namespace fs = std::filesystem;

// The device's log, switched on while it lives.
class LogCapture {
public:
    explicit LogCapture(const testing_support::TempDevice& device) : device_(device) {}
    std::string text() const {
        get_log().flush();
        return testing_support::read_device_log(host_of(device_, log_file_path()));
    }
    bool has(const char* line) const { return text().find(line) != std::string::npos; }

private:
    const testing_support::TempDevice& device_;
    testing_support::DeviceLog on_;
};

double soxi_duration(const fs::path& p) {
    return std::atof(wav_fixtures::tool_stdout({"soxi", "-D", p.string()}).c_str());
}
double ffprobe_duration(const fs::path& p) {
    return std::atof(wav_fixtures::tool_stdout(
                         {"ffprobe", "-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0", p.string()})
                         .c_str());
}
bool tool_ok(const std::vector<std::string>& argv) {
    return testing_support::run_tool(argv).status == 0;
}
std::string read_all(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A sound of `ms` milliseconds of one constant sample value: the start and
// end sounds differ in it, so the speaker file tells which one it heard.
Bytes constant_sound(int ms, int16_t value) {
    Bytes samples;
    for (int i = 0; i < 8 * ms; ++i) wav_fixtures::put_u16(samples, uint16_t(value));
    return wav_fixtures::wav(wav_fixtures::Layout{}, samples);
}
constexpr int16_t start_sound_value = 1111;
constexpr int16_t end_sound_value = 2222;

class DocumentRecord : public ::testing::Test {
public:
    explicit DocumentRecord(std::map<std::string, std::string> extra = {}) : device_(make_profile(extra)) {
        fs::create_directories(device_.host("Temp"));  // the log's folder
        wav_fixtures::write_file(device_.host("Windows/Voicbeep.wav"), constant_sound(100, start_sound_value));
        wav_fixtures::write_file(device_.host("Windows/RecEnd.wav"), constant_sound(100, end_sound_value));
        app_ = std::make_unique<Application>(nullptr, u"DocumentRecordTest");
        document_ = std::make_unique<Document>();
        events_ = std::make_unique<EventLog>();
    }
    ~DocumentRecord() override {
        events_.reset();
        document_.reset();
        app_.reset();
    }
    static ce::DeviceProfile make_profile(std::map<std::string, std::string> extra) {
        extra.emplace("speaker", "\\Temp\\speaker.wav");
        return document_profile(extra);
    }
    fs::path host(const std::u16string& device_path) const { return host_of(device_, device_path); }
    fs::path main_folder() const { return device_.host("My Documents/My Voxtrel"); }
    // Records for about `seconds` of device time, then stops.
    void record_for(double seconds) {
        ASSERT_TRUE(document_->is_recording()) << "no recording runs";
        ASSERT_TRUE(wav_fixtures::wait_for([&] { return document_->duration_meter.seconds() >= seconds; }));
        document_->stop();
    }
    std::vector<fs::path> files_in(const fs::path& folder) const {
        std::vector<fs::path> files;
        if (fs::exists(folder))
            for (const auto& e : fs::recursive_directory_iterator(folder)) files.push_back(e.path());
        std::sort(files.begin(), files.end());
        return files;
    }
    // The sounds the speaker file holds, in the order heard: each run of one
    // constant sample value once (silence left out).
    std::vector<int> heard() const {
        const Bytes samples = wav_fixtures::wav_samples(device_.host("Temp/speaker.wav"));
        std::vector<int> runs;
        for (std::size_t at = 0; at + 1 < samples.size(); at += 2) {
            const int v = int16_t(wav_fixtures::get_u16(samples, at));
            if (v != 0 && (runs.empty() || runs.back() != v)) runs.push_back(v);
        }
        return runs;
    }

    testing_support::TempDevice device_;
    std::unique_ptr<Application> app_;
    std::unique_ptr<Document> document_;
    std::unique_ptr<EventLog> events_;
};

struct FormatCase {
    unsigned format;
    const char* codec;
    const char* rate;
    const char* bit_rate;  // ffprobe's; empty for PCM
    const char* extension;
};

class RecordFormats : public DocumentRecord, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(RecordFormats, MakesAValidMonoFileNamedByTheRule) {
    const FormatCase& c = GetParam();
    document_->format = c.format;
    document_->start_record(false, u"", 0);
    EXPECT_EQ(events_->codes, (std::vector<int32_t>{DocumentEvent::STOPPED, DocumentEvent::RECORDING}));
    record_for(1.5);
    const auto files = files_in(main_folder());
    ASSERT_EQ(files.size(), 1u);
    const fs::path& f = files[0];
    EXPECT_TRUE(std::regex_match(f.filename().string(), std::regex(std::string("Record_prefix \\d{4}_\\d\\d_\\d\\d "
                                                                               "\\d\\d_\\d\\d_\\d\\d\\.") +
                                                                   c.extension)))
        << f;
    EXPECT_EQ(wav_fixtures::ffprobe(f, "codec_name"), c.codec);
    EXPECT_EQ(wav_fixtures::ffprobe(f, "channels"), "1");
    EXPECT_EQ(wav_fixtures::ffprobe(f, "sample_rate"), c.rate);
    if (*c.bit_rate) {
        EXPECT_EQ(wav_fixtures::ffprobe(f, "bit_rate"), c.bit_rate);
        const std::string check = wav_fixtures::tool_stdout({"mp3val", f.string()});
        // Our files carry no tags, which mp3val mentions; nothing else.
        std::istringstream lines(check);
        for (std::string line; std::getline(lines, line);)
            if (line.find("No supported tags") == std::string::npos) {
                EXPECT_EQ(line.find("WARNING"), std::string::npos) << line;
                EXPECT_EQ(line.find("ERROR"), std::string::npos) << line;
            }
    } else {
        EXPECT_NEAR(soxi_duration(f), document_->duration_meter.seconds(), 0.3);
        EXPECT_EQ(fs::file_size(f), 44 + std::stoul(wav_fixtures::tool_stdout({"soxi", "-s", f.string()})) * 2);
    }
    ASSERT_EQ(document_->records.size(), 1u);
    EXPECT_EQ(document_->records[0].full_path, document_->current_path);
    EXPECT_NE(narrow(document_->records[0].size), "0B") << "the entry shows the final size";
    EXPECT_EQ(events_->codes.back(), DocumentEvent::STOPPED);
}

INSTANTIATE_TEST_SUITE_P(
    All, RecordFormats,
    ::testing::Values(FormatCase{0, "mp3", "22050", "32000", "mp3"}, FormatCase{1, "mp3", "44100", "64000", "mp3"},
                      FormatCase{2, "mp3", "44100", "96000", "mp3"}, FormatCase{3, "pcm_s16le", "8000", "", "wav"},
                      FormatCase{4, "pcm_s16le", "22050", "", "wav"}, FormatCase{5, "pcm_s16le", "44100", "", "wav"}),
    [](const ::testing::TestParamInfo<FormatCase>& param_info) {
        return "Format" + std::to_string(param_info.param.format);
    });

TEST_F(DocumentRecord, StartAndEndSoundsPlayAroundTheRecording) {
    document_->format = 3;
    document_->start_record(false, u"", 0);
    ASSERT_TRUE(document_->is_recording());
    EXPECT_EQ(heard(), std::vector<int>{start_sound_value}) << "the start sound is heard before the recording runs";
    record_for(0.5);
    EXPECT_EQ(heard(), (std::vector<int>{start_sound_value, end_sound_value})) << "the end sound when it stops";
}

TEST_F(DocumentRecord, ANameTakenInTheSameSecondGetsANumber) {
    document_->clock = [] { return TimeStamp(2009, 10, 5, 14, 3, 7); };
    document_->format = 3;
    for (int i = 0; i < 3; ++i) {
        document_->start_record(false, u"Memo:1", 0);
        record_for(0.3 + 0.2 * i);
    }
    std::vector<std::string> names;
    for (const auto& f : files_in(main_folder())) names.push_back(f.filename().string());
    EXPECT_EQ(names,
              (std::vector<std::string>{"Memo 1 2009_10_05 14_03_07 (2).wav", "Memo 1 2009_10_05 14_03_07 (3).wav",
                                        "Memo 1 2009_10_05 14_03_07.wav"}));
    // Every one kept its own audio: none was emptied by the next.
    for (const auto& f : files_in(main_folder())) EXPECT_GT(soxi_duration(f), 0.2) << f;
    EXPECT_EQ(document_->records.size(), 3u);
}

TEST(RecordPath, NameRule) {
    struct Row {
        const char16_t* folder;
        const char16_t* prefix;
        const char16_t* extension;
        const char* expected;
    } rows[] = {
        {u"\\My Documents\\My Voxtrel\\", u"Record", u"mp3",
         "\\My Documents\\My Voxtrel\\Record 2009_10_05 14_03_07.mp3"},
        {u"\\F", u"a:b/c\\d<e>f\"g|h?i*j", u"wav", "\\F\\a b c d e f g h i j 2009_10_05 14_03_07.wav"},
        {u"\\F", u"", u"wav", "\\F\\2009_10_05 14_03_07.wav"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(narrow(make_record_path(r.folder, r.prefix, r.extension, TimeStamp(2009, 10, 5, 14, 3, 7))),
                  r.expected);
    EXPECT_EQ(narrow(numbered_record_path(u"\\F\\a b.wav", 2)), "\\F\\a b (2).wav");
}

TEST_F(DocumentRecord, AFormatOutOfRangeMakesNothing) {
    LogCapture log(device_);
    document_->format = 6;
    document_->store_path = u"\\My Documents\\My Voxtrel";
    document_->start_record(false, u"", 0);
    EXPECT_FALSE(document_->is_recording());
    EXPECT_FALSE(fs::exists(main_folder())) << "no folder is made for a recording that cannot be";
    EXPECT_TRUE(events_->codes.empty());
    EXPECT_TRUE(log.has("format 6 out of range")) << log.text();
}

// A recording that cannot start leaves the program idle: no file, no
// folder, no end sound, and the log says why.
struct RefusalCase {
    const char* name;
    std::map<std::string, std::string> profile;
    const char* codec;
    const char* why;
};

class RecordRefusals : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(RecordRefusals, LeaveEverythingIdle) {
    const RefusalCase& c = GetParam();
    struct Fixture : DocumentRecord {
        explicit Fixture(std::map<std::string, std::string> p) : DocumentRecord(std::move(p)) {}
        void TestBody() override {}
    } f(c.profile);
    LogCapture log(f.device_);
    f.document_->call_recording = true;
    const std::u16string folder = u"\\My Documents\\My Voxtrel\\New\\Deeper";
    f.document_->record(folder + u"\\r.wav", std::u16string(c.codec, c.codec + std::strlen(c.codec)), 8000, 0);
    EXPECT_FALSE(f.document_->is_recording());
    EXPECT_FALSE(f.document_->call_recording) << "the flag never outlives a failed start";
    EXPECT_FALSE(fs::exists(f.device_.host("My Documents/My Voxtrel/New"))) << "no folder is left";
    EXPECT_TRUE(f.document_->records.empty()) << "no list entry";
    for (int v : f.heard()) EXPECT_NE(v, end_sound_value) << "no end sound for what never started";
    EXPECT_EQ(f.events_->codes.back(), DocumentEvent::STOPPED);
    EXPECT_EQ(f.events_->count(DocumentEvent::RECORDING), 0);
    EXPECT_TRUE(log.has(c.why)) << log.text();
}

INSTANTIATE_TEST_SUITE_P(
    Causes, RecordRefusals,
    ::testing::Values(RefusalCase{"DeviceDoesNotOpen", {{"wave_in_open_fails", "1"}}, "PCM", "did not open"},
                      RefusalCase{"DeviceDoesNotStart", {{"wave_in_start_fails", "1"}}, "PCM", "did not start"},
                      RefusalCase{"NoWriterForTheCodec", {}, "Vorbis", "no writer"}),
    [](const ::testing::TestParamInfo<RefusalCase>& param_info) { return param_info.param.name; });

TEST_F(DocumentRecord, EveryStopClearsTheCallFlag) {
    document_->call_recording = true;
    document_->stop();
    EXPECT_FALSE(document_->call_recording);
    EXPECT_EQ(events_->codes, std::vector<int32_t>{DocumentEvent::STOPPED});
    EXPECT_TRUE(heard().empty()) << "an idle stop plays no end sound";
}

class SlowMicrophone : public DocumentRecord {
protected:
    SlowMicrophone() : DocumentRecord({{"wave_in_slow", "1000"}}) {}
};

TEST_F(SlowMicrophone, AnMp3ThatGotNoAudioLeavesNoEntry) {
    document_->format = 1;
    document_->start_record(false, u"", 0);
    ASSERT_TRUE(document_->is_recording());
    ASSERT_EQ(document_->records.size(), 1u);
    const std::u16string path = document_->current_path;
    document_->stop();
    EXPECT_FALSE(fs::exists(host(path))) << "the writer removes an empty MP3";
    EXPECT_TRUE(document_->records.empty()) << "so the list has no entry for it";
}

TEST_F(DocumentRecord, StoreOnARemovedCardFallsBackToMainMemory) {
    document_->store_path = u"\\Gone Card\\My Documents\\My Voxtrel";
    document_->format = 3;
    document_->start_record(false, u"", 0);
    record_for(0.3);
    EXPECT_EQ(files_in(main_folder()).size(), 1u);
    EXPECT_FALSE(fs::exists(device_.host("Gone Card")));
}

TEST_F(DocumentRecord, RecordWhilePlayingStopsThePlayback) {
    const fs::path song = main_folder() / "song.wav";
    wav_fixtures::write_file(song, wav_fixtures::wav(wav_fixtures::Layout{}, wav_fixtures::ramp16(8000 * 4)));
    document_->play(u"\\My Documents\\My Voxtrel\\song.wav", 0);
    ASSERT_TRUE(document_->is_playing());
    document_->format = 3;
    document_->start_record(false, u"", 0);
    EXPECT_FALSE(document_->is_playing());
    EXPECT_TRUE(document_->is_recording());
    EXPECT_EQ(events_->codes, (std::vector<int32_t>{DocumentEvent::STOPPED, DocumentEvent::PLAYING,
                                                    DocumentEvent::STOPPED, DocumentEvent::RECORDING}));
    document_->start_record(false, u"", 0);
    EXPECT_EQ(events_->codes.size(), 4u) << "a second Record while recording does nothing";
    document_->stop();
}

// Fixture files made by the tools people record with.
struct AppendCase {
    const char* name;
    std::vector<std::string> make;  // the tool's argv, "OUT" for the file
    const char* extension;
    const char* codec;  // ffprobe's, unchanged by the append
};

class Append : public DocumentRecord, public ::testing::WithParamInterface<AppendCase> {
protected:
    fs::path make_fixture(const AppendCase& c, const std::string& stem) {
        const fs::path out = main_folder() / (stem + "." + c.extension);
        fs::create_directories(main_folder());
        if (c.make.empty()) {
            // One of our own recordings, three seconds of format 0.
            document_->format = 0;
            document_->start_record(false, u"", 0);
            record_for(3.0);
            fs::rename(host(document_->current_path), out);
            events_->codes.clear();
            return out;
        }
        std::vector<std::string> argv = c.make;
        for (auto& a : argv)
            if (a == "OUT") a = out.string();
        EXPECT_TRUE(tool_ok(argv)) << c.name;
        return out;
    }
    std::u16string device_path(const fs::path& p) const {
        const std::string name = p.filename().string();
        return u"\\My Documents\\My Voxtrel\\" + std::u16string(name.begin(), name.end());
    }
};

TEST_P(Append, GrowsTheFileInItsOwnFormat) {
    const AppendCase& c = GetParam();
    const fs::path f = make_fixture(c, "fixture");
    const double before = ffprobe_duration(f);
    document_->append(device_path(f));
    ASSERT_TRUE(document_->is_recording()) << c.name;
    record_for(1.0);
    EXPECT_EQ(wav_fixtures::ffprobe(f, "codec_name"), c.codec);
    const double after = ffprobe_duration(f);
    EXPECT_NEAR(after - before, document_->duration_meter.seconds(), 0.35) << c.name;
    if (std::string(c.extension) == "wav") {
        EXPECT_NEAR(soxi_duration(f), after, 0.05);
    }
    EXPECT_TRUE(tool_ok({"ffmpeg", "-v", "error", "-xerror", "-i", f.string(), "-f", "null", "-"})) << c.name;
}

TEST_P(Append, ResumeRecordCutsAtThePositionAndRecordsOn) {
    const AppendCase& c = GetParam();
    const fs::path f = make_fixture(c, "resume");
    int32_t half = 0;
    {
        auto reader = audio::open_reader(device_path(f));
        ASSERT_TRUE(reader);
        half = reader->info()->time_to_position(1.0);
    }
    document_->resume_path = device_path(f);
    document_->resume_position = uint32_t(half);
    ASSERT_TRUE(document_->can_resume_record());
    document_->resume_record();
    ASSERT_TRUE(document_->is_recording()) << c.name;
    record_for(0.8);
    // One second of the old audio, then what was recorded: nothing of the
    // rest of the old audio, no gap, a file the tools read to its end.
    EXPECT_NEAR(ffprobe_duration(f), 1.0 + document_->duration_meter.seconds(), 0.35) << c.name;
    EXPECT_EQ(wav_fixtures::ffprobe(f, "codec_name"), c.codec);
    EXPECT_TRUE(tool_ok({"ffmpeg", "-v", "error", "-xerror", "-i", f.string(), "-f", "null", "-"})) << c.name;
}

const std::vector<std::string> sox_tone = {"-r", "8000", "-c", "1"};
std::vector<std::string> sox(std::vector<std::string> encoding) {
    std::vector<std::string> argv{"sox", "-n"};
    argv.insert(argv.end(), sox_tone.begin(), sox_tone.end());
    argv.insert(argv.end(), encoding.begin(), encoding.end());
    for (const char* a : {"OUT", "synth", "3", "sine", "300"}) argv.push_back(a);
    return argv;
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, Append,
    ::testing::Values(AppendCase{"SoxPcm", sox({"-e", "signed-integer", "-b", "16"}), "wav", "pcm_s16le"},
                      AppendCase{"FfmpegPcm",
                                 {"ffmpeg", "-v", "error", "-f", "lavfi", "-i", "sine=f=300:d=3:r=11025", "-ac", "1",
                                  "-c:a", "pcm_s16le", "OUT"},
                                 "wav",
                                 "pcm_s16le"},
                      AppendCase{"SoxMsAdpcm", sox({"-e", "ms-adpcm"}), "wav", "adpcm_ms"},
                      AppendCase{"SoxGsm", sox({"-e", "gsm-full-rate"}), "wav", "gsm_ms"},
                      AppendCase{"OurMp3", {}, "mp3", "mp3"}),
    [](const ::testing::TestParamInfo<AppendCase>& param_info) { return param_info.param.name; });

TEST_F(DocumentRecord, FormatsWithoutAWriterAreNeverTouched) {
    fs::create_directories(main_folder());
    const fs::path ogg = main_folder() / "a.ogg";
    const fs::path mpc = main_folder() / "a.mpc";
    const fs::path wav = device_.host("Temp/tone.wav");
    ASSERT_TRUE(
        tool_ok({"sox", "-n", "-r", "44100", "-c", "1", "-b", "16", wav.string(), "synth", "2", "sine", "440"}));
    ASSERT_TRUE(tool_ok({"oggenc", "-Q", "-o", ogg.string(), wav.string()}));
    ASSERT_TRUE(tool_ok({"mpcenc", "--silent", wav.string(), mpc.string()}));
    for (const char* name : {"a.ogg", "a.mpc"}) {
        const fs::path f = main_folder() / name;
        const std::string before = read_all(f);
        const std::u16string path = u"\\My Documents\\My Voxtrel\\" + std::u16string(name, name + 5);
        LogCapture log(device_);
        document_->append(path);
        EXPECT_FALSE(document_->is_recording()) << name;
        EXPECT_TRUE(log.has("Document::append stop2")) << name;
        EXPECT_EQ(events_->codes.back(), DocumentEvent::STOPPED);

        document_->resume_path = path;
        document_->resume_position = 100;
        EXPECT_FALSE(document_->can_resume_record()) << name;
        document_->resume_record();
        EXPECT_FALSE(document_->is_recording()) << name;
        EXPECT_EQ(read_all(f), before) << name << " is byte for byte as it was";
    }
}

}  // namespace
