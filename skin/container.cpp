#include "skin/container.h"

#include "foundation/platform_detection.h"
#include "skin/control_factory.h"
#include "skin/form.h"
#include "skin/properties.h"

#include <algorithm>

namespace skin {

namespace {

// One axis of a child's placement: P and S the container's new origin and
// extent, D its design extent, d and e the child's design offset and extent.
void place_axis(Anchor anchor, int32_t P, int32_t S, int32_t D, int32_t d, int32_t e, int32_t& offset,
                int32_t& extent) {
    // A container designed with no extent gives nothing to scale against:
    // the child keeps its design place, as with MIN_SIDE.
    if (D == 0 && (anchor == ANCHOR_RATIO || anchor == ANCHOR_CENTER)) anchor = ANCHOR_MIN_SIDE;
    switch (anchor) {
    case ANCHOR_BOTH_SIDE:
        offset = P + d;
        extent = e + S - D;
        break;
    case ANCHOR_MAX_SIDE:
        offset = P + S + d - D;
        extent = e;
        break;
    case ANCHOR_RATIO:
        offset = P + (S * d) / D;
        extent = (S * (e + d)) / D - (S * d) / D;
        break;
    case ANCHOR_CENTER:
        offset = (S * (d + e / 2)) / D + P - e / 2;
        extent = e;
        break;
    default:
        offset = P + d;
        extent = e;
        break;
    }
}

bool overlaps(const Control& child, Point area_position, Point area_size) {
    const Point p = child.position(), s = child.size();
    return p.x < area_position.x + area_size.x && p.y < area_position.y + area_size.y && area_position.x < p.x + s.x &&
           area_position.y < p.y + s.y;
}

}  // namespace

Container::Container(Form* form, Properties& properties, const std::u16string& name, ControlMode mode, Control* owner)
    : mode_(mode), properties_(&properties), owner_(owner), form_(form) {
    if (mode == MODE_TEMPLATE)
        template_name_ = name;
    else
        form_name_ = name;
    load_size();
    size_ = design_size_;
}

Container::~Container() {
    delete_created_controls();
}

void Container::delete_created_controls() {
    while (!created_.empty()) created_.pop_back();
}

void Container::on_click_broadcast(Control& sender, const ClickRecord& click) {
    if (owner_) owner_->on_click_broadcast(sender, click);
}
void Container::on_item_click_broadcast(Control& sender, const GridItemRecord& item) {
    if (owner_) owner_->on_item_click_broadcast(sender, item);
}
void Container::on_item_alternative_click_broadcast(Control& sender, const GridItemRecord& item) {
    if (owner_) owner_->on_item_alternative_click_broadcast(sender, item);
}
void Container::on_inplace_edit_end_broadcast(Control& sender, const InplaceEditRecord& edit) {
    if (owner_) owner_->on_inplace_edit_end_broadcast(sender, edit);
}
void Container::on_scroll_broadcast(Control& sender) {
    if (owner_) owner_->on_scroll_broadcast(sender);
}
void Container::on_menu_item_click_broadcast(const std::u16string& id) {
    if (owner_) owner_->on_menu_item_click_broadcast(id);
}
void Container::on_position_request_broadcast(Control& sender, double position) {
    if (owner_) owner_->on_position_request_broadcast(sender, position);
}
void Container::on_state_changed_broadcast(Control& sender) {
    if (owner_) owner_->on_state_changed_broadcast(sender);
}
void Container::on_text_changed_broadcast(Control& sender) {
    if (owner_) owner_->on_text_changed_broadcast(sender);
}
void Container::on_header_click_broadcast(Control& sender, const GridHeaderRecord& header) {
    if (owner_) owner_->on_header_click_broadcast(sender, header);
}
void Container::on_header_alternative_click_broadcast(Control& sender, const GridHeaderRecord& header) {
    if (owner_) owner_->on_header_alternative_click_broadcast(sender, header);
}
void Container::on_change_broadcast(Control& sender) {
    if (owner_) owner_->on_change_broadcast(sender);
}
void Container::on_highlight_changed_broadcast(Control& sender) {
    if (owner_) owner_->on_highlight_changed_broadcast(sender);
}
void Container::on_focus_request_broadcast() {
    if (owner_) owner_->on_focus_request_broadcast();
}
void Container::on_menu_build_broadcast(MenuItem& item) {
    if (owner_) owner_->on_menu_build_broadcast(item);
}

// --- The skin.

void Container::load_size() {
    if (mode_ == MODE_INTERNAL || form_name_.empty()) return;
    design_size_ = properties_->get_form_point(form_name_, u"Size", {0, 0});
    if (is_smartphone()) design_size_ = properties_->get_form_point(form_name_, u"SizeNoButtons", design_size_);
}

void Container::create_controls() {
    if (mode_ == MODE_INTERNAL || form_name_.empty()) return;
    const int count = properties_->get_control_count(form_name_);
    for (int i = 0; i < count; ++i) {
        const ControlEntry entry = properties_->get_control_entry(form_name_, i);
        std::unique_ptr<Control> control = create_control(entry.kind, *this, entry.name, MODE_NORMAL);
        if (!control) continue;
        control->set_want_focus(false);
        created_.push_back(std::move(control));
    }
}

void Container::set_name(const std::u16string& name) {
    form_name_ = name;
}

int32_t Container::get_form_int(const std::u16string& name, int32_t fallback) {
    return properties_->get_form_int(form_name_, name, fallback);
}
Point Container::get_form_point(const std::u16string& name, Point fallback) {
    return properties_->get_form_point(form_name_, name, fallback);
}
PictureRef Container::get_form_picture(const std::u16string& name, const PictureRef& fallback) {
    return properties_->get_form_picture(form_name_, name, fallback);
}

// --- Children.

void Container::add_control(Control& control) {
    const auto at = std::find_if(children_.begin(), children_.end(),
                                 [&](const Control* c) { return c->z_order() >= control.z_order(); });
    children_.insert(at, &control);
    relayout_child(control, position_, size_);
}

void Container::remove_control(Control& control) {
    if (focused_ == &control) focused_ = nullptr;
    if (captured_ == &control) {
        captured_ = nullptr;
        button_down_ = alternative_down_ = false;
    }
    if (hovered_ == &control) hovered_ = nullptr;
    control.kill_timer();
    children_.erase(std::remove(children_.begin(), children_.end(), &control), children_.end());
}

void Container::sort_by_z_order() {
    std::stable_sort(children_.begin(), children_.end(), z_order_less);
}

void Container::relayout_child(Control& child, Point position, Point size) {
    Point offset, extent;
    place_axis(child.anchor_x(), position.x, size.x, design_size_.x, child.design_position().x, child.design_size().x,
               offset.x, extent.x);
    place_axis(child.anchor_y(), position.y, size.y, design_size_.y, child.design_position().y, child.design_size().y,
               offset.y, extent.y);
    child.set_bounds(offset, extent);
}

void Container::set_bounds(Point position, Point size) {
    position_ = position;
    size_ = size;
    // A child's placement may add or remove children: walk a copy.
    const std::vector<Control*> children = children_;
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        if (std::find(children_.begin(), children_.end(), *it) != children_.end()) relayout_child(**it, position, size);
}

Point Container::minimum_size() {
    Point needed = design_size_;
    for (Control* child : children_) {
        if (child->anchor_x() == ANCHOR_BOTH_SIDE)
            needed.x = std::max(needed.x, design_size_.x + child->preferred_size().x - child->design_size().x);
        if (child->anchor_y() == ANCHOR_BOTH_SIDE)
            needed.y = std::max(needed.y, design_size_.y + child->preferred_size().y - child->design_size().y);
    }
    return needed;
}

void Container::paint(Canvas& canvas, Point area_position, Point area_size) {
    for (Control* child : children_)
        if (child->is_visible() && overlaps(*child, area_position, area_size))
            child->paint(canvas, area_position, area_size);
}

// --- Focus.

void Container::set_focus(Control* child) {
    if (child == focused_) return;
    if (active_ && focused_) focused_->on_focus_lost();
    focused_ = child;
    if (active_ && focused_) focused_->on_focus_gained();
}

void Container::set_active(bool flag) {
    if (flag == active_) return;
    active_ = flag;
    if (flag) {
        if (!focused_) focus_next(true);
        if (focused_) focused_->on_focus_gained();
    } else if (focused_) {
        focused_->on_focus_lost();
    }
}

void Container::focus_candidate(Control* child) {
    set_focus(child);
    if (Container* inner = child->get_panel_container()) {
        inner->set_active(false);
        inner->set_active(true);
    }
}

bool Container::focus_next(bool forward) {
    std::vector<Control*> candidates;
    for (Control* child : children_)
        if (child->wants_focus() && child->is_visible() && child->is_enabled()) candidates.push_back(child);
    std::stable_sort(candidates.begin(), candidates.end(), tab_order_less);
    if (candidates.empty()) {
        set_focus(nullptr);
        return false;
    }
    const auto at = std::find(candidates.begin(), candidates.end(), focused_);
    if (at == candidates.end()) {
        focus_candidate(forward ? candidates.front() : candidates.back());
        return true;
    }
    if (Container* inner = (*at)->get_panel_container())
        if (inner->focus_next(forward)) return true;
    const std::ptrdiff_t index = at - candidates.begin();
    const std::ptrdiff_t next = forward ? index + 1 : index - 1;
    if (next >= 0 && next < std::ptrdiff_t(candidates.size())) {
        focus_candidate(candidates[size_t(next)]);
        return true;
    }
    if (static_cast<Container*>(form_) != this) {
        set_focus(nullptr);
        return false;
    }
    focus_candidate(forward ? candidates.front() : candidates.back());
    return true;
}

bool Container::focus_native_window() {
    return focused_ ? focused_->focus_native_window() : false;
}

// --- Hover and pointer.

bool Container::set_hovered(Control* child) {
    bool changed = false;
    if (child != hovered_) {
        Control* old = hovered_;
        hovered_ = child;
        if (old) old->on_pointer_leave();
        if (child) child->on_pointer_enter();
        changed = child != nullptr;
    }
    if (hovered_)
        hovered_->cursor().apply();
    else
        CursorRep().apply();
    return changed;
}

Control* Container::child_at(Point point) {
    for (auto it = children_.rbegin(); it != children_.rend(); ++it)
        if ((*it)->is_visible() && (*it)->hit_test(point)) return *it;
    return nullptr;
}

void Container::pointer_down(Point point, bool flag, bool alternative) {
    last_point_ = point;
    if (!captured_) {
        Control* hit = child_at(point);
        if (hit && !hit->is_enabled()) {
            set_hovered(nullptr);
            return;
        }
        if (!hit) return;
        set_hovered(hit);
        captured_ = hit;
        if (hit->wants_focus()) set_focus(hit);
        if (!captured_) return;  // the focus change removed it
    }
    (alternative ? alternative_down_ : button_down_) = true;
    Control* target = captured_;
    if (alternative)
        target->on_alternative_pointer_down(point, flag);
    else
        target->on_pointer_down(point, flag);
}

void Container::pointer_up(Point point, bool flag, bool alternative) {
    last_point_ = point;
    if (!captured_) return;
    (alternative ? alternative_down_ : button_down_) = false;
    Control* target = captured_;
    if (!button_down_ && !alternative_down_) captured_ = nullptr;
    if (alternative)
        target->on_alternative_pointer_up(point, flag);
    else
        target->on_pointer_up(point, flag);
}

void Container::on_pointer_down(Point point, bool double_click) {
    pointer_down(point, double_click, false);
}
void Container::on_pointer_up(Point point, bool double_click) {
    pointer_up(point, double_click, false);
}
void Container::on_alternative_pointer_down(Point point, bool flag) {
    pointer_down(point, flag, true);
}
void Container::on_alternative_pointer_up(Point point, bool flag) {
    pointer_up(point, flag, true);
}

void Container::on_pointer_move(Point point) {
    last_point_ = point;
    if (captured_) {
        captured_->on_pointer_move(point);
        return;
    }
    Control* hit = child_at(point);
    if (hit && hit->is_enabled()) {
        set_hovered(hit);
        hit->on_pointer_move(point);
    } else {
        set_hovered(nullptr);
    }
}

void Container::on_pointer_leave() {
    if (!captured_) set_hovered(nullptr);
}

bool Container::hit_test(Point point) {
    return child_at(point) != nullptr;
}

bool Container::wants_context_gesture(Point point) {
    Control* hit = child_at(point);
    return hit ? hit->wants_context_gesture(point) : false;
}

// --- Keys, text and timers.

bool Container::offer_bound_key(KeyCode key, bool down) {
    const std::vector<Control*> children = children_;
    for (Control* child : children) {
        if (std::find(children_.begin(), children_.end(), child) == children_.end()) continue;
        if (!child->is_visible() || !child->is_enabled() || !child->is_bound_key(key)) continue;
        if (down ? child->on_keydown(key) : child->on_keyup(key)) return true;
    }
    return false;
}

bool Container::on_keydown(KeyCode key) {
    if (focused_ && focused_->on_keydown(key)) return true;
    if (static_cast<Container*>(form_) == this) {
        if (key == KEY_TAB && !form_->is_modifier_down(KEY_CTRL) && !form_->is_modifier_down(KEY_ALT))
            return focus_next(!form_->is_modifier_down(KEY_SHIFT));
        if (key == KEY_DOWN) return focus_next(true);
        if (key == KEY_UP) return focus_next(false);
    }
    return offer_bound_key(key, true);
}

bool Container::on_keyup(KeyCode key) {
    if (focused_ && focused_->on_keyup(key)) return true;
    return offer_bound_key(key, false);
}

bool Container::on_text(const std::u16string& text) {
    return focused_ ? focused_->on_text(text) : false;
}

void Container::on_timer(int32_t id) {
    const std::vector<Control*> children = children_;
    for (Control* child : children)
        if (std::find(children_.begin(), children_.end(), child) != children_.end()) child->dispatch_timer(id);
}

// --- The container's own flags.

void Container::set_visible(bool flag) {
    if (flag == visible_) return;
    visible_ = flag;
    for (Control* child : children_)
        if (child->own_visible()) child->on_visible_changed(flag);
}

void Container::set_enabled(bool flag) {
    if (flag == enabled_) return;
    enabled_ = flag;
    if (!flag) {
        set_hovered(nullptr);
        if (Control* target = captured_) {
            // Only the buttons that are down get their up, so that no child
            // sees an up without its down.
            const bool tap = button_down_, alternative = alternative_down_;
            button_down_ = alternative_down_ = false;
            captured_ = nullptr;
            if (tap) target->on_pointer_up(last_point_, false);
            if (alternative) target->on_alternative_pointer_up(last_point_, false);
        }
    }
    for (Control* child : children_) {
        if (!child->own_enabled()) continue;
        child->on_enabled_changed(flag);
        child->invalidate();
    }
}

void Container::reload() {
    delete_created_controls();
    load_size();
    create_controls();
    const std::vector<Control*> children = children_;
    for (Control* child : children) child->reload();
    sort_by_z_order();
}

}  // namespace skin
