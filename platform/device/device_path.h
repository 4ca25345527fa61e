// Device paths ("\My Documents\a.mp3", '/' accepted as well) and the host
// files under device_root() that stand for them.
#pragma once

#include "platform/kernel/types.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ce {

struct HostPath {
    std::filesystem::path path;  // the host file or folder
    bool exists = false;         // every component was found
    bool parent_exists = false;  // every component but the last was found
};

// Maps a device path to its host path. Each component is taken as written
// when a file of that exact name exists, else the first entry of its folder
// whose name equals it without regard to case; components not found are kept
// as written (so the path can name a file still to be created). A relative
// path counts from the root.
//
// Refused (std::nullopt, with the last error set):
//   ".." that would climb above the root, a symlink whose target lies outside
//   the root: ERROR_ACCESS_DENIED;
//   the device's own state folder ".device", whichever way the path reaches
//   it (as the root's entry, through a link to the root, to the folder or
//   into it): ERROR_ACCESS_DENIED;
//   a component with a character the handheld forbids in names (< > : " | ?
//   * or a control character): ERROR_INVALID_NAME (wildcards are for
//   FindFirstFileW, which resolves the folder part only).
std::optional<HostPath> resolve_device_path(std::u16string_view device_path);

// resolve_device_path's host path alone, for callers that only open what
// they are given (processes, shortcuts, file information).
std::optional<std::filesystem::path> host_path_of(std::u16string_view device_path);

// A device name as a host file name and back. Names are UTF-8, except that a
// lone UTF-16 surrogate (which UTF-8 cannot carry) is written in the
// three-byte form of its value, ED A0 80 to ED BF BF: bytes no UTF-8 name
// holds, so two different device names never share a host file. Bytes
// device_name_of cannot read become U+FFFD (such a name does not map back to
// the same bytes, which is how listings know to hide it).
std::string host_name_of(std::u16string_view device_name);
std::u16string device_name_of(std::string_view host_name);

// The device path ("\a\b") of a host path under the root, or std::nullopt for
// one outside it. The root itself is "\".
std::optional<std::u16string> device_path_of_host(const std::filesystem::path& host);

// Splits a device path into its components, dropping empty ones and "."
// (".." is kept).
std::vector<std::u16string_view> device_path_components(std::u16string_view path);

// Case-insensitive equality of two names as the handheld's file system sees
// them (ASCII, Latin-1, Greek and Cyrillic letters fold).
bool names_equal_ignoring_case(std::u16string_view a, std::u16string_view b);
char16_t fold_name_char(char16_t c);

// Windows wildcard match ('*' any run, '?' one character), without regard to
// case. "*.*" matches every name, with or without a dot.
bool wildcard_match(std::u16string_view pattern, std::u16string_view name);

}  // namespace ce
