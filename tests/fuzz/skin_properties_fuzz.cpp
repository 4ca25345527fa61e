// Loads arbitrary bytes as a skin through Properties: scale choice, picture
// names, font descriptions, the form-variant walk and typed lookups of every
// control the chosen variants hold. Lookups are made only where the skin
// has the node, so the fatal reports of a broken skin never run.
#include "platform/device/device.h"
#include "skin/properties.h"
#include "skin/screen_metrics.h"

#include <sanitizer/lsan_interface.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

volatile std::size_t sink;

const fs::path& root() {
    static fs::path r = [] {
        char tmpl[] = "/tmp/voxtrel-fuzz-device-XXXXXX";
        fs::path p = ::mkdtemp(tmpl);
        ce::set_device_root(p);
        fs::create_directories(p / ".device");
        fs::create_directories(p / "Skin");
        // The pictures the seed skins name, one white pixel each.
        const unsigned char bmp[58] = {'B', 'M', 58, 0, 0, 0, 0, 0, 0,  0, 54, 0, 0, 0, 40,  0,   0,   0, 1, 0,
                                       0,   0,   1,  0, 0, 0, 1, 0, 24, 0, 0,  0, 0, 0, 4,   0,   0,   0, 0, 0,
                                       0,   0,   0,  0, 0, 0, 0, 0, 0,  0, 0,  0, 0, 0, 255, 255, 255, 0};
        for (const char* name : {"frame", "icon", "glow", "p", "a"})
            std::ofstream(p / "Skin" / (std::string(name) + ".bmp"), std::ios::binary)
                .write(reinterpret_cast<const char*>(bmp), sizeof bmp);
        // fontconfig keeps what it allocates for its configuration for the
        // process's life; that first load is not a leak of ours.
        __lsan_disable();
        { const skin::FontRef warm{skin::FontDescription(1)}; }
        __lsan_enable();
        static fs::path to_remove = p;
        std::atexit([] {
            skin::release_screen_dc();
            std::error_code ec;
            fs::remove_all(to_remove, ec);
        });
        return p;
    }();
    return r;
}

void lookups(skin::Properties& p, const std::u16string& form, const std::u16string& control) {
    for (const char16_t* name : {u"Size", u"Position", u"Text", u"Normal", u"Picture", u"Cursor", u""}) {
        sink = sink + std::size_t(p.get_int(form, control, name, 0)) +
               std::size_t(p.get_scaled_int(form, control, name, 0));
        sink = sink + std::size_t(p.get_point(form, control, name, {}).x) + p.get_color(form, control, name, {}).red;
        sink = sink + p.get_string(form, control, name, u"").size();
        sink = sink + (p.get_cursor(form, control, name, {}).handle() != nullptr);
        sink = sink + (p.get_picture(form, control, name, {}).picture() != nullptr);
        sink = sink + (p.get_font(form, control, name, {}).rep() != nullptr);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fs::path file = root() / "Skin" / "f.skin";
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), std::streamsize(size));
    skin::Properties p(u"\\Skin\\f.skin", {240, 320}, {240, 268});
    sink = sink + p.check_version(u"Voxtrel_1.01", {240, 320}) + p.check_version(u"", {480, 640});
    if (!p.has_skin()) return 0;
    const skin::SkinFile& header = *p.impl().header();
    header.visit_forms([&](const skin::SkinNode& node) {
        const std::u16string form = node.name();
        if (!p.impl().select_form(form)) return;
        sink = sink + std::size_t(p.get_form_int(form, u"Fullscreen", 0)) +
               std::size_t(p.get_form_point(form, u"Size", {}).y);
        sink = sink + (p.get_form_picture(form, u"Background", {}).picture() != nullptr);
        const skin::SkinNode variant = p.impl().find_form_node(form);
        const int count = p.get_control_count(form);
        for (int i = 0; i < count; ++i) {
            const skin::ControlEntry entry = p.get_control_entry(form, i);
            if (variant.find_control(entry.name)) lookups(p, form, entry.name);
            if (!entry.kind.empty() && header.find_kind(entry.kind)) lookups(p, u"", entry.kind);
        }
    });
    return 0;
}
