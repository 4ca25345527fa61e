// Persistent registry notifications: rows of the device's registry database
// that outlive every program. Each watches one value; when a write (in any
// process of the device) makes its condition become true, the writing
// process starts the notification's command line. A condition that stays
// true through further writes does not start it again.
#pragma once

#include "platform/registry/registry.h"
#include "platform/shell/registry_notify.h"

#include <string>
#include <string_view>
#include <vector>

namespace ce {

// S_OK; HRESULT_FROM_WIN32(ERROR_ALREADY_REGISTERED) (0x800704DA) when a
// notification of that name (without regard to case) exists, left as it was;
// E_INVALIDARG for a missing name, application, value key or condition (only
// REG_CT_ANYCHANGE goes without one), or a root that is not one;
// HRESULT_FROM_WIN32(ERROR_REGISTRY_IO_FAILED) when the database fails.
// The condition's present state is taken as the starting point, so a value
// that already meets it starts nothing until it stops and meets it again.
HRESULT add_persistent_notification(HKEY root, std::u16string_view sub_key, std::u16string_view value_name,
                                    std::u16string_view name, std::u16string_view application, DWORD flags,
                                    const NOTIFICATIONCONDITION* condition);
// S_OK, or HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) for an unknown name.
HRESULT remove_persistent_notification(std::u16string_view name);

struct PersistentNotification {
    std::u16string name;
    std::u16string watched;  // root name, key path and quoted value name, folded as compared
    std::u16string command_line;
    bool condition_met = false;
};
std::vector<PersistentNotification> list_persistent_notifications();

// Called by the registry after a committed write or deletion of a value.
void check_persistent_notifications(HKEY root, std::u16string_view key_path, std::u16string_view value_name);

// Whether the watched value, given as stored (type and bytes; present false
// when missing), meets the condition. Strings compare without regard to case.
bool notification_condition_met(DWORD type_of_condition, DWORD mask, const std::string& target, bool present,
                                DWORD type, const std::string& data);

// The program and parameters of a command line: a leading quoted part or the
// text up to the first blank is the program, the rest after one blank the
// parameters.
void split_command_line(std::u16string_view command_line, std::u16string* program, std::u16string* parameters);

}  // namespace ce
