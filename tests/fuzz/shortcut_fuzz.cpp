// Shortcut files and command lines come from the device's file system and
// registry: any text must give a command taken from the text itself, and a
// program and parameters that together are no longer than the line.
#include "foundation/hardware_key.h"
#include "foundation/text.h"
#include "platform/registry/notifications.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::u16string text;
    widen_bytes(reinterpret_cast<const char*>(data), size, text);
    if (auto command = shortcut_command(text)) {
        const std::size_t hash = text.find(u'#');
        if (hash == std::u16string::npos || command->size() > text.size() - hash - 1) __builtin_trap();
        if (text.compare(hash + 1, command->size(), *command) != 0) __builtin_trap();
    } else if (text.find(u'#') != std::u16string::npos) {
        __builtin_trap();
    }
    std::u16string program, parameters;
    ce::split_command_line(text, &program, &parameters);
    if (program.size() + parameters.size() > text.size()) __builtin_trap();
    (void)is_program_command(text);
    return 0;
}
