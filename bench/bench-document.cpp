// The document's recordings list at 10,000 recordings, half in main memory
// and half on a storage card, in 100 folders: the start scan on a stepped
// clock (one directory entry per 1 ms tick) to SCAN_FINISHED, the longest
// single step the GUI thread spends in it (target: below 20 ms), the list's
// memory per recording, and one whole-list rebuild (the synchronous
// FILES_CHANGED of the Refresh command). The reference is a plain walk of
// the same trees that looks at every file once.
#include "app/document.h"
#include "foundation/application.h"
#include "platform/system/clock.h"
#include "platform/window/window.h"
#include "tests/support/temp_device.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int folders_per_place = 50;
constexpr int files_per_folder = 100;

double ms_since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

class Counter : public DocumentListener {
public:
    void on_document_event(const DocumentEvent& event) override {
        if (event.code == DocumentEvent::FILES_CHANGED) ++files_changed;
        if (event.code == DocumentEvent::SCAN_FINISHED) finished = true;
    }
    int files_changed = 0;
    bool finished = false;
};

void make_tree(const fs::path& root, int& age) {
    const auto now = fs::file_time_type::clock::now();
    for (int folder = 0; folder < folders_per_place; ++folder) {
        const fs::path dir = root / ("Day " + std::to_string(folder));
        fs::create_directories(dir);
        for (int file = 0; file < files_per_folder; ++file) {
            const fs::path p = dir / ("Record 2009_10_05 14_03_" + std::to_string(file) + ".mp3");
            std::ofstream(p) << "x";
            fs::last_write_time(p, now - std::chrono::seconds(++age));
        }
    }
}

std::size_t record_bytes(const FileRecord& r) {
    auto heap = [](const std::u16string& s) {
        return s.capacity() > std::u16string().capacity() ? (s.capacity() + 1) * sizeof(char16_t) : 0;
    };
    return sizeof(FileRecord) + heap(r.full_path) + heap(r.file_name) + heap(r.size);
}

}  // namespace

int main() {
    ce::DeviceProfile profile = ce::default_device_profile();
    profile.set("storage_cards", "Storage Card:512");
    profile.set("audio", "null");
    testing_support::TempDevice device(profile);
    int age = 0;
    make_tree(device.host("My Documents/My Voxtrel"), age);
    make_tree(device.host("Storage Card/My Documents/My Voxtrel"), age);
    const int total = 2 * folders_per_place * files_per_folder;

    // Reference: every file of both trees looked at once.
    auto start = Clock::now();
    int walked = 0;
    for (const char* root : {"My Documents/My Voxtrel", "Storage Card/My Documents/My Voxtrel"})
        for (const auto& e : fs::recursive_directory_iterator(device.host(root)))
            if (e.is_regular_file() && fs::last_write_time(e.path()) != fs::file_time_type()) ++walked;
    const double reference_ms = ms_since(start);

    ce::StepClock clock(1000);
    ce::set_clock(&clock);
    double scan_ms = 0, longest_step_ms = 0, rebuild_ms = 0;
    std::size_t longest_at = 0;
    double locations_ms = 0, locations_again_ms = 0;
    bool first_pass = true;
    std::uint32_t device_ms = 0;
    std::size_t listed = 0, list_bytes = 0;
    int files_changed = 0;
    {
        Application app(nullptr, u"BenchDocument");
        Document document;
        Counter counter;
        document.start();
        clock.advance(700);
        const std::uint32_t scan_start = clock.now_ms();
        start = Clock::now();
        while (!counter.finished) {
            clock.advance(1);
            const auto step = Clock::now();
            ce::MSG m;
            while (ce::PeekMessage(&m, nullptr, 0, 0, ce::PM_REMOVE)) ce::DispatchMessage(&m);
            const double took = ms_since(step);
            // The first pass is the start timer: the locations are made
            // (the cards' sizes asked) and the folders queued.
            if (first_pass)
                locations_ms = took;
            else if (took > longest_step_ms) {
                longest_step_ms = took;
                longest_at = document.records.size();
            }
            first_pass = false;
            if (clock.now_ms() - scan_start > 10'000'000) break;
        }
        scan_ms = ms_since(start);
        device_ms = clock.now_ms() - scan_start;
        files_changed = counter.files_changed;
        listed = document.records.size();
        for (const FileRecord& r : document.records) list_bytes += record_bytes(r);
        list_bytes += (document.records.capacity() - document.records.size()) * sizeof(FileRecord);

        start = Clock::now();
        document.refresh_locations();
        locations_again_ms = ms_since(start);

        start = Clock::now();
        document.refresh_files();
        rebuild_ms = ms_since(start);
    }
    ce::set_clock(nullptr);

    std::printf("recordings                 %d (listed %zu, reference walk found %d)\n", total, listed, walked);
    std::printf("scan to SCAN_FINISHED      %.0f ms of device time (1 ms a step), %.1f ms of work\n", double(device_ms),
                scan_ms);
    std::printf("  FILES_CHANGED during it  %d\n", files_changed);
    std::printf("start timer (locations)    %.2f ms; the locations made again %.2f ms\n", locations_ms,
                locations_again_ms);
    std::printf("longest single scan step   %.2f ms at %zu listed (target below 20 ms)\n", longest_step_ms, longest_at);
    std::printf("list memory per recording  %.0f bytes\n",
                double(list_bytes) / double(std::max<std::size_t>(listed, 1)));
    std::printf("one FILES_CHANGED rebuild  %.1f ms (refresh_files of the whole list)\n", rebuild_ms);
    std::printf("reference walk             %.1f ms; scan work / reference %.2f, rebuild / reference %.2f\n",
                reference_ms, scan_ms / reference_ms, rebuild_ms / reference_ms);
    return listed == std::size_t(total) ? 0 : 1;
}
