// A WAV recording's header keeps up with its data while it records, so that
// a recording that is killed (power, a crash, the task manager) keeps what it
// had recorded, for every tool and for the next append.
#include "audio/codec_registry.h"
#include "platform/system/clock.h"
#include "tests/audio/decode_fixtures.h"
#include "tests/audio/wav_fixtures.h"
#include "tests/support/temp_device.h"

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace audio {
namespace {

using namespace wav_fixtures;

struct SizesCase {
    const char* name;
    const char16_t* codec;
    size_t data_size_at;  // where our writer puts the data size
    size_t fact_at;       // and the fact count; 0: none
    uint32_t block_bytes, block_samples;
};

void PrintTo(const SizesCase& c, std::ostream* os) {
    *os << c.name;
}

const SizesCase kSizesCases[] = {
    {"PCM", kCodecPCM, 40, 0, 2, 1},
    {"ADPCM", kCodecADPCM, 86, 78, 256, 500},
    {"GSM", kCodecGSM, 56, 48, 65, 320},
};

class HeaderSizes : public ::testing::TestWithParam<SizesCase> {
protected:
    void SetUp() override {
        std::filesystem::create_directories(dev.host("Temp"));
        ce::set_clock(&clock);
    }
    void TearDown() override { ce::set_clock(nullptr); }
    testing_support::TempDevice dev;
    ce::StepClock clock{1000};
};

// The sizes on disk never claim more than was written and lag it by less
// than half a second of audio; after half a second of time the next write
// brings them level with what came before it.
TEST_P(HeaderSizes, FollowTheDataWhileRecording) {
    const SizesCase& c = GetParam();
    const auto host = dev.host("Temp/r.wav");
    auto w = create_writer(u"\\Temp\\r.wav", c.codec, 1, 16, 8000, 0, false);
    ASSERT_TRUE(w);
    class Source : public Producer {
    public:
        AudioBuffer get_data(int32_t) override { return AudioBuffer::empty(); }
    } source;
    connect(&source, w->consumer());
    auto push_ms = [&](int ms, int from) {
        const Bytes b = ramp16(size_t(8 * ms), from);
        push_to_sink(&source, AudioBuffer(SharedBuffer(int32_t(b.size()), b.data()), {1, 16, 8000}));
    };
    auto on_disk = [&] { return get_u32(read_bytes(host), c.data_size_at); };
    int at = 0;
    for (int i = 0; i < 12; ++i, at += 800) {
        push_ms(100, at);
        const Bytes file = read_bytes(host);
        const uint32_t disk = get_u32(file, c.data_size_at);
        const uint32_t written = uint32_t(w->status()->data_size());
        const uint32_t bytes_per_second = get_u32(file, 28);
        ASSERT_LE(disk, written) << c.name << " after " << (i + 1) * 100 << " ms";
        EXPECT_LT(written - disk, bytes_per_second / 2) << c.name << " after " << (i + 1) * 100 << " ms";
        if (disk > 0) {
            EXPECT_EQ(get_u32(file, 4), uint32_t(c.data_size_at) + 4 + disk - 8) << c.name;  // RIFF size
        }
        if (c.fact_at) {
            EXPECT_EQ(get_u32(file, c.fact_at), disk / c.block_bytes * c.block_samples) << c.name;
        }
    }
    // Half a second later the next write brings along all that came before.
    const uint32_t written = uint32_t(w->status()->data_size());
    EXPECT_LT(on_disk(), written) << c.name;
    clock.advance(500);
    push_ms(100, at);
    EXPECT_GE(on_disk(), written) << c.name;
    // What any tool makes of the file while it is being recorded.
    EXPECT_EQ(sox_raw(host).size() / 2, on_disk() / c.block_bytes * c.block_samples) << c.name;
    connect(&source, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Writers, HeaderSizes, ::testing::ValuesIn(kSizesCases),
                         [](const auto& row) { return std::string(row.param.name); });

// --- killed part-way, for real -----------------------------------------------

// record-child, started without a shell, recording until it is killed (at
// the latest when this goes out of scope).
class RecordingChild {
public:
    explicit RecordingChild(std::vector<std::string> args) {
        const std::string program = std::string(VOXTREL_BIN_DIR) + "/record-child";
        args.insert(args.begin(), program);
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        int fds[2];
        if (::pipe(fds) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawn_file_actions_addclose(&actions, fds[1]);
        if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        out_ = ::fdopen(fds[0], "r");
    }
    ~RecordingChild() {
        kill();
        if (out_) std::fclose(out_);
    }
    RecordingChild(const RecordingChild&) = delete;
    RecordingChild& operator=(const RecordingChild&) = delete;

    // The frames the child says it has written, once they are at least
    // `frames`; -1 when it ended first.
    long wait_for_frames(long frames) {
        char line[64];
        long done = -1;
        while (out_ && std::fgets(line, sizeof line, out_))
            if (std::sscanf(line, "frames %ld", &done) == 1 && done >= frames) return done;
        return -1;
    }
    void kill() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
    std::FILE* out_ = nullptr;
};

struct KilledCase {
    const char* name;
    const char* codec;
    int32_t rate;
    int32_t block_samples;  // what an encoder may still hold when it stops
};

void PrintTo(const KilledCase& c, std::ostream* os) {
    *os << c.name;
}

class KilledRecording : public ::testing::TestWithParam<KilledCase> {
protected:
    void SetUp() override {
        if (!std::filesystem::exists(std::string(VOXTREL_BIN_DIR) + "/record-child"))
            GTEST_SKIP() << "record-child is not built";
        std::filesystem::create_directories(dev.host("Temp"));
    }
    // What sox, ffprobe and our reader find in the file, each within
    // `tolerance` frames below `frames` (and not above it by more than the
    // child may have written unreported); the frames our reader plays.
    long check_kept(long frames, long tolerance, const char* step) {
        const KilledCase& c = GetParam();
        SCOPED_TRACE(std::string(c.name) + ", " + step);
        const long upper = frames + c.rate;
        const Bytes by_sox = sox_raw(host());
        const long sox_frames = long(by_sox.size() / 2);
        EXPECT_GE(sox_frames, frames - tolerance);
        EXPECT_LE(sox_frames, upper);
        const long ffprobe_frames = std::atol(ffprobe(host(), "duration_ts").c_str());
        EXPECT_GE(ffprobe_frames, frames - tolerance);
        EXPECT_LE(ffprobe_frames, upper);
        auto r = open_reader(kPath);
        EXPECT_TRUE(r);
        if (!r) return 0;
        EXPECT_EQ(r->codec_name(), std::u16string(c.codec, c.codec + std::strlen(c.codec)));
        const long ours = long(decode_fixtures::pull_all(*r->producer()).size() / 2);
        EXPECT_GE(ours, frames - tolerance);
        EXPECT_LE(ours, upper);
        EXPECT_NEAR(r->info()->duration(), double(ours) / c.rate, 0.001);
        // PCM keeps the ramp itself: every part continues where the one
        // before it ended, without a gap or a cut.
        if (std::string(c.codec) == "PCM") {
            EXPECT_TRUE(by_sox == ramp16(size_t(sox_frames)));
        }
        return ours;
    }
    std::filesystem::path host() { return dev.host("Temp/k.wav"); }
    static constexpr char16_t kPath[] = u"\\Temp\\k.wav";
    testing_support::TempDevice dev;
};

// A recording killed part-way, an append that ends normally, an append
// killed part-way (whose file's header was complete before it), and an
// append that ends normally: the killed ones keep all but at most their last
// second, and each append continues after what the file keeps.
TEST_P(KilledRecording, KeepsAllButItsLastSecondAndTheNextAppendContinuesAfterIt) {
    const KilledCase& c = GetParam();
    const std::u16string codec(c.codec, c.codec + std::strlen(c.codec));
    auto record_and_kill = [&](const char* append, long kept, const char* step) {
        RecordingChild child({"\\Temp\\k.wav", c.codec, std::to_string(c.rate), append, std::to_string(kept)});
        const long written = child.wait_for_frames(c.rate * 12 / 5);  // 2.4 s
        EXPECT_GT(written, 0) << c.name << ", " << step << ": the child did not record";
        child.kill();
        return check_kept(kept + std::max(written, 0L), c.rate, step);
    };
    auto append_a_second = [&](long kept, const char* step) {
        {
            auto w = create_writer(kPath, codec, 1, 16, c.rate, 0, true);
            EXPECT_TRUE(w && w->status()->is_valid()) << c.name << ", " << step;
            if (!w) return 0L;
            class Source : public Producer {
            public:
                AudioBuffer get_data(int32_t) override { return AudioBuffer::empty(); }
            } source;
            connect(&source, w->consumer());
            const Bytes b = ramp16(size_t(c.rate), int(kept));
            push_to_sink(&source, AudioBuffer(SharedBuffer(int32_t(b.size()), b.data()), {1, 16, c.rate}));
            connect(&source, nullptr);
        }
        return check_kept(kept + c.rate, c.block_samples, step);
    };
    long kept = record_and_kill("0", 0, "killed recording");
    kept = append_a_second(kept, "append after the killed recording");
    kept = record_and_kill("1", kept, "killed append");
    append_a_second(kept, "append after the killed append");
}

const KilledCase kKilledCases[] = {
    {"PCM", "PCM", 22050, 1},
    {"ADPCM", "ADPCM", 11025, 500},
    {"GSM", "GSM", 8000, 320},
};

INSTANTIATE_TEST_SUITE_P(Writers, KilledRecording, ::testing::ValuesIn(kKilledCases),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace audio
