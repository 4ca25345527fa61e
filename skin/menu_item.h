// One entry of a menu tree, and the ordered collection of entries that a
// submenu holds. Popup menus, menu bars and soft keys are all built from
// such trees; items are plain values, copied with their children.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace skin {

class Control;
class MenuItem;

class VBCollection {
public:
    int32_t size() const;
    bool empty() const;
    // A position outside the collection is a program fault.
    MenuItem& operator[](int32_t pos);
    const MenuItem& operator[](int32_t pos) const;
    void push_back(const MenuItem& item);
    void clear();
    // Marks the last item as followed by a separator; nothing on an empty
    // collection.
    void add_separator();

    std::vector<MenuItem>::iterator begin();
    std::vector<MenuItem>::iterator end();
    std::vector<MenuItem>::const_iterator begin() const;
    std::vector<MenuItem>::const_iterator end() const;

private:
    std::vector<MenuItem> items_;
};

class MenuItem {
public:
    MenuItem(const std::u16string& item_id, const std::u16string& item_caption) : id(item_id), caption(item_caption) {}

    VBCollection children;
    std::u16string id;
    Control* owner = nullptr;
    std::u16string caption;
    std::u16string shortcut;
    bool enabled = true;
    bool separator_after = false;
    bool checked = false;
    int32_t wince_bug_resource_id = -1;
};

// The collection's members that need a whole item; a vector of an
// incomplete type may be declared, not used.
inline int32_t VBCollection::size() const {
    return static_cast<int32_t>(items_.size());
}
inline bool VBCollection::empty() const {
    return items_.empty();
}
inline void VBCollection::clear() {
    items_.clear();
}
inline std::vector<MenuItem>::iterator VBCollection::begin() {
    return items_.begin();
}
inline std::vector<MenuItem>::iterator VBCollection::end() {
    return items_.end();
}
inline std::vector<MenuItem>::const_iterator VBCollection::begin() const {
    return items_.begin();
}
inline std::vector<MenuItem>::const_iterator VBCollection::end() const {
    return items_.end();
}

}  // namespace skin
