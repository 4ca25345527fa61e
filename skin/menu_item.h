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
    int32_t size() const { return static_cast<int32_t>(items_.size()); }
    bool empty() const { return items_.empty(); }
    // A position outside the collection is a program fault.
    MenuItem& operator[](int32_t pos);
    const MenuItem& operator[](int32_t pos) const;
    void push_back(const MenuItem& item);
    void clear() { items_.clear(); }
    // Marks the last item as followed by a separator; nothing on an empty
    // collection.
    void add_separator();

    std::vector<MenuItem>::iterator begin() { return items_.begin(); }
    std::vector<MenuItem>::iterator end() { return items_.end(); }
    std::vector<MenuItem>::const_iterator begin() const { return items_.begin(); }
    std::vector<MenuItem>::const_iterator end() const { return items_.end(); }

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

}  // namespace skin
