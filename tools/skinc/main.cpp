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

#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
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

// Every picture needs its image file beside the source; masks are optional.
void check_pictures(const skinc::SkinSource& skin, const std::filesystem::path& folder, skinc::Diagnostics& diag) {
    for (const auto& p : skin.pictures) {
        std::string relative = ce::to_host_text(p.text);
        for (char& c : relative) {
            if (c == '\\') c = '/';
        }
        const std::filesystem::path image = folder / (relative + ".bmp");
        if (!std::filesystem::is_regular_file(image)) diag.error(p.line, "picture file " + image.string() + " not found");
    }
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
    if (!diag.failed() && picture_check)
        check_pictures(skin, std::filesystem::path(source).parent_path(), diag);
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
