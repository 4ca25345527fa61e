// A small stand-in for the splash picture: a 24-bit BMP whose top half is
// one colour and bottom half another, so a picture drawn upside down or
// shifted shows.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace launcher_testing {

// Colours as 0x00RRGGBB.
inline constexpr std::uint32_t placeholder_top = 0xFF0000;
inline constexpr std::uint32_t placeholder_bottom = 0x0000FF;

inline void write_placeholder_bmp(const std::filesystem::path& path, int width, int height) {
    const int row = (width * 3 + 3) / 4 * 4;
    const std::uint32_t data_size = std::uint32_t(row * height);
    std::vector<std::uint8_t> b;
    auto u16 = [&](std::uint32_t v) {
        b.push_back(std::uint8_t(v));
        b.push_back(std::uint8_t(v >> 8));
    };
    auto u32 = [&](std::uint32_t v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    };
    b.push_back('B');
    b.push_back('M');
    u32(54 + data_size);
    u32(0);
    u32(54);
    u32(40);
    u32(std::uint32_t(width));
    u32(std::uint32_t(height));  // bottom-up rows
    u16(1);
    u16(24);
    u32(0);
    u32(data_size);
    u32(2835);
    u32(2835);
    u32(0);
    u32(0);
    for (int y = height - 1; y >= 0; --y) {
        const std::uint32_t c = y < height / 2 ? placeholder_top : placeholder_bottom;
        int written = 0;
        for (int x = 0; x < width; ++x, written += 3) {
            b.push_back(std::uint8_t(c));
            b.push_back(std::uint8_t(c >> 8));
            b.push_back(std::uint8_t(c >> 16));
        }
        for (; written < row; ++written) b.push_back(0);
    }
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

}  // namespace launcher_testing
