// The skin's "Auto.Panel": a control that embeds a container built from a
// nested skin form, its form template ("FormTemplate"). The panel paints a
// background, passes pointer, key, text and timer input into the embedded
// container and lets the embedded controls' events climb through it to
// the panel's own container. Scroll bars, spin selectors, grids and the
// application's panels are built on it.
#pragma once

#include "skin/container.h"
#include "skin/control.h"

#include <memory>

namespace skin {

class ControlPanel : public Control {
public:
    // properties: where the template's controls are looked up; null for
    // the container's own.
    ControlPanel(Container& container, const std::u16string& name, ControlMode mode, Properties* properties = nullptr);
    ~ControlPanel() override;

    void on_focus_request_broadcast() override;
    Container* get_panel_container() override { return embedded_.get(); }
    bool focus_native_window() override;
    void on_focus_gained() override;
    void on_focus_lost() override;
    void on_visible_changed(bool flag) override;
    bool wants_context_gesture(Point point) override;
    void on_enabled_changed(bool flag) override;
    void paint(Canvas& canvas, Point area_position, Point area_size) override;
    bool hit_test(Point point) override;
    void on_pointer_move(Point point) override;
    void on_pointer_leave() override;
    void on_pointer_down(Point point, bool double_click) override;
    void on_pointer_up(Point point, bool double_click) override;
    void on_alternative_pointer_down(Point point, bool flag) override;
    void on_alternative_pointer_up(Point point, bool flag) override;
    bool on_text(const std::u16string& text) override;
    bool on_keydown(KeyCode key) override;
    bool on_keyup(KeyCode key) override;
    void dispatch_timer(int32_t id) override;
    void set_bounds(Point position, Point size) override;
    Point preferred_size() override;
    void reload() override;

    // Null only while the panel is being built.
    Container* embedded() const { return embedded_.get(); }
    const std::u16string& form_template() const { return embedded_->form_name(); }
    const PictureRef& background() const { return background_; }
    const PictureRef& background_focus() const { return background_focus_; }

private:
    void load_backgrounds();

    std::unique_ptr<Container> embedded_;
    PictureRef background_;
    PictureRef background_focus_;
};

}  // namespace skin
