// The files the build makes for the recorder's look and sound: skin pictures
// in the BMP sets the picture loader reads, short tones as WAV files, and
// language files in the TextMap format.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace art {

using Bytes = std::vector<std::uint8_t>;

// A picture as the renderer gives it: top-down rows, 0xAARRGGBB, colours not
// premultiplied.
struct Rgba {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
};

// How a picture's transparency reaches the skin:
// - opaque: the image alone, every pixel laid over white;
// - mask: a "_1" file, white where the pixel is at least half opaque and
//   black elsewhere; the image is white where the mask is black, since the
//   drawing ORs the mask in and then ANDs the image;
// - alpha: an "_8" file whose grey level (the loader reads blue) is the
//   opacity; the image keeps the straight colour.
enum class Transparency { opaque, mask, alpha };

bool parse_transparency(std::string_view word, Transparency& out);

struct PictureSet {
    Bytes image;
    Bytes mask;  // empty for opaque pictures
};

PictureSet split_picture(const Rgba& picture, Transparency transparency);

// A 24-bit bottom-up BMP of the pixels (alpha ignored).
Bytes encode_bmp24(int width, int height, const std::vector<std::uint32_t>& pixels);
// The smallest of three BMPs of the pixels (alpha ignored) that read back
// pixel for pixel: 24-bit, or with up to 256 colours an 8-bit palette, plain
// or RLE8. Flat pictures and alpha files shrink to a fraction.
Bytes encode_bmp(int width, int height, const std::vector<std::uint32_t>& pixels);

// One note of a tone: frequency in Hz (0 is a rest), length in
// milliseconds, peak level 0..1.
struct Note {
    double frequency = 0;
    int milliseconds = 0;
    double level = 0;
};

// Parses "FREQ:MS[:LEVEL]"; false for anything else or a value out of range
// (frequency 0..10000, length 1..2000 ms, level 0..1).
bool parse_note(std::string_view text, Note& out);

// A 16-bit mono PCM WAV file of the notes in turn at sample_rate. Each note
// is a sine with a soft second harmonic, a short rise and an exponential
// fall, so it neither clicks nor buzzes.
Bytes make_tone(const std::vector<Note>& notes, int sample_rate);

// A language file from its UTF-8 source: one "key=value" a line, blank lines
// and lines whose first character is '#' left out. The result is UTF-16LE
// with the FF FE mark and CR LF line ends, the encoding in which the program
// reads every character of the value. On a line that the program would read
// differently from what it says (a key with white space or none, a repeated
// key, a value with trailing blanks, broken UTF-8) error holds
// "LINE: reason" and the result is empty.
Bytes make_language_file(std::string_view source, std::string& error);

}  // namespace art
