// Registry access by full key paths ("HKEY_CURRENT_USER\Software\QUARN").
// Each routine opens the key, does one thing and closes it again; nothing is
// remembered between calls, so a value another process writes is seen at once.
#pragma once

#include "platform/registry/registry.h"

#include <cstdint>
#include <string>
#include <vector>

// The sub-key path after the root's name and the one character that follows
// it; *root is nullptr for any root other than HKEY_CLASSES_ROOT,
// HKEY_LOCAL_MACHINE, HKEY_USERS and HKEY_CURRENT_USER (exact case).
std::u16string split_registry_path(const std::u16string& key_path, ce::HKEY* root);
bool starts_with(const std::u16string& text, const std::u16string& prefix);

// Creates the key when needed and writes a REG_SZ of the text with its zero.
bool write_registry_string(const std::u16string& key_path, const std::u16string& name, const std::u16string& text);
// True with the text (up to its first zero) for a REG_SZ; true with an empty
// text for a value of one byte or less, whatever its type; false, out left
// alone, for another type or a missing value or key.
bool read_registry_string(const std::u16string& key_path, const std::u16string& name, std::u16string& out);
bool write_registry_dword(const std::u16string& key_path, const std::u16string& name, std::uint32_t value);
// Stores the value only when it is a 4-byte REG_DWORD; callers initialise out
// with their default.
bool read_registry_dword(const std::u16string& key_path, const std::u16string& name, std::uint32_t& out);
// Direct sub-key names in the registry's order; empty when the key cannot be
// opened.
std::vector<std::u16string> list_registry_subkeys(const std::u16string& key_path);
// Makes HKEY_CURRENT_USER and HKEY_LOCAL_MACHINE durable.
void flush_registry();

// The launcher and the setup library read with the create-or-open call, so
// that a read there creates a missing key, empty; the main program never
// does. Set once at start-up.
void set_registry_reads_create_keys(bool create);

// Closes a key handle when it goes out of scope.
class RegistryKeyCloser {
public:
    explicit RegistryKeyCloser(ce::HKEY key) : key_(key) {}
    ~RegistryKeyCloser() { close_registry_key(key_); }
    RegistryKeyCloser(const RegistryKeyCloser&) = delete;
    RegistryKeyCloser& operator=(const RegistryKeyCloser&) = delete;

    static void close_registry_key(ce::HKEY key);

private:
    ce::HKEY key_;
};
