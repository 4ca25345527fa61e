// The drawing target of one paint pass: a device context (not owned) and
// a stack of clip rectangles, the top one applied to the device context.
#pragma once

#include "platform/gdi/gdi.h"
#include "skin/geometry.h"

#include <memory>
#include <vector>

namespace skin {

struct ClipRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;  // right and bottom exclusive
    bool operator==(const ClipRect&) const = default;
};

class Canvas {
public:
    // Pushes and applies (origin, origin + size); that rectangle stays for
    // the canvas's life.
    Canvas(ce::HDC dc, Point origin, Point size);
    virtual ~Canvas() = default;
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    ce::HDC dc() const { return dc_; }
    const ClipRect& clip() const { return clips_.back(); }
    std::size_t clip_depth() const { return clips_.size(); }

    // Pushes the current clip cut to (position, position + size); a cut that
    // leaves nothing is the empty rectangle at the new left-top corner.
    void push_clip(Point position, Point size);
    // Undoes the last push; the first rectangle is never popped.
    void pop_clip();
    void apply_clip();

    // A solid fill in the colour's red, green and blue.
    void fill_rect(Point position, Point size, Color color);

private:
    ce::HDC dc_;
    std::vector<ClipRect> clips_;
};

// Owns the canvas of the current paint pass; every paint operation gets it.
class CanvasHolder {
public:
    CanvasHolder() = default;
    explicit CanvasHolder(std::unique_ptr<Canvas> canvas) : canvas_(std::move(canvas)) {}

    void set(std::unique_ptr<Canvas> canvas) { canvas_ = std::move(canvas); }
    Canvas* get() const { return canvas_.get(); }
    Canvas& operator*() const { return *canvas_; }
    Canvas* operator->() const { return canvas_.get(); }

    void fill_rect(Point position, Point size, Color color) { canvas_->fill_rect(position, size, color); }
    void push_clip(Point position, Point size) { canvas_->push_clip(position, size); }
    void pop_clip() { canvas_->pop_clip(); }

private:
    std::unique_ptr<Canvas> canvas_;
};

}  // namespace skin
