// The base of every skinned control, and the framework's event interface:
// the "broadcast" operations through which a control reports what the user
// did. An event climbs from its control to the container, from a container
// to the control that embeds it, and so on up to the form, whose subclass
// handles what it cares about.
#pragma once

#include "skin/canvas.h"
#include "skin/cursor.h"
#include "skin/font.h"
#include "skin/geometry.h"
#include "skin/key_code.h"
#include "skin/picture_cache.h"

#include <cstdint>
#include <string>

namespace skin {

class Container;
class Form;
class Properties;
class MenuItem;
struct GridItemRecord;
struct GridHeaderRecord;
struct InplaceEditRecord;

// How a control follows its container's size along one axis.
enum Anchor : int32_t {
    ANCHOR_MIN_SIDE = 0,
    ANCHOR_BOTH_SIDE = 1,
    ANCHOR_MAX_SIDE = 2,
    ANCHOR_RATIO = 3,
    ANCHOR_CENTER = 4,
};

// The anchor of an exact, case-sensitive name; MIN_SIDE for an unknown or
// empty one.
Anchor anchor_from_name(const std::u16string& name);

// Normal controls come from a skin form, template instances from a skin
// kind; internal controls have no skin identity.
enum ControlMode : int32_t {
    MODE_NORMAL = 0,
    MODE_TEMPLATE = 1,
    MODE_INTERNAL = 2,
};

// What a click carries: the press's double-click flag (a 32-bit slot) and
// the point; a click made by a key carries false and the control's centre.
struct ClickRecord {
    int32_t double_click = 0;
    Point point;
};

class Control {
public:
    Control(Container& container, const std::u16string& name, ControlMode mode);
    virtual ~Control();
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    // --- The event interface, in its order. The base passes each one,
    // unchanged, to its container, except the focus request.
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

    // --- Further operations a control kind may change.
    virtual Container* get_panel_container() { return nullptr; }
    virtual bool is_bound_key(KeyCode) { return false; }
    virtual void set_z_order(int32_t value);
    virtual void set_want_focus(bool flag);
    virtual bool wants_focus() { return want_focus_; }
    virtual bool focus_native_window() { return false; }
    virtual void on_focus_gained() { invalidate(); }
    virtual void on_focus_lost() { invalidate(); }
    virtual void on_visible_changed(bool) {}
    virtual void set_context_gesture(bool flag) { context_gesture_ = flag; }
    virtual bool wants_context_gesture(Point) { return context_gesture_; }
    virtual void on_enabled_changed(bool) {}
    // The Focus picture over the bounds while focused.
    virtual void paint(Canvas& canvas, Point area_position, Point area_size);
    virtual const CursorRep& cursor() { return cursor_; }
    // Left and top edges inside, right and bottom edges outside.
    virtual bool hit_test(Point point);
    virtual void on_pointer_enter() {}
    virtual void on_pointer_move(Point) {}
    virtual void on_pointer_leave() {}
    virtual void on_pointer_down(Point, bool /*double_click*/) {}
    virtual void on_pointer_up(Point, bool /*double_click*/) {}
    virtual void on_alternative_pointer_down(Point, bool) {}
    virtual void on_alternative_pointer_up(Point, bool) {}
    virtual bool on_text(const std::u16string&) { return false; }
    virtual bool on_keydown(KeyCode) { return false; }
    virtual bool on_keyup(KeyCode) { return false; }
    virtual void on_timer(int32_t) {}
    virtual void dispatch_timer(int32_t id);
    // Invalidates the old and the new bounds when they differ.
    virtual void set_bounds(Point position, Point size);
    virtual Point preferred_size() { return design_size_; }
    virtual void reload() { load_common_properties(); }

    // --- Skin lookups for this control's identity.
    Color get_color(const std::u16string& name, Color fallback);
    std::u16string get_string(const std::u16string& name, const std::u16string& fallback);
    int32_t get_scaled_int(const std::u16string& name, int32_t fallback);
    int32_t get_int(const std::u16string& name, int32_t fallback);
    Point get_point(const std::u16string& name, Point fallback);
    CursorRep get_cursor(const std::u16string& name, CursorRep fallback);
    PictureRef get_picture(const std::u16string& name, const PictureRef& fallback);
    FontRef get_font(const std::u16string& name, const FontRef& fallback);
    std::u16string translate(const std::u16string& key);
    std::u16string translate_with_default(const std::u16string& key, const std::u16string& fallback);

    // Properties a skin must not set: logged and shown in a box, then
    // ignored.
    void report_unsupported_int(const std::u16string& name);
    void report_unsupported_string(const std::u16string& name);

    void load_common_properties();

    Form& get_form();
    Properties& properties();
    Container& container() { return *container_; }

    // --- State.
    void set_visible(bool flag);
    bool is_visible() const;
    void set_enabled(bool flag);
    bool is_enabled() const;
    bool own_visible() const { return visible_; }
    bool own_enabled() const { return enabled_; }
    void take_focus();
    bool has_focus();
    bool is_hovered();
    void invalidate();
    void set_design_bounds(Point position, Point size);
    void apply_bounds() { set_bounds(position_, size_); }
    void set_timer(double seconds);
    void kill_timer();
    bool is_modifier_down(KeyCode key);

    ControlMode mode() const { return mode_; }
    const std::u16string& name() const { return name_; }
    const std::u16string& template_name() const { return template_name_; }
    int32_t z_order() const { return z_order_; }
    int32_t tab_order() const { return tab_order_; }
    void set_tab_order(int32_t order) { tab_order_ = order; }
    Anchor anchor_x() const { return anchor_x_; }
    Anchor anchor_y() const { return anchor_y_; }
    void set_anchors(Anchor x, Anchor y) { anchor_x_ = x, anchor_y_ = y; }
    Point position() const { return position_; }
    Point size() const { return size_; }
    Point design_position() const { return design_position_; }
    Point design_size() const { return design_size_; }
    int32_t timer_id() const { return timer_id_; }
    const PictureRef& focus_picture() const { return focus_; }

private:
    // Identity for lookups: an empty form name and the kind for a template
    // instance, else the container's form and the control's name.
    std::u16string lookup_form() const;
    const std::u16string& lookup_control() const;
    void report_unsupported(const std::u16string& name, const std::u16string& kind_line);

    ControlMode mode_;
    Container* container_;
    std::u16string name_;
    std::u16string template_name_;
    CursorRep cursor_;
    int32_t z_order_ = 0;
    bool visible_ = true;
    bool enabled_ = true;
    bool want_focus_ = true;
    Anchor anchor_x_ = ANCHOR_MIN_SIDE;
    Anchor anchor_y_ = ANCHOR_MIN_SIDE;
    Point position_;
    Point size_;
    Point design_position_;
    Point design_size_;
    PictureRef focus_;
    int32_t timer_id_ = 0;
    int32_t tab_order_ = 0;
    bool context_gesture_ = false;
};

// Orderings the container sorts by: strict less-than.
inline bool z_order_less(const Control* a, const Control* b) {
    return a->z_order() < b->z_order();
}
inline bool tab_order_less(const Control* a, const Control* b) {
    return a->tab_order() < b->tab_order();
}

}  // namespace skin
