// The text control of the skin ("Auto.Frame"): a background picture and a
// text in one font, aligned inside borders, optionally wrapped into lines
// and shortened with an ellipsis, with a content size layouts can use. It
// never takes the focus and never receives pointer input; the application
// sets its texts at run time.
#pragma once

#include "skin/control.h"

#include <functional>
#include <string>
#include <vector>

namespace skin {

// The width of a piece of text, as the label's font measures it.
using TextWidth = std::function<int(const std::u16string&)>;

// The lines a text wraps into in a box of the available width. A line feed
// ends a line; a blank (code 32 or less) or U+200B is a place to break and
// stays at the end of its line, and is dropped at the start of the next; a
// word longer than the box is cut at the last character that fits; a
// character wider than the box stands alone on its line. A surrogate pair
// is never split. An empty text is one empty line.
std::vector<std::u16string> wrap_lines(const std::u16string& text, int available, const TextWidth& width);

class ControlLabel : public Control {
public:
    ControlLabel(Container& container, const std::u16string& name, ControlMode mode);
    ~ControlLabel() override;

    void set_text(const std::u16string& text);
    const std::u16string& text() const { return text_; }
    // Rebuilds the lines and the content size.
    virtual void wrap_text(const std::u16string& text);

    void paint(Canvas& canvas, Point area_position, Point area_size) override;
    bool hit_test(Point) override { return false; }
    void set_bounds(Point position, Point size) override;
    Point preferred_size() override;
    void reload() override;

    const std::vector<std::u16string>& lines() const { return lines_; }
    Point content_size() const { return content_size_; }
    Point border_min() const { return border_min_; }
    Point border_max() const { return border_max_; }
    int32_t h_alignment() const { return h_alignment_; }
    int32_t v_alignment() const { return v_alignment_; }
    bool wrap() const { return wrap_; }
    bool auto_size() const { return auto_size_; }
    bool ellipsis() const { return ellipsis_; }
    const FontRef& font() const { return font_; }
    Color enabled_color() const { return enabled_color_; }
    Color disabled_color() const { return disabled_color_; }

private:
    void load_properties();

    Point border_min_;
    Point border_max_;
    PictureRef background_;
    FontRef font_;
    Color enabled_color_{0, 0, 0, 255};
    Color disabled_color_{0, 0, 0, 255};
    std::u16string text_;
    int32_t h_alignment_ = 1;
    int32_t v_alignment_ = 1;
    Point content_size_;
    std::vector<std::u16string> lines_;
    bool wrap_ = false;
    bool auto_size_ = false;
    bool ellipsis_ = false;
};

}  // namespace skin
