// The main form on its test skin (data/mainform/mainform.skinsrc) over a
// document on a headless temporary device with a storage card and file
// wave devices, on a clock the tests step by hand. Readers and writers can
// be stood in for, so that the update's figures are known exactly; the
// forms that commands open and the warning box are noted instead of shown.
#pragma once

#include "app/form_main.h"
#include "audio/recorder_pcm.h"
#include "foundation/path.h"
#include "platform/system/clock.h"
#include "skin/form_impl.h"
#include "tests/app/support/document_fixture.h"
#include "tests/skin/form_fixture.h"
#include "tests/support/run_tool.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace mainform_testing {

using app_testing::narrow;
namespace fs = std::filesystem;

inline std::u16string widen(const std::string& s) {
    std::u16string out;
    for (unsigned char c : s) out += char16_t(c);
    return out;
}

// A reader whose figures the test sets; it notes every seek.
class StandInReader : public audio::AudioFileReader, public audio::AudioSourceInfo, public audio::Producer {
public:
    audio::Producer* producer() override { return this; }
    audio::AudioSourceInfo* info() override { return this; }
    std::u16string codec_name() override { return u"PCM"; }
    std::u16string title() override { return title_text; }
    bool accept_writer(audio::AudioFileWriter&) override { return false; }
    void prepare_seek() override { ++prepared; }
    audio::AudioBuffer get_data(int32_t) override { return audio::AudioBuffer::empty(); }

    bool is_valid() override { return valid; }
    bool at_end() override { return false; }
    int32_t channels() override { return 1; }
    int32_t bits() override { return bits_value; }
    int32_t sample_rate() override { return rate; }
    int32_t bit_rate() override { return bit_rate_value; }
    // One position a second.
    int32_t time_to_position(double seconds) override { return int32_t(seconds); }
    double position_to_time(int32_t position) override { return position; }
    int32_t size() override { return size_value; }
    int32_t position() override { return position_value; }
    void seek(int32_t position) override { seeks.push_back(position); }
    bool skip_by_decoding(int32_t) override { return false; }

    std::u16string title_text = u"A title";
    bool valid = true;
    int32_t bits_value = 16;
    int32_t rate = 44100;
    int32_t bit_rate_value = 128000;
    int32_t size_value = 100;
    int32_t position_value = 30;
    int prepared = 0;
    std::vector<int32_t> seeks;
};

// A writer whose status and bit rate the test sets.
class StandInWriter : public audio::AudioFileWriter, public audio::WriterInfo, public audio::WriterStatus {
public:
    audio::WriterInfo* info() override { return this; }
    audio::Consumer* consumer() override { return &sink; }
    audio::WriterStatus* status() override { return this; }
    std::u16string codec_name() override { return u"mp3"; }
    bool accept_source(const std::u16string&, audio::Producer*) override { return false; }
    int32_t bit_rate() override { return bit_rate_value; }
    bool is_valid() override { return valid; }
    int32_t data_size() override { return data; }

    audio::Consumer sink;
    int32_t bit_rate_value = 64000;
    bool valid = true;
    int32_t data = 100000;
};

inline ce::DeviceProfile mainform_profile(const std::string& platform = "PocketPC",
                                          const std::map<std::string, std::string>& extra = {}) {
    ce::DeviceProfile p = form_testing::headless_profile(platform);
    p.set("storage_cards", "Storage Card:64");
    p.set("audio", "file");
    p.set("audio_speed", "4");
    p.set("mic", "tone:440");
    for (const auto& [k, v] : extra) p.set(k, v);
    return p;
}

inline const char main_folder[] = "My Documents/My Voxtrel";

// A PCM WAV file of 8000 Hz mono 16-bit samples.
inline std::string pcm_wav(const std::string& samples) {
    std::string out = "RIFF";
    const auto put32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) out += char((v >> (8 * i)) & 0xFF);
    };
    const auto put16 = [&](uint16_t v) {
        out += char(v & 0xFF);
        out += char(v >> 8);
    };
    const uint32_t data = uint32_t(samples.size());
    put32(36 + data);
    out += "WAVEfmt ";
    put32(16);
    put16(1);
    put16(1);
    put32(8000);
    put32(16000);
    put16(2);
    put16(16);
    out += "data";
    put32(data);
    return out + samples;
}

class MainFormTest : public ::testing::Test {
protected:
    explicit MainFormTest(const std::string& platform = "PocketPC",
                          const std::map<std::string, std::string>& extra = {})
        : device_(mainform_profile(platform, extra)) {
        ce::set_clock(&clock_);
        ce::shutdown_display();
        forget_platform_detection_for_testing();
        fs::create_directories(device_.host("Storage Card"));
        fs::create_directories(device_.host(main_folder));
        compile_skin();
        app_ = std::make_unique<Application>(nullptr, u"MainFormTest");
        properties_ =
            std::make_unique<skin::Properties>(u"\\Temp\\mainform.skin", skin::get_screen_size(), skin::Point{0, 0});
        document_ = std::make_unique<Document>();
    }
    ~MainFormTest() override {
        pump();
        document_->reader.reset();
        document_->writer.reset();
        document_->recorder.reset();
        form_.reset();
        document_.reset();
        properties_.reset();
        app_.reset();
        ce::shutdown_display();
        forget_platform_detection_for_testing();
        ce::set_clock(nullptr);
    }

    void make_form() {
        form_ = std::make_unique<FormMain>(*properties_);
        form_->show_warning = [this](FormMain&, const std::u16string& text, const std::u16string& caption) {
            warnings.push_back(narrow(caption) + "|" + narrow(text));
        };
        form_->run_about = [this](FormMain&) { opened.push_back("About"); };
        form_->run_properties = [this](FormMain&, const std::u16string& path) {
            opened.push_back("Properties " + narrow(path));
        };
        form_->run_buttons = [this](FormMain&, const std::u16string& command) {
            opened.push_back("Buttons " + narrow(command));
        };
        form_->files().run_message = [this](skin::Form&, skin::Properties&, const std::u16string& form,
                                            const std::u16string& caption, const std::u16string& text) {
            opened.push_back(narrow(form) + "|" + narrow(caption) + "|" + narrow(text));
            return std::u16string(u"btnNo");
        };
        form_->relayout();
        form_->set_active(true);
    }

    void compile_skin() {
        const fs::path dir = device_.host("Temp");
        fs::create_directories(dir);
        const fs::path source = dir / "mainform.skinsrc";
        fs::copy_file(std::string(VOXTREL_SOURCE_DIR) + "/tests/app/data/mainform/mainform.skinsrc", source,
                      fs::copy_options::overwrite_existing);
        const std::vector<form_testing::SolidPicture> pictures = {
            {"parts", "gray50"}, {"back", "white"}, {"fill", "lime"}};
        form_testing::make_solid_pictures(dir, pictures);
        form_testing::compile_into(device_, source.string(), "mainform");
        app_testing::install_as_dialogs_skin(device_, dir / "mainform.skin", pictures);
    }

    static void pump() {
        ce::MSG m;
        while (ce::PeekMessage(&m, nullptr, 0, 0, ce::PM_REMOVE)) skin::pretranslate_message(m);
    }
    void wait(std::uint32_t ms) {
        // In steps, so each timer falls due in its own pass.
        for (std::uint32_t done = 0; done < ms; done += 50) {
            clock_.advance(std::min<std::uint32_t>(50, ms - done));
            pump();
        }
    }

    // Recordings in main memory, the first the newest; the list is rebuilt.
    void make_files(const std::vector<std::string>& names) {
        int age = 100;
        for (const std::string& name : names) {
            const fs::path path = device_.host(std::string(main_folder) + "/" + name);
            app_testing::write_bytes(path, std::string(1000 + age, 'x'));
            fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::seconds(age++));
        }
        document_->refresh_files();
    }
    void make_wavs(const std::vector<std::string>& names) {
        int age = 100;
        for (const std::string& name : names) {
            const fs::path path = device_.host(std::string(main_folder) + "/" + name);
            app_testing::write_bytes(path, pcm_wav(std::string(8000, '\0')));  // 0.5 s of silence
            fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::seconds(age++));
        }
        document_->refresh_files();
    }
    void select_only(int32_t row) {
        form_->files().clear();
        form_->files().set_selected(row, true);
        form_->on_change_broadcast(form_->files());
    }

    // A playback of a stand-in reader, as the document would have started it.
    StandInReader& stand_in_playback(const std::u16string& path) {
        auto reader = std::make_unique<StandInReader>();
        StandInReader& r = *reader;
        document_->reader = std::move(reader);
        document_->current_path = path;
        return r;
    }
    // A recording into a stand-in writer from a recorder that never starts.
    StandInWriter& stand_in_recording(const std::u16string& path, int32_t rate = 44100) {
        auto writer = std::make_unique<StandInWriter>();
        StandInWriter& w = *writer;
        document_->writer = std::move(writer);
        document_->recorder = std::make_unique<audio::RecorderPCM>(1, rate, 16);
        document_->current_path = path;
        return w;
    }

    std::string shell_log() const {
        std::ifstream in(device_.host(".device/shell.log"));
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    fs::path settings_file() const { return device_.host("Windows/Settings.ini"); }

    testing_support::TempDevice device_;
    ce::StepClock clock_{1000};
    std::unique_ptr<Application> app_;
    std::unique_ptr<skin::Properties> properties_;
    std::unique_ptr<Document> document_;
    std::unique_ptr<FormMain> form_;
    std::vector<std::string> warnings;
    std::vector<std::string> opened;
};

}  // namespace mainform_testing
