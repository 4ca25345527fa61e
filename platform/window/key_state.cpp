#include "platform/window/key_state.h"

#include "platform/window/ime.h"

#include <array>
#include <atomic>

namespace ce {
namespace {

constexpr std::uint8_t down_bit = 0x80;
constexpr std::uint8_t toggle_bit = 0x01;

std::array<std::atomic<std::uint8_t>, 256>& keys() {
    static auto* k = new std::array<std::atomic<std::uint8_t>, 256>{};
    return *k;
}

}  // namespace

std::int16_t GetKeyState(int vk) {
    if (vk < 0 || vk > 255) return 0;
    const std::uint8_t v = keys()[size_t(vk)].load();
    return std::int16_t(((v & down_bit) ? 0x8000 : 0) | (v & toggle_bit));
}

std::int16_t GetAsyncKeyState(int vk) {
    return GetKeyState(vk);
}

namespace detail {

void note_input_taken(const MSG& msg) {
    if (msg.message == WM_IME_COMPOSITION) composition_taken();
    const bool down = msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN;
    const bool up = msg.message == WM_KEYUP || msg.message == WM_SYSKEYUP;
    if ((!down && !up) || msg.wParam > 255) return;
    auto& k = keys()[msg.wParam];
    std::uint8_t v = k.load();
    if (down && !(v & down_bit)) v ^= toggle_bit;  // a repeat does not toggle again
    v = down ? std::uint8_t(v | down_bit) : std::uint8_t(v & ~down_bit);
    k.store(v);
}

}  // namespace detail
}  // namespace ce
