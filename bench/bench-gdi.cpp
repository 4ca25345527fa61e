// Drawing costs of the software GDI on a 240 x 320 screen, next to a plain
// copy of one frame's memory as the reference.
#include "platform/display/display.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/image_decoder.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

using namespace ce;

constexpr int kWidth = 240, kHeight = 320;

struct Bitmap {
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bmp;
    HGDIOBJ old;
    Bitmap(int w, int h) : bmp(CreateCompatibleBitmap(dc, w, h)), old(SelectObject(dc, bmp)) {}
    ~Bitmap() {
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(bmp);
    }
};

void frame_memcpy(benchmark::State& state) {
    std::vector<std::uint32_t> a(kWidth * kHeight), b(kWidth * kHeight);
    for (auto _ : state) {
        std::memcpy(b.data(), a.data(), a.size() * 4);
        benchmark::DoNotOptimize(b.data());
    }
}
BENCHMARK(frame_memcpy);

void blit_copy_frame(benchmark::State& state) {
    Bitmap src(kWidth, kHeight), dst(kWidth, kHeight);
    for (auto _ : state) BitBlt(dst.dc, 0, 0, kWidth, kHeight, src.dc, 0, 0, SRCCOPY);
}
BENCHMARK(blit_copy_frame);

void blit_masked_frame(benchmark::State& state) {
    Bitmap mask(kWidth, kHeight), image(kWidth, kHeight), dst(kWidth, kHeight);
    for (auto _ : state) {
        BitBlt(dst.dc, 0, 0, kWidth, kHeight, mask.dc, 0, 0, SRCPAINT);
        BitBlt(dst.dc, 0, 0, kWidth, kHeight, image.dc, 0, 0, SRCAND);
    }
}
BENCHMARK(blit_masked_frame);

void stretch_double_frame(benchmark::State& state) {
    Bitmap src(kWidth / 2, kHeight / 2), dst(kWidth, kHeight);
    for (auto _ : state) StretchBlt(dst.dc, 0, 0, kWidth, kHeight, src.dc, 0, 0, kWidth / 2, kHeight / 2, SRCCOPY);
}
BENCHMARK(stretch_double_frame);

void draw_text_line(benchmark::State& state) {
    Bitmap dst(kWidth, 40);
    LOGFONTW lf;
    lf.lfHeight = -16;
    std::memcpy(lf.lfFaceName, u"Tahoma", 7 * sizeof(char16_t));
    HFONT font = CreateFontIndirectW(&lf);
    HGDIOBJ old = SelectObject(dst.dc, font);
    SetBkMode(dst.dc, TRANSPARENT);
    for (auto _ : state) {
        RECT r{0, 0, kWidth, 40};
        DrawTextW(dst.dc, u"Recording 2026-12-21 14:22.mp3", -1, &r, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    }
    SelectObject(dst.dc, old);
    DeleteObject(font);
}
BENCHMARK(draw_text_line);

void decode_bmp_24(benchmark::State& state) {
    const int w = kWidth, h = kHeight;
    const std::size_t stride = (w * 3 + 3) & ~3u;
    std::vector<std::uint8_t> f(54 + stride * h, 0x80);
    auto put32 = [&](std::size_t at, std::uint32_t v) { std::memcpy(&f[at], &v, 4); };
    f[0] = 'B';
    f[1] = 'M';
    put32(10, 54);
    put32(14, 40);
    put32(18, w);
    put32(22, h);
    put32(26, 1 | (24 << 16));
    put32(30, 0);
    for (auto _ : state) benchmark::DoNotOptimize(gdi::decode_image(f));
}
BENCHMARK(decode_bmp_24);

}  // namespace

BENCHMARK_MAIN();
