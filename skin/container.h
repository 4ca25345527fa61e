// The controls of a form or of a panel-like control as a group: z-order,
// placement by anchors, focus, hover, pointer capture, and the dispatch of
// pointer, key, text, timer and paint calls to the right child. Children's
// events go on to the owner control, when there is one.
#pragma once

#include "skin/control.h"

#include <memory>
#include <vector>

namespace skin {

class Container {
public:
    // name is the form name, or the kind name for a template instance.
    Container(Form* form, Properties& properties, const std::u16string& name, ControlMode mode, Control* owner);
    virtual ~Container();
    Container(const Container&) = delete;
    Container& operator=(const Container&) = delete;

    // --- The event interface: passed to the owner, else ignored.
    virtual void on_click_broadcast(Control& sender, const ClickRecord& click);
    virtual void on_item_click_broadcast(Control& sender, const GridItemRecord& item);
    virtual void on_item_alternative_click_broadcast(Control& sender, const GridItemRecord& item);
    virtual void on_inplace_edit_end_broadcast(Control& sender, const InplaceEditRecord& edit);
    virtual void on_scroll_broadcast(Control& sender);
    virtual void on_menu_item_click_broadcast(const std::u16string& id);
    virtual void on_position_request_broadcast(Control& sender, double position);
    virtual void on_state_changed_broadcast(Control& sender);
    virtual void on_text_changed_broadcast(Control& sender);
    virtual void on_header_click_broadcast(Control& sender, const GridHeaderRecord& header);
    virtual void on_header_alternative_click_broadcast(Control& sender, const GridHeaderRecord& header);
    virtual void on_change_broadcast(Control& sender);
    virtual void on_highlight_changed_broadcast(Control& sender);
    virtual void on_focus_request_broadcast();
    virtual void on_menu_build_broadcast(MenuItem& item);

    virtual void set_focus(Control* child);
    virtual bool is_focused(const Control* child) const { return active_ && focused_ && focused_ == child; }
    virtual void set_active(bool flag);
    virtual void paint(Canvas& canvas, Point area_position, Point area_size);
    virtual void set_bounds(Point position, Point size);
    virtual void reload();
    virtual void on_pointer_move(Point point);
    virtual void on_pointer_leave();
    virtual void on_pointer_down(Point point, bool double_click);
    virtual void on_pointer_up(Point point, bool double_click);
    virtual void on_alternative_pointer_down(Point point, bool flag);
    virtual void on_alternative_pointer_up(Point point, bool flag);
    virtual bool on_text(const std::u16string& text);
    virtual bool on_keydown(KeyCode key);
    virtual bool on_keyup(KeyCode key);
    virtual void on_timer(int32_t id);

    // --- The skin.
    void load_size();
    void create_controls();
    void set_name(const std::u16string& name);
    int32_t get_form_int(const std::u16string& name, int32_t fallback);
    Point get_form_point(const std::u16string& name, Point fallback);
    PictureRef get_form_picture(const std::u16string& name, const PictureRef& fallback);

    // --- Children (the Control constructor and destructor call these).
    void add_control(Control& control);
    void remove_control(Control& control);
    void sort_by_z_order();
    void relayout_child(Control& child, Point position, Point size);

    void set_visible(bool flag);
    void set_enabled(bool flag);
    bool own_visible() const { return visible_; }
    bool own_enabled() const { return enabled_; }
    bool set_hovered(Control* child);
    bool focus_next(bool forward);
    bool focus_native_window();
    void relayout() { set_bounds(position_, size_); }
    void store_bounds(Point position, Point size) { position_ = position, size_ = size; }
    Point minimum_size();
    bool hit_test(Point point);
    bool wants_context_gesture(Point point);

    Form* form() const { return form_; }
    Properties& properties() const { return *properties_; }
    Control* owner() const { return owner_; }
    ControlMode mode() const { return mode_; }
    const std::u16string& form_name() const { return form_name_; }
    const std::u16string& template_name() const { return template_name_; }
    Point size() const { return size_; }
    Point position() const { return position_; }
    Point design_size() const { return design_size_; }
    bool is_active() const { return active_; }
    const std::vector<Control*>& children() const { return children_; }
    const std::vector<std::unique_ptr<Control>>& created_controls() const { return created_; }
    Control* focused() const { return focused_; }
    Control* hovered() const { return hovered_; }
    Control* captured() const { return captured_; }
    bool button_down() const { return button_down_; }
    bool alternative_down() const { return alternative_down_; }

protected:
    // Deletes the skin-made controls, the last made first.
    void delete_created_controls();

private:
    // The topmost effectively visible child under the point.
    Control* child_at(Point point);
    // The shared scheme of both pointer buttons.
    void pointer_down(Point point, bool flag, bool alternative);
    void pointer_up(Point point, bool flag, bool alternative);
    bool offer_bound_key(KeyCode key, bool down);
    // Focus given to a child with an embedded container restarts that one.
    void focus_candidate(Control* child);

    Point size_;
    ControlMode mode_;
    Properties* properties_;
    std::u16string form_name_;
    std::u16string template_name_;
    Point design_size_;
    Point position_;
    Point last_point_;
    bool visible_ = true;
    bool enabled_ = true;
    Control* owner_;
    Form* form_;
    std::vector<Control*> children_;
    std::vector<std::unique_ptr<Control>> created_;
    Control* focused_ = nullptr;
    bool active_ = false;
    Control* hovered_ = nullptr;
    Control* captured_ = nullptr;
    bool button_down_ = false;
    bool alternative_down_ = false;
};

}  // namespace skin
