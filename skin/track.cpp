#include "skin/track.h"

#include <algorithm>
#include <cmath>

namespace skin {

ControlTrack::ControlTrack(Container& container, const std::u16string& name, ControlMode mode)
    : Control(container, name, mode) {
    load_pictures();
}

ControlTrack::~ControlTrack() = default;

void ControlTrack::load_pictures() {
    background_ = get_picture(u"Background", PictureRef());
    track_ = get_picture(u"Track", PictureRef());
    track_disabled_ = get_picture(u"TrackDisabled", PictureRef());
}

void ControlTrack::reload() {
    Control::reload();
    load_pictures();
}

void ControlTrack::on_position_request(double position) {
    on_position_request_broadcast(*this, position);
}

void ControlTrack::on_position_changed() {
    on_state_changed_broadcast(*this);
}

void ControlTrack::on_pointer_down(Point point, bool double_click) {
    if (double_click) return;
    dragging_ = true;
    on_position_request(position_at(point));
}

void ControlTrack::on_pointer_move(Point point) {
    if (dragging_) on_position_request(position_at(point));
}

void ControlTrack::on_pointer_up(Point, bool) {
    dragging_ = false;
}

void ControlTrack::set_position(double value) {
    // A NaN from a broken range is no position: it counts as the start.
    if (!(value >= 0.0)) value = 0.0;
    value = std::min(value, 1.0);
    if (value == position_) return;
    position_ = value;
    on_position_changed();
    invalidate();
}

void ControlTrack::set_position_in_range(double min, double max, double value) {
    set_position(max == min ? 0.0 : (value - min) / (max - min));
}

// --- ControlProgress.

ControlProgress::ControlProgress(Container& container, const std::u16string& name, ControlMode mode)
    : ControlTrack(container, name, mode) {
    load_properties();
}

ControlProgress::~ControlProgress() = default;

void ControlProgress::load_properties() {
    orientation_ = get_int(u"Orientation", ORIENTATION_LEFT_TO_RIGHT);
    progress_ = get_picture(u"Progress", PictureRef());
    track_size_ = get_scaled_int(u"TrackSize", 0);
}

void ControlProgress::reload() {
    ControlTrack::reload();
    load_properties();
}

void ControlProgress::set_orientation(int32_t orientation) {
    if (orientation == orientation_) return;
    orientation_ = orientation;
    invalidate();
}

double ControlProgress::position_at(Point point) {
    const Point at = Control::position();
    const Point extent = size();
    const int32_t t = track_size_;
    double along = 0.0;
    int32_t span = 0;
    switch (orientation_) {
    case ORIENTATION_TOP_TO_BOTTOM:
        along = point.y - t / 2 - at.y;
        span = extent.y - t;
        break;
    case ORIENTATION_RIGHT_TO_LEFT:
        along = extent.x + at.x - t / 2 - point.x;
        span = extent.x - t;
        break;
    case ORIENTATION_BOTTOM_TO_TOP:
        along = extent.y + at.y - t / 2 - point.y;
        span = extent.y - t;
        break;
    case ORIENTATION_LEFT_TO_RIGHT:
        along = point.x - t / 2 - at.x;
        span = extent.x - t;
        break;
    default:
        return 0.0;
    }
    if (span == 0) return 0.0;
    return std::clamp(along / span, 0.0, 1.0);
}

namespace {

int32_t part(int32_t span, double f) {
    return static_cast<int32_t>(std::trunc(span * f));
}

}  // namespace

ControlProgress::Layout ControlProgress::layout() const {
    const Point at = Control::position();
    const Point extent = size();
    const int32_t t = track_size_;
    // A thumb longer than the bar leaves no room to move: the regions are
    // empty rather than negative.
    const int32_t w = std::max(0, extent.x - t);
    const int32_t h = std::max(0, extent.y - t);
    const double p = position();
    const auto top = [&](double f) { return BarRect{at, {extent.x, part(h, f)}}; };
    const auto left = [&](double f) { return BarRect{at, {part(w, f), extent.y}}; };
    Layout out;
    switch (orientation_) {
    case ORIENTATION_TOP_TO_BOTTOM:
        out.fill = top(p);
        out.thumb = {{at.x, at.y + part(h, p)}, {extent.x, t}};
        break;
    case ORIENTATION_RIGHT_TO_LEFT:
        out.progress_underneath = true;
        out.fill = left(1 - p);
        out.thumb = {{at.x + part(w, 1 - p), at.y}, {t, extent.y}};
        break;
    case ORIENTATION_BOTTOM_TO_TOP:
        out.progress_underneath = true;
        out.fill = top(1 - p);
        out.thumb = {{at.x, at.y + part(h, 1 - p)}, {extent.x, t}};
        break;
    case ORIENTATION_LEFT_TO_RIGHT:
        out.fill = left(p);
        out.thumb = {{at.x + part(w, p), at.y}, {t, extent.y}};
        break;
    default:
        break;
    }
    return out;
}

void ControlProgress::paint(Canvas& canvas, Point area_position, Point area_size) {
    const Layout l = layout();
    const PictureRef& under = l.progress_underneath ? progress_ : background();
    const PictureRef& over = l.progress_underneath ? background() : progress_;
    under.draw(canvas, Control::position(), size());
    if (l.fill.size.x > 0 && l.fill.size.y > 0) over.draw(canvas, l.fill.position, l.fill.size);
    const PictureRef& thumb = is_enabled() ? track() : track_disabled();
    if (l.thumb.size.x > 0 && l.thumb.size.y > 0) thumb.draw(canvas, l.thumb.position, l.thumb.size);
    Control::paint(canvas, area_position, area_size);
}

}  // namespace skin
