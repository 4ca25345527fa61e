#include "platform/device/storage_cards.h"

#include "platform/device/device.h"
#include "platform/device/device_path.h"
#include "platform/fs/entry_list.h"
#include "platform/kernel/host_text.h"

#include <cmath>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <sstream>

namespace ce {
namespace {

std::string trim(const std::string& s) {
    auto b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return {};
    auto e = s.find_last_not_of(" \t");
    return s.substr(b, e - b + 1);
}

bool valid_card_name(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (char c : name)
        if (c == ':' || c == '|' || c == '\\' || c == '/' || static_cast<unsigned char>(c) < 0x20) return false;
    return !names_equal_ignoring_case(from_host_text(name), u".device");
}

}  // namespace

std::vector<StorageCard> parse_storage_cards(const std::string& text) {
    std::vector<StorageCard> out;
    std::stringstream in(text);
    std::string item;
    while (std::getline(in, item, '|')) {
        item = trim(item);
        std::string name = item;
        std::uint64_t size = 0;
        if (auto colon = item.rfind(':'); colon != std::string::npos) {
            name = trim(item.substr(0, colon));
            std::string mb = trim(item.substr(colon + 1));
            char* end = nullptr;
            double v = std::strtod(mb.c_str(), &end);
            if (mb.empty() || *end != '\0' || !(v >= 0) || v > 1e12) continue;
            size = static_cast<std::uint64_t>(std::llround(v * 1048576.0));
        }
        if (valid_card_name(name)) out.push_back({from_host_text(name), size});
    }
    return out;
}

std::string format_storage_cards(const std::vector<StorageCard>& cards) {
    std::string out;
    for (const auto& card : cards) {
        std::string name = to_host_text(card.name);
        if (!valid_card_name(name)) continue;
        if (!out.empty()) out += "|";
        out += name;
        if (card.size_bytes > 0) {
            std::ostringstream mb;
            mb.precision(15);
            mb << static_cast<double>(card.size_bytes) / 1048576.0;
            out += ":" + mb.str();
        }
    }
    return out;
}

std::vector<StorageCard> listed_storage_cards() {
    // Every file opened asks for the cards: the list is parsed again only
    // when the profile was read again.
    static std::mutex mutex;
    static std::shared_ptr<const DeviceProfile> parsed_from;
    static std::vector<StorageCard> cards;
    auto profile = shared_device_profile();
    std::lock_guard<std::mutex> lock(mutex);
    if (profile != parsed_from) {
        cards = parse_storage_cards(profile->get("storage_cards"));
        parsed_from = std::move(profile);
    }
    return cards;
}

std::optional<StorageCard> storage_card_of(std::u16string_view device_path) {
    auto parts = device_path_components(device_path);
    if (parts.empty()) return std::nullopt;
    for (const auto& card : listed_storage_cards())
        if (names_equal_ignoring_case(card.name, parts[0])) return card;
    return std::nullopt;
}

HANDLE FindFirstFlashCard(WIN32_FIND_DATAW* data) {
    std::vector<WIN32_FIND_DATAW> cards;
    for (const auto& card : listed_storage_cards()) {
        WIN32_FIND_DATAW entry;
        HANDLE h = FindFirstFileW(u"\\" + card.name, &entry);
        if (h == INVALID_HANDLE_VALUE) continue;
        FindClose(h);
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) cards.push_back(entry);
    }
    return open_entry_list(std::move(cards), data, ERROR_NO_MORE_FILES);
}

BOOL FindNextFlashCard(HANDLE search, WIN32_FIND_DATAW* data) {
    return FindNextFileW(search, data);
}

}  // namespace ce
