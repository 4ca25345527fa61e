// What the file calls share about a host file: its times and attributes as
// the handheld reports them, the paths that must exist, the storage cards
// involved. Private to platform/fs.
#pragma once

#include "platform/device/device_path.h"
#include "platform/fs/card_space.h"
#include "platform/fs/files.h"

#include <sys/stat.h>

#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ce::fs_detail {

// FALSE with the last error set.
BOOL fail(DWORD code);
BOOL fail_errno();

FILETIME to_filetime(const struct timespec& t);
bool read_only(const struct stat& st);
// Birth time where the host file system keeps one, else the last write.
struct timespec creation_time(int dirfd, const char* name, const struct stat& st);
// The same answers from one statx call (STATX_BASIC_STATS | STATX_BTIME).
struct stat stat_of(const struct statx& sx);
struct timespec birth_of(const struct statx& sx, const struct stat& st);
DWORD attributes_of(const struct stat& st, const std::filesystem::path& host);
void fill_find_data(WIN32_FIND_DATAW& data, const struct stat& st, const struct timespec& birth,
                    const std::filesystem::path& host, std::u16string_view name);

// Resolves a path that must exist; sets the error the handheld gives when not.
std::optional<HostPath> existing(std::u16string_view path, struct stat& st);
std::u16string last_component(std::u16string_view path);

// The cards among those given that are set.
std::vector<CardVolume> cards_of(std::initializer_list<const std::optional<CardVolume>*> cards);
bool same_card(const std::optional<CardVolume>& a, const std::optional<CardVolume>& b);

}  // namespace ce::fs_detail
