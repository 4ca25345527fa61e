#include "skin/menu_item.h"

#include "foundation/log.h"

namespace skin {

MenuItem& VBCollection::operator[](int32_t pos) {
    if (pos < 0 || pos >= size()) fatal_error(u"VBCollection::operator[]", u"pos is invalid");
    return items_[static_cast<size_t>(pos)];
}

const MenuItem& VBCollection::operator[](int32_t pos) const {
    if (pos < 0 || pos >= size()) fatal_error(u"VBCollection::operator[]", u"pos is invalid");
    return items_[static_cast<size_t>(pos)];
}

void VBCollection::push_back(const MenuItem& item) {
    items_.push_back(item);
}

void VBCollection::add_separator() {
    if (!items_.empty()) items_.back().separator_after = true;
}

}  // namespace skin
