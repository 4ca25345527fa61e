// Storage cards: folders at the device root listed in the profile key
// "storage_cards" as "Name[:MB]|Name[:MB]..." (':' and '|' cannot occur in
// a card name). A card is inserted while its folder exists.
#pragma once

#include "platform/fs/files.h"
#include "platform/kernel/types.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ce {

struct StorageCard {
    std::u16string name;           // folder name at the root, e.g. "Storage Card"
    std::uint64_t size_bytes = 0;  // 0: the size of the host volume
};

// The cards the profile lists, in its order (inserted or not).
std::vector<StorageCard> listed_storage_cards();
// The listed card whose folder holds device path (without regard to case).
std::optional<StorageCard> storage_card_of(std::u16string_view device_path);

// Profile text of a card list, and back. Names that are empty or hold ':' or
// '|' are dropped.
std::string format_storage_cards(const std::vector<StorageCard>& cards);
std::vector<StorageCard> parse_storage_cards(const std::string& text);

// The notes library's card enumeration: cFileName gets the card's folder
// name ("Storage Card"), dwFileAttributes DIRECTORY | TEMPORARY, and the
// times its folder's. Only inserted cards (folder present) are reported.
// INVALID_HANDLE_VALUE with ERROR_NO_MORE_FILES when there is none; end:
// FALSE with ERROR_NO_MORE_FILES. Close with FindClose.
HANDLE FindFirstFlashCard(WIN32_FIND_DATAW* data);
BOOL FindNextFlashCard(HANDLE search, WIN32_FIND_DATAW* data);

}  // namespace ce
