// The list of the hardware-button form: one row per hardware button, in the
// order of the list it is given, with a check mark, the button's icon and
// its name. At most one row is checked; the form reads the marks back when
// the user accepts them.
#pragma once

#include "foundation/hardware_key.h"
#include "skin/grid.h"
#include "skin/selection.h"

#include <vector>

// A grid whose rows are hardware buttons. The buttons belong to the caller
// and must outlive the list.
class ControlIconList : public skin::ControlGrid {
public:
    ControlIconList(skin::Container& container, const std::u16string& name, skin::ControlMode mode);

    void set_keys(const std::vector<HardwareKey>* keys);
    int32_t row_count() override;
    int32_t column_count() override { return 3; }

protected:
    const HardwareKey& key(int32_t row) const { return (*keys_)[size_t(row)]; }

private:
    const std::vector<HardwareKey>* keys_ = nullptr;
};

class ControlCheckList : public ControlIconList, public skin::SingleSelection {
public:
    ControlCheckList(skin::Container& container, const std::u16string& name, skin::ControlMode mode);

    // Checks the given row and clears every other one; a checked row
    // clears itself. A row outside the list changes nothing.
    void toggle_item(int32_t row);
    bool is_checked(int32_t row) const;
    // The marks, one per row; rows beyond the given ones are unchecked.
    void set_checked(const std::vector<bool>& checked);

    void on_item_click_broadcast(skin::Control& sender, const skin::GridItemRecord& item) override;
    bool on_keydown(skin::KeyCode key) override;
    int32_t column_width(int32_t column) override;
    void draw_cell(int32_t column, int32_t row, skin::Canvas& canvas, skin::Point position, skin::Point size,
                   bool selected, bool highlighted) override;
    void reload() override;

    int32_t icon_width() const { return icon_width_; }
    int32_t icon_indent() const { return icon_indent_; }

private:
    void load_properties();

    int32_t icon_width_ = 0;
    int32_t icon_indent_ = 0;
    skin::PictureRef icon_checked_;
    skin::PictureRef icon_unchecked_;
    std::vector<bool> checked_;
};
