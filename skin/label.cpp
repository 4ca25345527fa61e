#include "skin/label.h"

#include "skin/container.h"
#include "skin/control_factory.h"

#include <algorithm>

namespace skin {

namespace {

bool is_break(char16_t c) {
    return c <= 32 || c == 0x200B;
}

bool splits_pair(const std::u16string& text, std::size_t i) {
    return i > 0 && text[i - 1] >= 0xD800 && text[i - 1] <= 0xDBFF && text[i] >= 0xDC00 && text[i] <= 0xDFFF;
}

// Just after the character at i: a surrogate pair is measured whole.
std::size_t character_end(const std::u16string& text, std::size_t i) {
    return i + 1 < text.size() && splits_pair(text, i + 1) ? i + 2 : i + 1;
}

// An exact name of the table, else the centre.
int32_t alignment_of(const std::u16string& name, const char16_t* const (&names)[3]) {
    for (int32_t i = 0; i < 3; ++i)
        if (name == names[i]) return i;
    return 1;
}

constexpr const char16_t* h_names[3] = {u"LEFT", u"CENTER", u"RIGHT"};
constexpr const char16_t* v_names[3] = {u"TOP", u"VCENTER", u"BOTTOM"};

}  // namespace

std::vector<std::u16string> wrap_lines(const std::u16string& text, int available, const TextWidth& width) {
    std::vector<std::u16string> lines;
    std::size_t d = 0;  // where the current line begins
    std::size_t e = 0;  // just after the last place to break
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'\n') {
            lines.push_back(text.substr(d, i - d));
            d = e = i + 1;
        } else if (i > d && !splits_pair(text, i) && width(text.substr(d, character_end(text, i) - d)) > available) {
            // A character that opens a line stays on it however wide it is:
            // breaking before it would only give an empty line.
            if (d == e) {
                lines.push_back(text.substr(d, i - d));
                d = e = i;
            } else {
                lines.push_back(text.substr(d, e - d));
                d = e;
            }
        }
        if (is_break(text[i])) {
            e = i + 1;
            if (d == i) d = i + 1;
        }
    }
    lines.push_back(text.substr(std::min(d, text.size())));
    return lines;
}

ControlLabel::ControlLabel(Container& container, const std::u16string& name, ControlMode mode)
    : Control(container, name, mode) {
    set_want_focus(false);
    load_properties();
}

ControlLabel::~ControlLabel() = default;

void ControlLabel::load_properties() {
    border_min_ = get_point(u"BorderMin", {0, 0});
    border_max_ = get_point(u"BorderMax", border_min_);
    h_alignment_ = 1;
    h_alignment_ = alignment_of(get_string(u"HAlignment", u""), h_names);
    v_alignment_ = 1;
    v_alignment_ = alignment_of(get_string(u"VAlignment", u""), v_names);
    background_ = get_picture(u"Normal", PictureRef());
    font_ = get_font(u"Normal", FontRef());
    enabled_color_ = get_color(u"Normal", {0, 0, 0, 255});
    disabled_color_ = get_color(u"Disabled", {0, 0, 0, 255});
    text_ = get_string(u"Text", text_);
    wrap_ = get_int(u"Wrap", 0) != 0;
    auto_size_ = get_int(u"AutoSize", 0) != 0;
    ellipsis_ = get_int(u"Ellipsis", 0) != 0;
    wrap_text(text_);
}

void ControlLabel::set_text(const std::u16string& text) {
    if (text == text_) return;
    text_ = text;
    wrap_text(text_);
    invalidate();
}

void ControlLabel::wrap_text(const std::u16string& text) {
    lines_.clear();
    if (wrap_) {
        const int available = size().x - border_min_.x - border_max_.x;
        lines_ =
            wrap_lines(text, available, [this](const std::u16string& piece) { return font_.text_extent(piece).x; });
    } else {
        lines_.push_back(text);
    }
    content_size_ = {0, 0};
    if (auto_size_) {
        for (const auto& line : lines_) {
            const Point extent = font_.text_extent(line);
            content_size_.x = std::max(content_size_.x, extent.x);
            content_size_.y += extent.y;
        }
    }
    content_size_.x += border_min_.x + border_max_.x;
    content_size_.y += border_min_.y + border_max_.y;
}

void ControlLabel::set_bounds(Point position, Point size) {
    Control::set_bounds(position, size);
    wrap_text(text_);
}

Point ControlLabel::preferred_size() {
    const Point design = Control::preferred_size();
    return {std::max(design.x, content_size_.x), std::max(design.y, content_size_.y)};
}

void ControlLabel::reload() {
    Control::reload();
    load_properties();
}

void ControlLabel::paint(Canvas& canvas, Point area_position, Point area_size) {
    const Point at = position();
    const Point extent = size();
    background_.draw(canvas, at, extent);
    const Color color = is_enabled() ? enabled_color_ : disabled_color_;
    const int32_t box_width = extent.x - border_min_.x - border_max_.x;

    if (lines_.size() == 1) {
        Point box_at = at + border_min_;
        Point box_size{box_width, extent.y - border_min_.y - border_max_.y};
        if (v_alignment_ == 1) {
            // Equal borders centre the line in the whole height.
            const int32_t m = std::min(border_min_.y, border_max_.y);
            box_at.y -= m;
            box_size.y += 2 * m;
        }
        if (ellipsis_)
            font_.draw_text_ellipsis(canvas, color, lines_[0], box_at, box_size, h_alignment_, v_alignment_);
        else
            font_.draw_text(canvas, color, lines_[0], box_at, box_size, h_alignment_, v_alignment_);
    } else {
        canvas.push_clip(at, extent);
        std::vector<int32_t> heights;
        int32_t sum = 0;
        for (const auto& line : lines_) {
            heights.push_back(font_.text_extent(line).y);
            sum += heights.back();
        }
        int32_t t = border_min_.y;
        if (v_alignment_ == 1)
            t = border_min_.y + std::max(0, (extent.y - border_min_.y - border_max_.y - sum) / 2);
        else if (v_alignment_ == 2)
            t = extent.y - border_max_.y - sum;
        for (std::size_t i = 0; i < lines_.size(); ++i) {
            const int32_t h = heights[i];
            const Point box_at{at.x + border_min_.x, at.y + t};
            const Point box_size{box_width, h};
            if (t + 2 * h > extent.y) {
                // The last line that fits marks the cut when lines follow.
                if (ellipsis_ && i + 1 < lines_.size())
                    font_.draw_text_ellipsis(canvas, color, lines_[i] + u"\u2026", box_at, box_size, h_alignment_, 0);
                else
                    font_.draw_text(canvas, color, lines_[i], box_at, box_size, h_alignment_, 0);
                break;
            }
            font_.draw_text(canvas, color, lines_[i], box_at, box_size, h_alignment_, 0);
            t += h;
        }
        canvas.pop_clip();
    }
    Control::paint(canvas, area_position, area_size);
}

}  // namespace skin
