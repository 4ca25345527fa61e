#include "audio/codec_registry.h"

#include "tests/audio/wav_fixtures.h"
#include "tests/support/temp_device.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace audio {
namespace {

using namespace wav_fixtures;

class Registry : public ::testing::Test {
protected:
    void SetUp() override { std::filesystem::create_directories(dev.host("Temp")); }
    testing_support::TempDevice dev;
};

TEST_F(Registry, WritersByExactName) {
    struct Case {
        const char16_t* name;
        bool exists;
    } cases[] = {{u"PCM", true}, {u"pcm", false}, {u"Pcm", false},    {u"PCM ", false},
                 {u"", false},   {u"MP3", false}, {u"Vorbis", false}, {u"MPC", false}};
    for (const Case& c : cases) {
        auto w = create_writer(u"\\Temp\\w.wav", c.name, 1, 16, 8000, 0, false);
        EXPECT_EQ(w != nullptr, c.exists) << std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name));
        if (w) {
            EXPECT_EQ(w->codec_name(), c.name);
            EXPECT_TRUE(w->status()->is_valid());
        }
    }
}

// The file went away between learning its codec and appending to it: the
// writer is refused and leaves nothing behind, not even an empty file.
TEST_F(Registry, RefusedAppendToAMissingFileCreatesNothing) {
    const char16_t* codecs[] = {kCodecPCM, kCodecADPCM, kCodecGSM};
    for (const char16_t* codec : codecs) {
        const std::string name(codec, codec + std::char_traits<char16_t>::length(codec));
        {
            auto w = create_writer(u"\\Temp\\gone.wav", codec, 1, 16, 8000, 0, true);
            ASSERT_TRUE(w) << name;
            EXPECT_FALSE(w->status()->is_valid()) << name;
            const Bytes audio = ramp16(8000);
            w->consumer()->on_data(AudioBuffer(SharedBuffer(int32_t(audio.size()), audio.data()), {1, 16, 8000}));
            EXPECT_EQ(w->status()->data_size(), 0) << name;
        }
        EXPECT_FALSE(std::filesystem::exists(dev.host("Temp/gone.wav"))) << name;
    }
}

// An MP3 append to a missing file starts a new stream there; one that ends
// without a frame leaves no empty file behind, as a new recording does not.
TEST_F(Registry, Mp3AppendToAMissingFileThatGetsNoAudioLeavesNothing) {
    {
        auto w = create_writer(u"\\Temp\\gone.mp3", kCodecMP3, 1, 16, 22050, 32000, true);
        ASSERT_TRUE(w);
    }
    EXPECT_FALSE(std::filesystem::exists(dev.host("Temp/gone.mp3")));
}

TEST_F(Registry, PcmWriterFacadeWritesThroughItsConsumer) {
    const Bytes audio = ramp16(800);
    {
        auto w = create_writer(u"\\Temp\\f.wav", kCodecPCM, 1, 16, 8000, 0, false);
        ASSERT_TRUE(w);
        w->consumer()->on_data(AudioBuffer(SharedBuffer(int32_t(audio.size()), audio.data()), {1, 16, 8000}));
        EXPECT_EQ(w->status()->data_size(), 1600);
        EXPECT_EQ(w->info()->bit_rate(), 128000);
    }
    EXPECT_EQ(sox_raw(dev.host("Temp/f.wav")), audio);
}

TEST_F(Registry, ReadersByContentNotName) {
    write_file(dev.host("Temp/wave.mp3"), wav(Layout{}, ramp16(100)));
    write_file(dev.host("Temp/notes.txt"), Bytes{'j', 'u', 's', 't', ' ', 't', 'e', 'x', 't', '\n'});
    struct Case {
        const char16_t* path;
        const char16_t* codec;  // null: no reader
    } cases[] = {
        {u"\\Temp\\wave.mp3", u"PCM"},
        {u"\\Temp\\notes.txt", nullptr},
        {u"\\Temp\\missing.wav", nullptr},
    };
    for (const Case& c : cases) {
        auto r = open_reader(c.path);
        ASSERT_EQ(r != nullptr, c.codec != nullptr);
        if (r) {
            EXPECT_EQ(r->codec_name(), c.codec);
            EXPECT_TRUE(r->info()->is_valid());
            EXPECT_EQ(r->info()->size(), 200);
        }
    }
}

TEST_F(Registry, TitleIsTheFileName) {
    const std::pair<std::u16string, std::u16string> cases[] = {
        {u"\\My Documents\\a/b.wav", u"b.wav"},
        {u"\\My Documents\\rec.wav", u"rec.wav"},
        {u"plain.wav", u"plain.wav"},
    };
    for (const auto& [path, title] : cases) EXPECT_EQ(title_from_path(path), title);

    write_file(dev.host("Temp/t.wav"), wav(Layout{}, ramp16(10)));
    auto r = open_reader(u"\\Temp\\t.wav");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->title(), u"t.wav");
}

TEST_F(Registry, ReaderHandsItsDataToAWriterOfTheSameCodec) {
    const Bytes audio = ramp16(500);
    write_file(dev.host("Temp/src.wav"), wav(Layout{}, audio));
    auto r = open_reader(u"\\Temp\\src.wav");
    ASSERT_TRUE(r);
    {
        auto w = create_writer(u"\\Temp\\dst.wav", kCodecPCM, 1, 16, 8000, 0, false);
        ASSERT_TRUE(w);
        EXPECT_FALSE(w->accept_source(kCodecMP3, r->producer()));
        ASSERT_TRUE(r->accept_writer(*w));
        // The reader now pushes into the writer.
        EXPECT_TRUE(r->info()->skip_by_decoding(r->info()->size()));
        connect(r->producer(), nullptr);
    }
    EXPECT_EQ(sox_raw(dev.host("Temp/dst.wav")), audio);
}

}  // namespace
}  // namespace audio

namespace audio {
namespace {

// What an encoded codec plugs in: an encoder (Consumer, Producer, WriterInfo)
// and its file writer (Consumer, WriterStatus).
struct Events {
    std::vector<std::string> log;
};

class FakeFileWriter : public LockedConsumer, public WriterStatus {
public:
    explicit FakeFileWriter(Events& e) : events(e) {}
    ~FakeFileWriter() override { events.log.push_back("file writer completes the file"); }
    void on_data(const AudioBuffer& b) override { events.log.push_back("file gets " + std::to_string(b.length())); }
    bool is_valid() override { return true; }
    int32_t data_size() override { return 0; }
    Events& events;
};

class FakeEncoder : public Consumer, public Producer, public WriterInfo {
public:
    explicit FakeEncoder(Events& e) : events(e) {}
    // The last frames leave at destruction, while still linked.
    ~FakeEncoder() override { push_to_sink(this, AudioBuffer(SharedBuffer(7), {1, 16, 8000})); }
    void on_data(const AudioBuffer& b) override {
        push_to_sink(this, AudioBuffer(SharedBuffer(b.length() / 4), b.format));
    }
    AudioBuffer get_data(int32_t) override { return AudioBuffer::empty(); }
    int32_t bit_rate() override { return 32000; }
    Events& events;
};

TEST(EncodedWriterFacade, EncoderGoesFirstSoItsLastFramesReachTheFile) {
    Events events;
    {
        AudioFileWriterEncoded<FakeFileWriter, FakeEncoder> w(kCodecMP3, std::make_unique<FakeFileWriter>(events),
                                                              std::make_unique<FakeEncoder>(events));
        EXPECT_EQ(w.codec_name(), u"mp3");
        EXPECT_EQ(w.info()->bit_rate(), 32000);
        EXPECT_TRUE(w.status()->is_valid());
        w.consumer()->on_data(AudioBuffer(SharedBuffer(400), {1, 16, 8000}));
    }
    const std::vector<std::string> expected = {"file gets 100", "file gets 7", "file writer completes the file"};
    EXPECT_EQ(events.log, expected);
}

}  // namespace
}  // namespace audio
