// The properties form on recordings made by real encoders, each label held
// against what ffprobe reads from the same file, and on a file no reader
// opens.
#include "app/form_properties.h"
#include "app/recordings.h"
#include "foundation/file_stream.h"
#include "foundation/text.h"
#include "tests/app/form_dialogs_fixture.h"
#include "tests/support/run_tool.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <map>

namespace {

using namespace dialogs_testing;
using testing_support::run_tool;

class FormPropertiesTest : public DialogsTest {
protected:
    FormPropertiesTest() : main_skin_(open_skin("properties.skinsrc", "main")) {}

    std::string host(const std::string& name) { return device_.host("Temp/" + name).string(); }

    // The labels' texts by skin name.
    std::map<std::string, std::string> labels(const std::string& name) {
        const std::u16string path = u"\\Temp\\" + std::u16string(name.begin(), name.end());
        FormProperties form(nullptr, main_skin_, path);
        std::map<std::string, std::string> out;
        for (skin::Control* c : form.children())
            if (auto* label = dynamic_cast<skin::ControlLabel*>(c)) out[narrow(c->name())] = narrow(label->text());
        return out;
    }

    // One entry of ffprobe's first audio stream, or of the format.
    std::string probe(const std::string& file, const std::string& entry) {
        const auto r = run_tool({"ffprobe", "-v", "error", "-select_streams", "a:0", "-show_entries", entry, "-of",
                                 "default=nw=1:nk=1", host(file)});
        EXPECT_EQ(r.status, 0) << r.out;
        std::string value = r.out;
        while (!value.empty() && (value.back() == '\n' || value.back() == '\r')) value.pop_back();
        return value;
    }

    skin::Properties& main_skin_;
};

// A 3.4 s tone: long enough that every encoder's padding leaves the whole
// seconds as they are.
const std::string tone = "sine=frequency=440:duration=3.4";

TEST_F(FormPropertiesTest, ShowsWhatFfprobeReadsFromFilesOfEachEncoder) {
    ASSERT_EQ(
        run_tool({"sox", "-n", "-r", "22050", "-c", "1", "-b", "16", host("base.wav"), "synth", "3.4", "sine", "440"})
            .status,
        0);
    ASSERT_EQ(
        run_tool({"sox", "-n", "-r", "44100", "-c", "2", "-b", "16", host("base44.wav"), "synth", "3.4", "sine", "440"})
            .status,
        0);
    const struct {
        const char* name;
        std::vector<std::string> make;  // run in the device's Temp folder
        const char* format;
        const char* bits;  // the bits of what the reader delivers
        // ffprobe's bit rate to compare with, and how far off it may be
        // (bit/s): the stream's own, else the whole file's where the
        // stream has none.
        const char* bit_rate_entry;
        int bit_rate_tolerance;
    } cases[] = {
        // The case every recorder meets: a mono MP3 at 64 kbit/s.
        {"ffmpeg.mp3",
         {"ffmpeg", "-v", "error", "-f", "lavfi", "-i", tone, "-ar", "44100", "-ac", "1", "-c:a", "libmp3lame", "-b:a",
          "64k", host("ffmpeg.mp3")},
         "mp3",
         "16",
         "stream=bit_rate",
         0},
        {"lame.mp3",
         {"lame", "--quiet", "-b", "128", host("base44.wav"), host("lame.mp3")},
         "mp3",
         "16",
         "stream=bit_rate",
         0},
        {"sox.wav",
         {"sox", "-n", "-r", "16000", "-c", "2", "-b", "16", host("sox.wav"), "synth", "3.4", "sine", "440"},
         "PCM",
         "16",
         "stream=bit_rate",
         0},
        {"sox8.wav",
         {"sox", "-n", "-r", "8000", "-c", "1", "-b", "8", "-e", "unsigned-integer", host("sox8.wav"), "synth", "3.4",
          "sine", "440"},
         "PCM",
         "8",
         "stream=bit_rate",
         0},
        {"adpcm.wav",
         {"sox", host("base.wav"), "-e", "ms-adpcm", host("adpcm.wav")},
         "ADPCM",
         "16",
         "stream=bit_rate",
         0},
        {"gsm.wav",
         {"sox", host("base.wav"), "-r", "8000", "-e", "gsm-full-rate", host("gsm.wav")},
         "GSM",
         "16",
         "stream=bit_rate",
         0},
        {"oggenc.ogg",
         {"oggenc", "-Q", "-q", "2", "-o", host("oggenc.ogg"), host("base.wav")},
         "Vorbis",
         "16",
         "stream=bit_rate",
         0},
        // ffprobe knows only the whole file's rate, headers included: some
        // 2 % above the audio's own.
        {"mpcenc.mpc",
         {"mpcenc", "--silent", "--standard", host("base44.wav"), host("mpcenc.mpc")},
         "MPC",
         "16",
         "format=bit_rate",
         1000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto made = run_tool(c.make);
        ASSERT_EQ(made.status, 0) << made.out;
        const auto shown = labels(c.name);
        EXPECT_EQ(shown.at("frmFileName"), c.name);
        EXPECT_EQ(shown.at("frmFormat"), c.format);
        EXPECT_EQ(shown.at("frmChannels"), probe(c.name, "stream=channels"));
        EXPECT_EQ(shown.at("frmSampleRate"), probe(c.name, "stream=sample_rate"));
        EXPECT_EQ(shown.at("frmBits"), c.bits);
        const double seconds = std::stod(probe(c.name, "format=duration"));
        EXPECT_EQ(shown.at("frmDuration"), narrow(duration_text(seconds, false)));
        const std::string probed = probe(c.name, c.bit_rate_entry);
        EXPECT_NEAR(std::stod(shown.at("frmBitRate")), std::stod(probed), c.bit_rate_tolerance) << "ffprobe " << probed;
        const FileInfo file(u"\\Temp\\" + std::u16string(c.name, c.name + std::strlen(c.name)));
        EXPECT_EQ(shown.at("frmSize"), narrow(size_text(std::int64_t(file.size()))));
        const TimeStamp& earlier =
            file.last_write_time() < file.creation_time() ? file.last_write_time() : file.creation_time();
        EXPECT_EQ(shown.at("frmTime"), narrow(format_file_time(earlier.value())));
    }
}

TEST_F(FormPropertiesTest, AFileNoReaderOpensShowsOnlyItsName) {
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"broken.mp3", std::string(600, '\x55')},
        {"truncated.wav", "RIFF\x24\x00\x00\x00WAVEfmt "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(host(c.name), std::ios::binary) << c.bytes;
        const auto shown = labels(c.name);
        EXPECT_EQ(shown.at("frmFileName"), c.name);
        for (const auto& [label, text] : shown) {
            if (label == "frmFileName") continue;
            EXPECT_EQ(text, "?") << label;
        }
    }
    // A file that is not there at all fares the same.
    const auto missing = labels("missing.wav");
    EXPECT_EQ(missing.at("frmFileName"), "missing.wav");
    EXPECT_EQ(missing.at("frmSize"), "?");
    // No selection at all: an empty name, and the skin's texts.
    FormProperties none(nullptr, main_skin_, u"");
    auto* name = child_named<skin::ControlLabel>(none, u"frmFileName");
    auto* format = child_named<skin::ControlLabel>(none, u"frmFormat");
    ASSERT_TRUE(name && format);
    EXPECT_EQ(narrow(name->text()), "");
    EXPECT_EQ(narrow(format->text()), "?");
}

TEST_F(FormPropertiesTest, OnlyItsOkButtonClosesIt) {
    std::ofstream(host("a.wav"), std::ios::binary) << "";
    FormProperties form(nullptr, main_skin_, u"\\Temp\\a.wav");
    // A tap on a label changes nothing; the tap on Ok closes the form.
    send_inputs(form.window(), {tap(100, 60)});
    EXPECT_TRUE(ce::IsWindowVisible(form.window()));
    send_inputs(form.window(), {tap(120, 244)});
    EXPECT_FALSE(ce::IsWindowVisible(form.window()));
}

}  // namespace
