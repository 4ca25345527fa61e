// A storage card declared with a size, holding 10,000 files in 100 folders:
// a free-space query reads the card's running count (target: far below the
// walk of the whole card, the reference of the run), and a write on the card
// pays the count's lock on top of a write to main memory.
#include "platform/device/device.h"
#include "platform/fs/card_space.h"
#include "platform/fs/files.h"
#include "tests/support/temp_device.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

testing_support::TempDevice& device() {
    static testing_support::TempDevice d([] {
        auto profile = ce::default_device_profile();
        profile.set("storage_cards", "Storage Card:512");
        return profile;
    }());
    static bool ready = [] {
        const std::string line(100, 'r');
        for (int folder = 0; folder < 100; ++folder) {
            fs::path dir = d.host("Storage Card/My Voxtrel/" + std::to_string(folder));
            fs::create_directories(dir);
            for (int file = 0; file < 100; ++file) std::ofstream(dir / (std::to_string(file) + ".wav")) << line;
        }
        fs::create_directories(d.host("My Documents"));
        return true;
    }();
    (void)ready;
    return d;
}

void reference_walk_whole_card(benchmark::State& state) {
    const fs::path card = device().host("Storage Card");
    for (auto _ : state) benchmark::DoNotOptimize(ce::host_bytes(card));
    state.SetLabel("what every free-space query cost before the count");
}

void free_space_on_sized_card(benchmark::State& state) {
    device();
    std::uint64_t free = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(ce::GetDiskFreeSpaceExW(u"\\Storage Card\\My Voxtrel", &free, nullptr, nullptr));
    state.SetLabel("10,000 files; reads the running count");
}

void count_rebuilt_after_a_change_from_outside(benchmark::State& state) {
    device();
    for (auto _ : state) {
        state.PauseTiming();
        std::error_code ec;
        fs::remove(ce::device_state_dir() / "cards" / "Storage Card.used", ec);
        state.ResumeTiming();
        std::uint64_t free = 0;
        benchmark::DoNotOptimize(ce::GetDiskFreeSpaceExW(u"\\Storage Card", &free, nullptr, nullptr));
    }
    state.SetLabel("one walk, then the count again");
}

void write_4k(benchmark::State& state, const char16_t* path) {
    device();
    ce::HANDLE h = ce::CreateFileW(path, ce::GENERIC_WRITE, 0, ce::CREATE_ALWAYS, 0);
    std::string block(4096, 'w');
    std::int64_t n = 0;
    for (auto _ : state) {
        ce::DWORD written = 0;
        // Grow to 4 MB, then start again at the front (overwriting needs no room).
        if (++n % 1024 == 0) ce::SetFilePointer(h, 0, nullptr, ce::FILE_BEGIN);
        ce::WriteFile(h, block.data(), 4096, &written);
    }
    ce::CloseHandle(h);
    ce::DeleteFileW(path);
}

void write_4k_main_memory(benchmark::State& state) {
    write_4k(state, u"\\My Documents\\bench.wav");
}
void write_4k_sized_card(benchmark::State& state) {
    write_4k(state, u"\\Storage Card\\bench.wav");
    state.SetLabel("counted against the card");
}

BENCHMARK(reference_walk_whole_card);
BENCHMARK(free_space_on_sized_card);
BENCHMARK(count_rebuilt_after_a_change_from_outside);
BENCHMARK(write_4k_main_memory);
BENCHMARK(write_4k_sized_card);

}  // namespace

BENCHMARK_MAIN();
