// The device's assignable hardware buttons. On a Pocket PC each button is a
// registry key below HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Shell\Keys (its
// default value the command, "Name", "Icon", "ResetCmd" the command to give
// back); on a Smartphone each long-press key is a shortcut file in the
// Windows folder ("%windows%/Long_HOME.lnk", ...), holding the command's
// length, "#" and the command.
//
// A Smartphone's shortcut has no room for the command to give back, so the
// command an assignment replaced is kept in the registry, under
// smartphone_reset_commands_key by the shortcut's file name, until reset.
#pragma once

#include "platform/kernel/types.h"

#include <optional>
#include <string>
#include <vector>

inline const std::u16string hardware_keys_root = u"HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Shell\\Keys";
inline const std::u16string smartphone_reset_commands_key =
    u"HKEY_LOCAL_MACHINE\\Software\\Apps\\QUARN Voxtrel\\ResetCmd";

class HardwareKey {
public:
    // A Pocket PC button: everything but the key path empty, no icon.
    explicit HardwareKey(const std::u16string& key_path);
    // A Smartphone button.
    HardwareKey(const std::u16string& name, const std::u16string& shortcut_file);

    // Reads what the button holds now, and sets the assigned flag; a value
    // that cannot be read leaves its field as it was.
    void load();
    void load_icon();
    // Puts the command in the button's place and remembers the one it
    // replaces, unless that one is already this program's: then the command
    // remembered before stays. False, with nothing in memory changed, when
    // the button could not be written.
    bool assign(const std::u16string& command);
    // Gives the button back the remembered command (a Smartphone key with
    // none remembered loses its shortcut). False, with nothing in memory
    // changed, when the button could not be written.
    bool reset();

    // By name, without regard to case.
    static bool name_less(const HardwareKey& a, const HardwareKey& b);

    const std::u16string& key_path() const { return key_path_; }
    const std::u16string& name() const { return name_; }
    const std::u16string& command() const { return command_; }
    const std::u16string& reset_command() const { return reset_command_; }
    const std::u16string& shortcut_file() const { return shortcut_file_; }
    ce::HICON icon() const { return icon_; }
    // The command starts with this program's folder.
    bool is_assigned() const { return assigned_; }

private:
    bool is_pocket_pc_key() const { return !key_path_.empty(); }
    bool write_pocket_pc(const std::u16string& command, const std::u16string* reset_command);
    bool write_shortcut(const std::u16string& command);
    std::u16string reset_value_name() const;

    std::u16string key_path_;
    std::u16string name_;
    std::u16string command_;
    std::u16string reset_command_;
    std::u16string shortcut_file_;
    ce::HICON icon_ = nullptr;
    bool assigned_ = false;
};

// Smartphone: the shortcut files that exist and open for reading and
// writing (a read-only one in ROM does not count). Pocket PC: the sub-keys
// of the keys root.
int count_hardware_keys();
// Pocket PC: every button, loaded, with its assigned flag, sorted by name.
// Smartphone: the buttons counted above, in table order, not loaded.
std::vector<HardwareKey> list_hardware_keys();

// The command a Smartphone shortcut file's text holds: as many characters
// after the first "#" as the number before it says (none for a negative
// number, at most what follows); nothing without a "#".
std::optional<std::u16string> shortcut_command(const std::u16string& text);

// True for an empty folder, false for an empty command; otherwise whether
// the command (one leading quote dropped) lies in the folder (one leading
// quote dropped).
bool command_starts_with_path(const std::u16string& folder, const std::u16string& command);
// Whether a command starts this program: it lies in the program's folder or
// starts "Voxtrel.exe" or "VoxtrelCommands.exe" from any folder.
bool is_program_command(const std::u16string& command);
