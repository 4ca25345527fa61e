#include "app/control_check_list.h"

#include "foundation/platform_detection.h"
#include "platform/gdi/icon.h"

ControlIconList::ControlIconList(skin::Container& container, const std::u16string& name, skin::ControlMode mode)
    : ControlGrid(container, name, mode) {}

void ControlIconList::set_keys(const std::vector<HardwareKey>* keys) {
    keys_ = keys;
}

int32_t ControlIconList::row_count() {
    return keys_ ? int32_t(keys_->size()) : 0;
}

ControlCheckList::ControlCheckList(skin::Container& container, const std::u16string& name, skin::ControlMode mode)
    : ControlIconList(container, name, mode) {
    load_properties();
}

void ControlCheckList::load_properties() {
    // At the skin's scale, as its pictures are: a 2x check mark in a 1x
    // column would be cut in half.
    icon_width_ = get_scaled_int(u"IconWidth", 0);
    icon_indent_ = get_scaled_int(u"IconIndent", 0);
    icon_checked_ = get_picture(u"IconChecked", skin::PictureRef());
    icon_unchecked_ = get_picture(u"IconUnchecked", skin::PictureRef());
}

void ControlCheckList::reload() {
    ControlIconList::reload();
    load_properties();
}

void ControlCheckList::toggle_item(int32_t row) {
    const int32_t rows = row_count();
    if (row < 0 || row >= rows) return;
    checked_.resize(size_t(rows), false);
    for (int32_t r = 0; r < rows; ++r) checked_[size_t(r)] = r == row && !checked_[size_t(r)];
    invalidate();
}

bool ControlCheckList::is_checked(int32_t row) const {
    return row >= 0 && size_t(row) < checked_.size() && checked_[size_t(row)];
}

void ControlCheckList::set_checked(const std::vector<bool>& checked) {
    checked_ = checked;
    invalidate();
}

void ControlCheckList::on_item_click_broadcast(skin::Control& sender, const skin::GridItemRecord& item) {
    if (&sender != this) {
        ControlIconList::on_item_click_broadcast(sender, item);
        return;
    }
    toggle_item(item.row);
}

bool ControlCheckList::on_keydown(skin::KeyCode key) {
    const bool editing = is_editing();
    const bool handled = ControlGrid::on_keydown(key);
    // The grid leaves Enter alone outside in-place editing (it only times it
    // for a held press); here it ticks the current row.
    if (key == skin::KEY_ENTER && !editing) {
        toggle_item(current());
        return true;
    }
    return handled;
}

int32_t ControlCheckList::column_width(int32_t column) {
    switch (column) {
    case 0:
        return icon_width_ + 2 * icon_indent_;
    case 1:
        return is_smartphone() ? 0 : icon_indent_ + icon_width_;
    default:
        return -1;
    }
}

void ControlCheckList::draw_cell(int32_t column, int32_t row, skin::Canvas& canvas, skin::Point position,
                                 skin::Point size, bool selected, bool highlighted) {
    const skin::Look& look = look_for(selected, highlighted);
    look.picture.draw(canvas, position, size);
    switch (column) {
    case 0: {
        const skin::PictureRef& mark = is_checked(row) ? icon_checked_ : icon_unchecked_;
        mark.draw(canvas, {position.x + icon_indent_, position.y + icon_indent_}, mark.size());
        break;
    }
    case 1:
        if (key(row).icon())
            ce::DrawIconEx(canvas.dc(), position.x, position.y + icon_indent_, key(row).icon(), 0, 0, 0, nullptr,
                           ce::DI_NORMAL);
        break;
    case 2:
        look.font.draw_text(canvas, look.color, key(row).name(), position, size, 0, 1);
        break;
    default:
        break;
    }
}
