// Storage cards as volumes of the file calls: which card holds a host file,
// whether a card is still inserted, and the running count of the bytes on a
// card declared with a size.
//
// The count lives in <root>/.device/cards/<folder name>.used, shared by every
// process of the device under a lock on that file, so a free-space query
// reads one number instead of walking the card. Each call that changes what
// a sized card holds (writes, truncation, deletion, moves and copies in or
// out, folders made or removed) runs inside a CardCounts, which holds the
// lock for the whole change. The count is rebuilt by a walk of the card when
// its file is missing, when a process died during a change (the record is
// marked while a change runs), or when the card's folder is not the one it
// was counted for: another folder, or the same one changed at its top level
// behind the device's back; removing a card and inserting it again renames
// its folder, which recounts it.
#pragma once

#include "platform/kernel/types.h"

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace ce {

struct CardVolume {
    std::u16string name;           // as the profile lists it
    std::filesystem::path folder;  // the card's folder at the root (host)
    std::uint64_t size_bytes = 0;  // 0: the host volume, nothing counted
    dev_t dev = 0;                 // the folder's identity when found
    ino_t ino = 0;
};

// The inserted listed card whose folder holds host (links followed; host
// itself need not exist yet), or std::nullopt for main memory.
std::optional<CardVolume> card_holding(const std::filesystem::path& host);

// True while the card's folder at the root is still the folder it was found
// as: false once the card is removed (its folder moved aside), true again
// when that same card is inserted again.
bool card_present(const CardVolume& card);

// The bytes the files of a sized card hold.
std::uint64_t card_used_bytes(const CardVolume& card);

// Holds the counts of up to two sized cards (others are ignored) for one
// change; locks are taken in a fixed order, so two changes between the same
// cards never wait on each other. The destructor writes the counts back.
class CardCounts {
public:
    explicit CardCounts(std::vector<CardVolume> cards);
    ~CardCounts();
    CardCounts(const CardCounts&) = delete;
    CardCounts& operator=(const CardCounts&) = delete;

    // Room left on the card, or UINT64_MAX when it is not a counted card.
    std::uint64_t room(const CardVolume& card) const;
    void add(const CardVolume& card, std::int64_t delta);

private:
    struct Held;
    std::vector<Held> held_;
};

// Bytes of the regular files at host (a file, or every file below a
// folder; links are not followed).
std::uint64_t host_bytes(const std::filesystem::path& host);

}  // namespace ce
