// Feeds arbitrary text to the skin compiler. Whatever it accepts must give a
// file that the skin reader accepts, and printing that file as source and
// compiling it again must give the same bytes.
#include "skin/skin_file.h"
#include "tools/skinc/skin_dump.h"
#include "tools/skinc/skin_source.h"
#include "tools/skinc/skin_writer.h"

// The compiler's sources belong to the skinc program, not to a library.
#include "tools/skinc/button_checks.cpp"
#include "tools/skinc/label_checks.cpp"
#include "tools/skinc/scroll_checks.cpp"
#include "tools/skinc/skin_dump.cpp"
#include "tools/skinc/skin_source.cpp"
#include "tools/skinc/skin_writer.cpp"

#include <cstdlib>
#include <string>

namespace {

std::vector<uint8_t> compile(const std::string& text, bool& ok) {
    skinc::Diagnostics diag;
    const skinc::SkinSource skin = skinc::parse_skin_source(text, diag);
    ok = !diag.failed();
    if (!ok) return {};
    skinc::WriteError error;
    std::vector<uint8_t> bytes = skinc::write_skin(skin, error);
    ok = !bytes.empty();
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    bool ok = false;
    const std::vector<uint8_t> bytes = compile(std::string(reinterpret_cast<const char*>(data), size), ok);
    if (!ok) return 0;
    const skin::SkinFile file(bytes);
    if (!file.has_skin()) std::abort();
    const std::vector<uint8_t> again = compile(skinc::dump_skin(file), ok);
    if (!ok || again != bytes) std::abort();
    return 0;
}
