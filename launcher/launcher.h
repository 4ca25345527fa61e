// VoxtrelCommands: what the shell starts with a command word (the phone-state
// notification with "call", a hardware button or the quick-record shortcut
// with "record", the user with nothing). It hands its command line to the
// running recorder, or starts the recorder with it, behind a splash while
// the recorder's main form does not exist yet.
#pragma once

#include "platform/kernel/types.h"

#include <string>

namespace launcher {

inline constexpr char16_t program_name[] = u"Voxtrel";
// The recorder, next to the launcher.
inline constexpr char16_t main_program_path[] = u"%app_path%/Voxtrel.exe";

// An empty command line, or one whose first six characters are "record"
// (exact case): the recorder's form is about to appear, so the splash
// bridges the wait.
bool wants_splash(const std::u16string& command_line);

// The whole launcher. The exit code is always 0.
int run(ce::HINSTANCE instance, const std::u16string& command_line, int show_state);

}  // namespace launcher
