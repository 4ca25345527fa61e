// The skin's "Auto.Picture": one picture fitted into the control's box,
// shrunk with its aspect kept (never enlarged) and aligned. It draws no
// look, text or focus, and is never hit, so pointer input passes through.
#pragma once

#include "skin/button.h"

namespace skin {

// Where a picture of picture_size lands in a box of box_size: shrunk to fit
// with its shape kept, never enlarged, placed by the alignments (0 left or
// top, 1 centre, 2 right or bottom); offset counts from the box's corner. A
// picture without pixels gets the size 0 x 0.
void fit_picture(Point picture_size, Point box_size, int32_t h_alignment, int32_t v_alignment, Point& offset,
                 Point& size);

// Draws picture into the part of the box at position that fit_picture
// gives it (centred); a shrunk picture is scaled as a whole, whatever the
// skin says of its edges. Returns false when there was nothing to draw.
bool draw_fitted_picture(Canvas& canvas, const PictureRef& picture, Point position, Point box_size,
                         int32_t h_alignment = 1, int32_t v_alignment = 1);

class ControlPicture : public ControlButton {
public:
    ControlPicture(Container& container, const std::u16string& name, ControlMode mode);
    ~ControlPicture() override;

    void set_picture(const PictureRef& picture);
    const PictureRef& picture() const { return picture_; }

    // Where the picture lands inside the control's box.
    void fitted_rect(Point& position, Point& size) const;

    void paint(Canvas& canvas, Point area_position, Point area_size) override;
    bool hit_test(Point) override { return false; }
    void reload() override;

    int32_t picture_h_alignment() const { return picture_h_alignment_; }
    int32_t picture_v_alignment() const { return picture_v_alignment_; }

private:
    void load_picture_properties();

    PictureRef picture_;
    int32_t picture_h_alignment_ = 1;
    int32_t picture_v_alignment_ = 1;
};

}  // namespace skin
