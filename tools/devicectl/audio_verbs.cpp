// audio, mic and speaker: what stands behind the device's wave devices.
#include "platform/device/device.h"
#include "platform/wave/wav_file.h"
#include "platform/wave/wave_settings.h"
#include "tools/devicectl/verbs.h"

#include <cstdio>

namespace devicectl {
namespace {

int set_profile_key(const std::string& key, const std::string& value) {
    ce::ProfileLock lock(ce::device_profile_path());
    if (!lock.held()) return fail("cannot lock the profile");
    // The profile file itself, without the environment's overrides.
    auto profile = ce::DeviceProfile::load(ce::device_profile_path());
    profile.set(key, value);
    if (!profile.save(ce::device_profile_path())) return fail("cannot write the profile");
    return 0;
}

int audio(const std::vector<std::string>& args) {
    if (args.size() > 2) return fail("usage: devicectl audio [file|sdl|null]");
    if (args.size() == 1) {
        std::printf("%s\n", ce::wave::read_wave_settings().backend.c_str());
        return 0;
    }
    if (!ce::wave::find_wave_backend(args[1])) return fail("unknown audio backend '" + args[1] + "' (file, sdl, null)");
    return set_profile_key("audio", args[1]);
}

int mic(const std::vector<std::string>& args) {
    if (args.size() == 1) {
        auto s = ce::wave::read_wave_settings();
        std::printf("%s%s\n", s.mic.c_str(), s.mic_loop ? " (looping)" : "");
        return 0;
    }
    if (args.size() > 3) return fail("usage: devicectl mic [FILE.wav|tone[:HZ]|silence] [--loop]");
    std::string source = args[1];
    bool loop = args.size() > 2 && args[2] == "--loop";
    if (args.size() > 2 && !loop) return fail("unknown option '" + args[2] + "'");
    const bool generated = source == "silence" || source == "tone" || source.rfind("tone:", 0) == 0;
    if (!generated && source[0] != '\\') {
        // A host file: kept as an absolute path so that it still holds when
        // the device is used from another folder.
        std::error_code ec;
        auto path = std::filesystem::absolute(source, ec);
        if (ec || !std::filesystem::is_regular_file(path)) return fail("no such file: " + source);
        source = path.string();
    }
    if (int r = set_profile_key("mic", source)) return r;
    return set_profile_key("mic_loop", loop ? "1" : "0");
}

int speaker(const std::vector<std::string>& args) {
    if (args.size() > 2) return fail("usage: devicectl speaker [--clear]");
    const auto path = ce::wave::read_wave_settings().speaker;
    if (args.size() > 1) {
        if (args[1] != "--clear") return fail("unknown option '" + args[1] + "'");
        std::error_code ec;
        std::filesystem::remove(path, ec);
        return ec ? fail("cannot remove " + path.string() + ": " + ec.message()) : 0;
    }
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        std::printf("%s (nothing played yet)\n", path.c_str());
        return 0;
    }
    ce::wave::WavLayout layout;
    std::string why;
    bool ok = ce::wave::read_wav_layout(f, layout, why);
    std::fclose(f);
    if (!ok) return fail(path.string() + ": " + why);
    const auto& fmt = layout.format;
    std::printf("%s: %d Hz, %d bit, %d channel(s), %.3f s\n", path.c_str(), fmt.rate, fmt.bits, fmt.channels,
                double(layout.data_bytes / fmt.frame_bytes()) / fmt.rate);
    return 0;
}

VerbRegistration audio_verb({"audio", "  audio [file|sdl|null]         show or choose the audio backend", audio});
VerbRegistration mic_verb({"mic",
                           "  mic [FILE.wav|tone[:HZ]|silence] [--loop]\n"
                           "                                show or choose what the file microphone hears",
                           mic});
VerbRegistration speaker_verb({"speaker",
                               "  speaker [--clear]             show (or remove) what the file speaker has played",
                               speaker});

}  // namespace
}  // namespace devicectl
