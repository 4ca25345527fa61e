#include "app/locations.h"

#include "foundation/directory_walk.h"
#include "foundation/path.h"

namespace {

class CardCollector : public DirectoryWalkCallback {
public:
    bool on_directory(const std::u16string& path) override {
        cards.push_back(path);
        return true;
    }
    std::vector<std::u16string> cards;
};

}  // namespace

Location main_memory_location() {
    return {join_path(strip_trailing_separator(get_expanded_path(u"%my_documents%")), recordings_folder_name),
            main_memory_name};
}

std::vector<Location> find_locations() {
    std::vector<Location> locations{main_memory_location()};
    CardCollector collector;
    find_drives(collector);
    const std::u16string documents = file_name_part(strip_trailing_separator(get_expanded_path(u"%my_documents%")));
    for (const std::u16string& card : collector.cards) {
        const std::u16string root = strip_trailing_separator(card);
        const std::u16string folder =
            strip_trailing_separator(get_expanded_path(root + u"/" + documents + u"/" + recordings_folder_name));
        add_location(locations, {folder, file_title(root)});
    }
    return locations;
}

void add_location(std::vector<Location>& locations, const Location& location) {
    for (Location& l : locations)
        if (l.same_place(location)) {
            l = location;
            return;
        }
    locations.push_back(location);
}
