// One decoded picture at one scale: an image bitmap and, optionally, a
// mask that is either a transparency mask ("_1" file) or an alpha channel
// ("_8" file). Shared through the picture cache (picture_cache.h).
#pragma once

#include "foundation/file_stream.h"
#include "platform/gdi/gdi.h"
#include "skin/geometry.h"

#include <string>

namespace skin {

class Canvas;
class PictureRef;

class Picture {
public:
    // Loads the files of base name base (a device path without extension):
    // at a scale other than 1 the pre-scaled set base + "_x" + scale when its
    // image exists, else base's own files stretched by the scale. A picture
    // whose image cannot be decoded has no image.
    Picture(const std::u16string& base, int scale);
    ~Picture();
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;

    bool is_loaded() const { return image_ != nullptr; }
    // Size of the decoded file (before any stretching by the scale).
    int width() const { return width_; }
    int height() const { return height_; }
    int scale() const { return scale_; }
    ce::HBITMAP image() const { return image_; }
    ce::HBITMAP mask() const { return mask_; }
    bool has_alpha() const { return alpha_; }

    // Draws the reference's part of the picture into target_min..target_max
    // (max exclusive); nothing for an empty rectangle. False when nothing
    // could be drawn (no image).
    bool draw(Canvas& canvas, Point target_min, Point target_max, const PictureRef& ref) const;
    // Whether a tap at point misses the picture drawn into the rectangle.
    bool is_transparent_at(Point point, Point target_min, Point target_max, const PictureRef& ref) const;

private:
    bool load_files(const std::u16string& base);
    void scale_bitmaps(ce::HDC screen, int scale);

    int width_ = 0;
    int height_ = 0;
    ce::HBITMAP image_ = nullptr;
    ce::HBITMAP mask_ = nullptr;
    bool alpha_ = false;
    int scale_ = 1;
};

// Decodes the file at path into slot, at the screen's depth, unless the
// slot already holds a bitmap; a missing or undecodable file leaves it null.
void load_bitmap_file(const std::u16string& path, ce::HBITMAP& slot);
// Decodes a picture from the stream (0 depth: the screen's); null when the
// decoder gives no bitmap.
ce::HBITMAP decode_picture(ReadStream& stream, int bit_depth);
// The decoder's data callback: up to size bytes of the stream in param.
ce::DWORD read_image_data(char* buffer, ce::DWORD size, ce::LPARAM param);

}  // namespace skin
