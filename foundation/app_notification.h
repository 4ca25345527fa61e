// The persistent registry notification that starts a command when a phone
// call becomes active: the value "Status" of HKEY_LOCAL_MACHINE\System\State\Phone
// with its bit 0x20000000 set. The shell keeps it across program ends and
// device restarts until it is stopped. Both routines fail quietly when the
// shell library lacks the notification functions.
#pragma once

#include <string>

// True when the notification is registered, or already was (0x800704DA).
// The notification name is not added to the command line.
bool set_app_notification(const std::u16string& name, const std::u16string& command_line);
// True when the notification is gone: stopped now, or not registered at all.
// False when the functions are missing or the shell could not stop it.
bool stop_app_notification(const std::u16string& name);

constexpr unsigned phone_call_talking_bit = 0x20000000;
