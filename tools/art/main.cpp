// art: makes the recorder's pictures, tones and language files at build time.
//
//   art picture IN.png OUTBASE opaque|mask|alpha   OUTBASE.bmp [+ _1.bmp | _8.bmp]
//   art tone OUT.wav RATE FREQ:MS[:LEVEL]...       a 16-bit mono WAV
//   art language IN.utf8 OUT.lng                   UTF-16LE language file
//
// Errors name the input and the reason; the exit status is 1, or 2 for a bad
// command line. An output is written whole or not at all.
#include "platform/gdi/image_decoder.h"
#include "tools/art/art_files.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

namespace {

namespace fs = std::filesystem;

int usage() {
    std::fputs(
        "usage: art picture IN.png OUTBASE opaque|mask|alpha\n"
        "       art tone OUT.wav RATE FREQ:MS[:LEVEL]...\n"
        "       art language IN.utf8 OUT.lng\n",
        stderr);
    return 2;
}

int fail(const std::string& what) {
    std::fprintf(stderr, "art: %s\n", what.c_str());
    return 1;
}

std::optional<std::string> read_all(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Writes beside the target and renames, so that the build never sees half a
// file.
bool write_all(const fs::path& path, const art::Bytes& bytes) {
    const fs::path temporary = path.string() + ".part";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        if (!out) return false;
    }
    std::error_code ec;
    fs::rename(temporary, path, ec);
    return !ec;
}

int picture(const std::string& input, const std::string& base, const std::string& mode) {
    art::Transparency transparency;
    if (!art::parse_transparency(mode, transparency)) return usage();
    const auto data = read_all(input);
    if (!data) return fail("cannot read " + input);
    std::string error;
    const auto decoded =
        ce::gdi::decode_image({reinterpret_cast<const std::uint8_t*>(data->data()), data->size()}, &error);
    if (!decoded) return fail(input + ": " + error);
    const art::PictureSet set = art::split_picture({decoded->width, decoded->height, decoded->pixels}, transparency);
    if (!write_all(base + ".bmp", set.image)) return fail("cannot write " + base + ".bmp");
    const std::string mask = base + (transparency == art::Transparency::mask ? "_1.bmp" : "_8.bmp");
    if (!set.mask.empty() && !write_all(mask, set.mask)) return fail("cannot write " + mask);
    return 0;
}

int tone(int argc, char** argv) {
    if (argc < 5) return usage();
    const int rate = std::atoi(argv[3]);
    if (rate < 8000 || rate > 96000) return fail(std::string("sample rate out of range: ") + argv[3]);
    std::vector<art::Note> notes;
    for (int i = 4; i < argc; ++i) {
        art::Note note;
        if (!art::parse_note(argv[i], note)) return fail(std::string("not a note FREQ:MS[:LEVEL]: ") + argv[i]);
        notes.push_back(note);
    }
    return write_all(argv[2], art::make_tone(notes, rate)) ? 0 : fail(std::string("cannot write ") + argv[2]);
}

int language(const std::string& input, const std::string& output) {
    const auto source = read_all(input);
    if (!source) return fail("cannot read " + input);
    std::string error;
    const art::Bytes file = art::make_language_file(*source, error);
    if (file.empty()) return fail(input + ":" + error);
    return write_all(output, file) ? 0 : fail("cannot write " + output);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage();
    const std::string verb = argv[1];
    if (verb == "picture" && argc == 5) return picture(argv[2], argv[3], argv[4]);
    if (verb == "tone") return tone(argc, argv);
    if (verb == "language" && argc == 4) return language(argv[2], argv[3]);
    return usage();
}
