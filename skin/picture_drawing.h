// Drawing a picture reference into a rectangle of any size: the source
// rectangle is cut into nine parts by its centre; corners are copied 1:1,
// edges and centre tiled or stretched. The same geometry maps a tapped
// point back to a picture pixel for the hit test.
#pragma once

#include "platform/gdi/gdi.h"
#include "skin/geometry.h"

namespace skin {

class PictureRef;

// The device contexts of one picture draw.
struct BlitContext {
    ce::HDC target = nullptr;
    ce::HDC image = nullptr;
    ce::HDC mask = nullptr;       // transparency mask, or none
    ce::DWORD rop = ce::SRCCOPY;  // for blits without mask

    // With a mask: the mask OR-ed in, then the image AND-ed (mask white shows
    // the image, black keeps the target); without: the image with rop.
    void blit(int x, int y, int w, int h, int src_x, int src_y) const;
    void stretch_blit(int x, int y, int w, int h, int src_x, int src_y, int src_w, int src_h) const;
    // stretch_blit, skipped when any size is 0 or less.
    void stretch_part(int x, int y, int w, int h, int src_x, int src_y, int src_w, int src_h) const;
    // Covers the target with tiles of the source rectangle from its top-left
    // corner, column by column; the last column and row are cut.
    void tile(int x, int y, int w, int h, int src_x, int src_y, int tile_w, int tile_h) const;
    // A 1-pixel line (x, y)..(x, y + height) in the image's colour at the
    // source point; nothing when the mask there is not exactly white.
    void draw_pixel_column(int x, int y, int height, int src_x, int src_y) const;
    // A fill of (x, y, w, h) in the image's colour at the source point;
    // nothing when the mask there is black.
    void fill_from_pixel(int x, int y, int w, int h, int src_x, int src_y) const;
};

// Border widths that fit a target extent: when first + second exceeds it,
// both shrink (the first by half the excess, rounded down), and a border
// that went negative passes its deficit to the other; they then sum to
// the extent.
void fit_borders(int extent, int& first, int& second);

// Draws the reference's geometry into target_min..target_max. A part whose
// source is one picture pixel (k pixels at the picture's scale k) is drawn
// as lines or fills of its first pixel's colour.
void draw_nine_patch(const BlitContext& context, Point target_min, Point target_max, const PictureRef& ref);

// The picture pixel under point for the target rectangle, each coordinate
// -1 when it lies outside (borders are never shrunk here).
Point map_nine_patch_point(Point point, Point target_min, Point target_max, const PictureRef& ref);

}  // namespace skin
