#include "skin/spin.h"

#include <algorithm>

namespace skin {

ControlSpin::ControlSpin(Container& container, const std::u16string& name, ControlMode mode)
    : ControlPanel(container, name, mode) {
    Container& inner = *embedded();
    left_ = std::make_unique<SeekButton>(inner, u"btnLeft", MODE_NORMAL);
    right_ = std::make_unique<SeekButton>(inner, u"btnRight", MODE_NORMAL);
    item_ = std::make_unique<ControlButton>(inner, u"btnItem", MODE_NORMAL);
    for (ControlButtonBase* b :
         {static_cast<ControlButtonBase*>(left_.get()), static_cast<ControlButtonBase*>(right_.get()),
          static_cast<ControlButtonBase*>(item_.get())})
        b->set_want_focus(false);
    update();
}

ControlSpin::~ControlSpin() {
    item_.reset();
    right_.reset();
    left_.reset();
}

void ControlSpin::update() {
    const auto n = static_cast<int32_t>(items_.size());
    if (n > 0) {
        if (cyclic_) {
            if (index_ >= 0) {
                index_ %= n;
            } else {
                const int32_t r = static_cast<int32_t>((-static_cast<int64_t>(index_)) % n);
                index_ = r == 0 ? 0 : n - r;
            }
        } else {
            index_ = std::clamp(index_, 0, n - 1);
        }
        item_->set_text(items_[std::size_t(index_)]);
    } else {
        index_ = 0;
        item_->set_text(u"");
    }
    left_->set_enabled(index_ > 0 || (cyclic_ && n > 0));
    right_->set_enabled(index_ < n - 1 || (cyclic_ && n > 0));
}

void ControlSpin::set_index(int32_t index) {
    if (index == index_) return;
    index_ = index;
    update();
    on_change_broadcast(*this);
}

void ControlSpin::step(int32_t by, SeekButton& from) {
    index_ += by;
    update();
    // A repeat run reports itself when it ends.
    if (!from.repeating()) on_change_broadcast(*this);
}

void ControlSpin::on_click_broadcast(Control& source, const ClickRecord& click) {
    if (&source == left_.get())
        step(-1, *left_);
    else if (&source == right_.get())
        step(1, *right_);
    else if (&source == item_.get())
        Control::on_click_broadcast(*this, click);
}

bool ControlSpin::on_keydown(KeyCode key) {
    if (!is_enabled() || !left_) return false;
    switch (key) {
    case KEY_LEFT:
        left_->set_key_pressed(true);
        return true;
    case KEY_RIGHT:
        right_->set_key_pressed(true);
        return true;
    case KEY_ENTER:
        item_->set_key_pressed(true);
        return true;
    default:
        return false;
    }
}

bool ControlSpin::on_keyup(KeyCode key) {
    if (!left_) return false;
    switch (key) {
    case KEY_LEFT:
        left_->set_key_pressed(false);
        return true;
    case KEY_RIGHT:
        right_->set_key_pressed(false);
        return true;
    case KEY_ENTER:
        item_->set_key_pressed(false);
        return true;
    default:
        return false;
    }
}

void ControlSpin::on_focus_lost() {
    // A button still held is clicked as it is let go.
    if (left_) {
        left_->set_key_pressed(false);
        right_->set_key_pressed(false);
        item_->set_key_pressed(false);
    }
    ControlPanel::on_focus_lost();
}

}  // namespace skin
