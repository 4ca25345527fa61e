// skinc: compiles a skin source into a compiled skin file, or prints a
// compiled skin file back as source.
//
//   skinc [--no-picture-check] SOURCE -o OUTPUT
//   skinc --dump SKINFILE
#include "platform/kernel/host_text.h"
#include "skin/skin_file.h"
#include "tools/skinc/skin_dump.h"
#include "tools/skinc/skin_source.h"
#include "tools/skinc/skin_writer.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

int usage() {
    std::cerr << "usage: skinc [--no-picture-check] SOURCE -o OUTPUT\n"
                 "       skinc --dump SKINFILE\n";
    return 2;
}

bool read_file(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

int dump(const std::string& path) {
    std::string bytes;
    if (!read_file(path, bytes)) {
        std::cerr << "skinc: cannot read " << path << "\n";
        return 1;
    }
    const skin::SkinFile file(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    if (!file.has_skin()) {
        std::cerr << "skinc: " << path << " holds no valid skin\n";
        return 1;
    }
    std::cout << skinc::dump_skin(file);
    return 0;
}

struct ImageSize {
    int64_t width = 0;
    int64_t height = 0;
};

// The pixel size from a BMP file's header (core or info header; a negative
// height marks a top-down image); nothing when the header cannot be read.
std::optional<ImageSize> bmp_size(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    uint8_t h[26] = {};
    if (!in.read(reinterpret_cast<char*>(h), sizeof h) || h[0] != 'B' || h[1] != 'M') return std::nullopt;
    auto le = [&](int at, int bytes) {
        uint32_t v = 0;
        for (int i = bytes - 1; i >= 0; --i) v = v << 8 | h[at + i];
        return v;
    };
    const uint32_t header = le(14, 4);
    if (header == 12) return ImageSize{le(18, 2), le(20, 2)};
    if (header < 40) return std::nullopt;
    const int64_t height = static_cast<int32_t>(le(22, 4));
    return ImageSize{static_cast<int32_t>(le(18, 4)), height < 0 ? -height : height};
}

// Every picture property's rectangle lies inside its picture; the image's
// size is read only for pictures that properties use.
void check_geometry(const skinc::Node& node, const skinc::SkinSource& skin,
                    const std::vector<std::optional<ImageSize>>& sizes, skinc::Diagnostics& diag) {
    for (const auto& p : node.properties) {
        if (p.table != skin::format::Table::Picture) continue;
        const auto index = static_cast<std::size_t>(p.picture.picture_index);
        if (index >= sizes.size()) continue;
        const skin::SkinPoint& end = p.picture.outer_max;
        if (!sizes[index]) {
            diag.error(p.line, "picture " + skin.pictures[index].id + " is not a BMP file whose size can be read");
        } else if (end.x > sizes[index]->width || end.y > sizes[index]->height) {
            diag.error(p.line, "picture " + ce::to_host_text(p.name) + ": the rectangle ends at " +
                                   std::to_string(end.x) + " " + std::to_string(end.y) + ", outside picture " +
                                   skin.pictures[index].id + " (" + std::to_string(sizes[index]->width) + " x " +
                                   std::to_string(sizes[index]->height) + ")");
        }
    }
    for (const auto& c : node.controls) check_geometry(c, skin, sizes, diag);
}

// Every picture needs its image file beside the source; masks are optional.
void check_pictures(const skinc::SkinSource& skin, const std::filesystem::path& folder, skinc::Diagnostics& diag) {
    std::vector<std::optional<ImageSize>> sizes;
    bool all_found = true;
    for (const auto& p : skin.pictures) {
        std::string relative = ce::to_host_text(p.text);
        for (char& c : relative) {
            if (c == '\\') c = '/';
        }
        const std::filesystem::path image = folder / (relative + ".bmp");
        if (!std::filesystem::is_regular_file(image)) {
            diag.error(p.line, "picture file " + image.string() + " not found");
            all_found = false;
        }
        sizes.push_back(bmp_size(image));
    }
    if (!all_found) return;
    for (const auto& f : skin.forms) check_geometry(f, skin, sizes, diag);
    for (const auto& k : skin.kinds) check_geometry(k, skin, sizes, diag);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 2 && args[0] == "--dump") return dump(args[1]);
    bool picture_check = true;
    std::string source, output;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--no-picture-check") {
            picture_check = false;
        } else if (args[i] == "-o" && i + 1 < args.size()) {
            output = args[++i];
        } else if (source.empty() && !args[i].empty() && args[i][0] != '-') {
            source = args[i];
        } else {
            return usage();
        }
    }
    if (source.empty() || output.empty()) return usage();

    std::string text;
    if (!read_file(source, text)) {
        std::cerr << "skinc: cannot read " << source << "\n";
        return 1;
    }
    skinc::Diagnostics diag;
    diag.file = source;
    const skinc::SkinSource skin = skinc::parse_skin_source(text, diag);
    if (!diag.failed() && picture_check) check_pictures(skin, std::filesystem::path(source).parent_path(), diag);
    for (const auto& w : diag.warnings) std::cerr << w << "\n";
    for (const auto& e : diag.errors) std::cerr << e << "\n";
    if (diag.failed()) return 1;

    skinc::WriteError error;
    const std::vector<uint8_t> bytes = skinc::write_skin(skin, error);
    if (bytes.empty()) {
        diag.error(error.line, error.message);
        std::cerr << diag.errors.back() << "\n";
        return 1;
    }
    // What the program will see: a file the reader rejects is our own fault.
    if (!skin::SkinFile(bytes).has_skin()) {
        std::cerr << "skinc: internal error: the compiled skin fails the reader's checks\n";
        return 1;
    }
    const std::string temporary = output + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out.flush()) {
            std::cerr << "skinc: cannot write " << output << "\n";
            return 1;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temporary, output, ec);
    if (ec) {
        std::cerr << "skinc: cannot write " << output << ": " << ec.message() << "\n";
        return 1;
    }
    return 0;
}
