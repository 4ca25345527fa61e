#include "skin/picture_control.h"

namespace skin {

namespace {

int32_t alignment_of(const std::u16string& name, const char16_t* low, const char16_t* middle, const char16_t* high,
                     int32_t current) {
    if (name == low) return 0;
    if (name == middle) return 1;
    if (name == high) return 2;
    return current;
}

// The offset of an extent aligned in a larger one.
int32_t aligned(int32_t alignment, int32_t room) {
    if (alignment == 1) return room / 2;
    if (alignment == 2) return room;
    return 0;
}

}  // namespace

ControlPicture::ControlPicture(Container& container, const std::u16string& name, ControlMode mode)
    : ControlButton(container, name, mode) {
    picture_ = PictureRef();
    picture_h_alignment_ = 1;
    picture_v_alignment_ = 1;
    set_want_focus(false);
    load_picture_properties();
}

ControlPicture::~ControlPicture() {
    picture_.release();
}

void ControlPicture::load_picture_properties() {
    picture_h_alignment_ = 1;
    picture_v_alignment_ = 1;
    picture_h_alignment_ = alignment_of(get_string(u"PictureHAlignment", u""), u"LEFT", u"CENTER", u"RIGHT", 1);
    picture_v_alignment_ = alignment_of(get_string(u"PictureVAlignment", u""), u"TOP", u"VCENTER", u"BOTTOM", 1);
    picture_ = get_picture(u"Picture", picture_);
}

void ControlPicture::set_picture(const PictureRef& picture) {
    picture_ = picture;
    invalidate();
}

void fit_picture(Point picture_size, Point box_size, int32_t h_alignment, int32_t v_alignment, Point& offset,
                 Point& size) {
    if (picture_size.x <= 0 || picture_size.y <= 0) {
        offset = {0, 0};
        size = {0, 0};
        return;
    }
    const double sx = box_size.x < picture_size.x ? double(box_size.x) / picture_size.x : 1.0;
    const double sy = box_size.y < picture_size.y ? double(box_size.y) / picture_size.y : 1.0;
    const double s = sx < sy ? sx : sy;
    size = {int32_t(picture_size.x * s), int32_t(picture_size.y * s)};
    offset = {aligned(h_alignment, box_size.x - size.x), aligned(v_alignment, box_size.y - size.y)};
}

bool draw_fitted_picture(Canvas& canvas, const PictureRef& picture, Point position, Point box_size, int32_t h_alignment,
                         int32_t v_alignment) {
    const Point natural = picture.size();
    Point offset, size;
    fit_picture(natural, box_size, h_alignment, v_alignment, offset, size);
    if (size.x <= 0 || size.y <= 0) return false;
    if (size.x == natural.x && size.y == natural.y) return picture.draw(canvas, position + offset, size);
    // Drawn as it stands, a picture larger than its box would only be cut.
    PictureRef shrunk = picture;
    shrunk.set_stretch(true);
    return shrunk.draw(canvas, position + offset, size);
}

void ControlPicture::fitted_rect(Point& position, Point& size) const {
    Point offset;
    fit_picture(picture_.size(), this->size(), picture_h_alignment_, picture_v_alignment_, offset, size);
    position = this->position() + offset;
}

void ControlPicture::paint(Canvas& canvas, Point, Point) {
    draw_fitted_picture(canvas, picture_, position(), size(), picture_h_alignment_, picture_v_alignment_);
}

void ControlPicture::reload() {
    ControlButton::reload();
    load_picture_properties();
}

}  // namespace skin
