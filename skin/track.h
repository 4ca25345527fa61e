// Value bars. ControlTrack is a position from 0.0 to 1.0 with a thumb: a
// press or a drag does not move it, it asks the owner for a position, and
// the owner sets the one it accepts (a player seeks first, then shows
// where it got to). ControlProgress draws it in one of four orientations
// with a background, a progress picture and a thumb.
#pragma once

#include "skin/control.h"

namespace skin {

class ControlTrack : public Control {
public:
    ControlTrack(Container& container, const std::u16string& name, ControlMode mode);
    ~ControlTrack() override;

    virtual void on_position_request(double position);
    virtual void on_position_changed();
    // The position a window point stands for.
    virtual double position_at(Point point) = 0;

    void on_pointer_move(Point point) override;
    void on_pointer_down(Point point, bool double_click) override;
    void on_pointer_up(Point point, bool double_click) override;
    void reload() override;

    // Limited to 0.0 .. 1.0; a change repaints and is raised.
    void set_position(double value);
    // (value - min) / (max - min), or 0.0 for an empty range.
    void set_position_in_range(double min, double max, double value);
    double position() const { return position_; }
    bool dragging() const { return dragging_; }

protected:
    const PictureRef& background() const { return background_; }
    const PictureRef& track() const { return track_; }
    const PictureRef& track_disabled() const { return track_disabled_; }

private:
    void load_pictures();

    PictureRef background_;
    PictureRef track_;
    PictureRef track_disabled_;
    double position_ = 0.0;
    bool dragging_ = false;
};

// Which way a progress bar fills.
enum Orientation : int32_t {
    ORIENTATION_TOP_TO_BOTTOM = 0,
    ORIENTATION_RIGHT_TO_LEFT = 1,
    ORIENTATION_BOTTOM_TO_TOP = 2,
    ORIENTATION_LEFT_TO_RIGHT = 3,
};

// A rectangle the progress bar paints into: position and size.
struct BarRect {
    Point position;
    Point size;
    bool operator==(const BarRect&) const = default;
};

class ControlProgress : public ControlTrack {
public:
    ControlProgress(Container& container, const std::u16string& name, ControlMode mode);
    ~ControlProgress() override;

    void paint(Canvas& canvas, Point area_position, Point area_size) override;
    void reload() override;
    double position_at(Point point) override;

    int32_t orientation() const { return orientation_; }
    int32_t track_size() const { return track_size_; }
    void set_orientation(int32_t orientation);

    // What paint draws, in its order: the picture over the whole bar
    // (Background, or Progress for the bars that fill from the far end),
    // the other one over the fill region, and the thumb.
    struct Layout {
        bool progress_underneath = false;
        BarRect fill;
        BarRect thumb;
    };
    Layout layout() const;

private:
    void load_properties();

    PictureRef progress_;
    int32_t orientation_ = ORIENTATION_LEFT_TO_RIGHT;
    int32_t track_size_ = 0;
};

}  // namespace skin
