// The costs every log line and every settings read pay: get_log with logging
// off (it reads the "Log" switch each time) under 5 us, a registry value read
// under 20 us. A stat() of the registry file is the reference of the run.
#include "foundation/log.h"
#include "foundation/registry.h"
#include "platform/device/special_folders.h"
#include "platform/registry/registry.h"
#include "tests/support/temp_device.h"

#include <benchmark/benchmark.h>
#include <sys/stat.h>

namespace {

const std::u16string quarn = u"HKEY_CURRENT_USER\\Software\\QUARN";

testing_support::TempDevice& device() {
    static testing_support::TempDevice d;
    static bool ready = [] {
        ce::create_device_folders();
        write_registry_dword(quarn, u"Log", 0);
        write_registry_dword(quarn + u"\\QUARN Voxtrel", u"Quality", 3);
        return true;
    }();
    (void)ready;
    return d;
}

void reference_stat(benchmark::State& state) {
    device();
    const std::string db = ce::registry_database_path();
    struct stat st;
    for (auto _ : state) benchmark::DoNotOptimize(::stat(db.c_str(), &st));
}

void log_call_logging_off(benchmark::State& state) {
    device();
    for (auto _ : state) get_log() << u"Document::refresh " << 42 << u"\n";
    state.SetLabel("target < 5 us per get_log + 3 operators");
}

void log_call_switch_key_missing(benchmark::State& state) {
    device();
    ce::RegDeleteKey(ce::HKEY_CURRENT_USER, u"Software\\QUARN");
    for (auto _ : state) get_log() << u"x\n";
    write_registry_dword(quarn, u"Log", 0);
    write_registry_dword(quarn + u"\\QUARN Voxtrel", u"Quality", 3);
    state.SetLabel("target < 5 us");
}

void registry_dword_read(benchmark::State& state) {
    device();
    std::uint32_t v = 0;
    for (auto _ : state) benchmark::DoNotOptimize(read_registry_dword(quarn + u"\\QUARN Voxtrel", u"Quality", v));
    state.SetLabel("target < 20 us (open, probe, read, close)");
}

void registry_query_on_open_key(benchmark::State& state) {
    device();
    ce::HKEY key = nullptr;
    ce::RegOpenKeyEx(ce::HKEY_CURRENT_USER, u"Software\\QUARN\\QUARN Voxtrel", 0, 0, &key);
    for (auto _ : state) {
        ce::DWORD v = 0, size = 4, type = 0;
        benchmark::DoNotOptimize(
            ce::RegQueryValueEx(key, u"Quality", nullptr, &type, reinterpret_cast<ce::BYTE*>(&v), &size));
    }
    ce::RegCloseKey(key);
}

void registry_dword_write(benchmark::State& state) {
    device();
    std::uint32_t i = 0;
    for (auto _ : state) write_registry_dword(quarn + u"\\Bench", u"Counter", ++i);
    state.SetLabel("one committed transaction each");
}

BENCHMARK(reference_stat);
BENCHMARK(log_call_logging_off);
BENCHMARK(log_call_switch_key_missing);
BENCHMARK(registry_dword_read);
BENCHMARK(registry_query_on_open_key);
BENCHMARK(registry_dword_write);

}  // namespace

BENCHMARK_MAIN();
