// Language and settings files are edited by hand: any bytes must parse into
// some map without crashing, and the number parsers must stay defined.
#include "foundation/text.h"
#include "foundation/text_map.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::u16string text;
    if (size >= 2 && size % 2 == 0 && data[0] == 0xFF && data[1] == 0xFE) {
        for (std::size_t i = 2; i + 1 < size; i += 2) text.push_back(static_cast<char16_t>(data[i] | data[i + 1] << 8));
    } else {
        widen_bytes(reinterpret_cast<const char*>(data), size, text);
    }
    TextMap map;
    map.parse_text(text);
    for (const auto& [key, value] : map.entries()) {
        int i = 0;
        double d = 0;
        parse_int(value, i);
        parse_real(value.data(), value.data() + value.size(), d);
        (void)duration_text(d, true);
        (void)size_text(i);
        if (key.empty()) __builtin_trap();
    }
    return 0;
}
