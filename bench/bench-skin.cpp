// Costs of skin drawing on a 240 x 320 screen: a nine-patch background
// tiled, stretched, masked and alpha-blended, and the ellipsis search of a
// long label, next to one plain copy of the same area as the reference.
#include "platform/device/device.h"
#include "platform/device/special_folders.h"
#include "skin/canvas.h"
#include "skin/font.h"
#include "skin/hdc_selector.h"
#include "skin/picture_cache.h"
#include "skin/screen_metrics.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

constexpr int kWidth = 240, kHeight = 268;

// A 24-bit bottom-up BMP whose pixels come from colour(x, y).
template <class Colour>
void write_bmp(const std::filesystem::path& file, int w, int h, Colour colour) {
    const int pitch = (w * 3 + 3) & ~3;
    const std::uint32_t size = 54 + std::uint32_t(pitch * h);
    std::string b(size, '\0');
    auto put32 = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + std::size_t(i)] = char((v >> (8 * i)) & 0xFF);
    };
    b[0] = 'B';
    b[1] = 'M';
    put32(2, size);
    put32(10, 54);
    put32(14, 40);
    put32(18, std::uint32_t(w));
    put32(22, std::uint32_t(h));
    b[26] = 1;
    b[28] = 24;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::uint32_t c = colour(x, y);  // 0xRRGGBB
            const std::size_t at = 54 + std::size_t((h - 1 - y) * pitch + x * 3);
            b[at] = char(c & 0xFF);
            b[at + 1] = char((c >> 8) & 0xFF);
            b[at + 2] = char((c >> 16) & 0xFF);
        }
    std::ofstream(file, std::ios::binary) << b;
}

struct Device {
    std::filesystem::path root;
    Device() {
        char tmpl[] = "/tmp/voxtrel-bench-skin-XXXXXX";
        root = ::mkdtemp(tmpl);
        ce::set_device_root(root);
        ce::create_device_folders();
        std::filesystem::create_directories(root / "Skin");
        auto frame = [](int x, int y) { return std::uint32_t((x * 10) << 16 | (y * 10) << 8 | 0x80); };
        write_bmp(root / "Skin" / "frame.bmp", 24, 24, frame);
        write_bmp(root / "Skin" / "masked.bmp", 24, 24, frame);
        write_bmp(root / "Skin" / "masked_1.bmp", 24, 24, [](int x, int y) { return (x + y) % 3 ? 0xFFFFFFu : 0u; });
        write_bmp(root / "Skin" / "glow.bmp", 24, 24, frame);
        write_bmp(root / "Skin" / "glow_8.bmp", 24, 24, [](int x, int) { return std::uint32_t(x * 10); });
    }
    ~Device() {
        skin::release_screen_dc();
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
};

Device& device() {
    static Device d;
    return d;
}

struct Target {
    ce::HBITMAP bitmap = ce::CreateCompatibleBitmap(skin::get_screen_dc(), kWidth, kHeight);
    skin::HDCSelector selector{nullptr, bitmap};
    skin::Canvas canvas{selector.dc(), {0, 0}, {kWidth, kHeight}};
};

skin::PictureRef background(const char* name, bool stretch) {
    skin::PictureRef ref = skin::PictureRef::load(
        std::u16string(u"\\Skin\\") + std::u16string(name, name + std::char_traits<char>::length(name)), stretch, 1);
    ref.set_inner_min({8, 8});
    ref.set_inner_max({16, 16});
    return ref;
}

void plain_copy_of_the_area(benchmark::State& state) {
    device();
    Target source, target;
    for (auto _ : state)
        ce::BitBlt(target.selector.dc(), 0, 0, kWidth, kHeight, source.selector.dc(), 0, 0, ce::SRCCOPY);
}
BENCHMARK(plain_copy_of_the_area);

void nine_patch(benchmark::State& state, const char* name, bool stretch) {
    device();
    const skin::PictureRef ref = background(name, stretch);
    Target target;
    for (auto _ : state) ref.draw(target.canvas, {0, 0}, {kWidth, kHeight});
}
BENCHMARK_CAPTURE(nine_patch, tiled, "frame", false);
BENCHMARK_CAPTURE(nine_patch, stretched, "frame", true);
BENCHMARK_CAPTURE(nine_patch, masked_tiled, "masked", false);
BENCHMARK_CAPTURE(nine_patch, alpha_stretched, "glow", true);

void ellipsis_of_a_long_label(benchmark::State& state) {
    device();
    skin::FontDescription description(1);
    description.parse(u"10 0 0 0 DejaVu Sans");
    const skin::FontRef font(description);
    const std::u16string text(200, u'W');
    for (auto _ : state) benchmark::DoNotOptimize(font.ellipsis_prefix_length(text, 120));
}
BENCHMARK(ellipsis_of_a_long_label);

}  // namespace

BENCHMARK_MAIN();
