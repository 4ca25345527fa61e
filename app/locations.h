// The places where recordings are kept: the recordings folder in main
// memory, and the folder of the same relative path on every storage card.
#pragma once

#include <string>
#include <vector>

struct Location {
    std::u16string folder;  // expanded, no trailing separator
    std::u16string name;    // a language-text key, or a card's folder name

    // The same location: equal folders (exact comparison).
    bool same_place(const Location& other) const { return folder == other.folder; }
};

inline constexpr char16_t recordings_folder_name[] = u"My Voxtrel";
inline constexpr char16_t main_memory_name[] = u"Menu_MainMemory";

// Main memory's recordings folder.
Location main_memory_location();

// Main memory first, then the storage cards larger than 1,000,000 bytes
// that do not hold My Documents, in the order the system reports them; a
// card whose folder equals an earlier location replaces it. Nothing is
// created or checked.
std::vector<Location> find_locations();

// Replaces the folder and name of the location with the same folder, else
// appends it.
void add_location(std::vector<Location>& locations, const Location& location);
