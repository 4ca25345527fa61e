// The recorder's start and shut-down: hands a second start's command line to
// the running recorder, else builds the application object, the document and
// the main form, loads and checks the main skin, obeys the command words
// "call" and "record", runs the main form and tears everything down in the
// reverse order.
#pragma once

#include "platform/kernel/types.h"

#include <string>

namespace program {

inline constexpr char16_t program_name[] = u"Voxtrel";
// Caption of the program's system warning boxes, and the registry subkey
// that remembers the language.
inline constexpr char16_t product_name[] = u"QUARN Voxtrel";
inline constexpr char16_t skin_version_tag[] = u"Voxtrel_1.01";
inline constexpr char16_t main_skin_path[] = u"%app_path%/skins/default/default.skin";

// What the command line's leading characters ask for (exact case; whatever
// follows is ignored).
enum class StartCommand { show, call, record };
StartCommand start_command_of(const std::u16string& command_line);

// The whole program; the exit code is always 0.
int run(ce::HINSTANCE instance, const std::u16string& command_line);

}  // namespace program
