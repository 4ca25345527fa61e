#include "setup/shortcut_names.h"

#include "foundation/file_stream.h"
#include "foundation/log.h"
#include "foundation/path.h"
#include "foundation/platform_detection.h"
#include "foundation/text_map.h"

#ifndef VOXTREL_PORTAL_ID
#define VOXTREL_PORTAL_ID u"QPORTAL"
#endif

namespace {

// A translated name comes from a data file; one that is not a plain file
// name would move the shortcut out of its folder.
bool is_plain_name(const std::u16string& name) {
    if (name.empty() || name == u"." || name == u"..") return false;
    for (char16_t c : name)
        if (c == u'\\' || c == u'/' || c < 0x20) return false;
    return true;
}

}  // namespace

const std::u16string& portal_identifier() {
    static const std::u16string id = VOXTREL_PORTAL_ID;
    return id;
}

void localize_shortcut(const char16_t* install_dir, const std::u16string& english_name,
                       const std::u16string& language_key, Direction direction) {
    if (!install_dir) {
        get_log() << u"Dir is NULL\n";
        return;
    }
    TextMap language;
    if (!language.parse_file(join_path(install_dir, u"chinese.lng"))) {
        get_log() << u"chinese.lng not found\n";
        return;
    }
    // In this library a missing key reads as the key itself.
    const std::u16string portal = language.get(u"PORTAL", u"PORTAL");
    get_log() << u"PORTAL is {" << portal << u"}\n";
    if (portal != portal_identifier()) return;
    const std::u16string translated = language.get(language_key, language_key);
    const std::u16string folder = is_smartphone() ? u"%start_menu%/" : u"%programs%/";
    std::u16string source = folder + english_name + u".lnk";
    std::u16string destination = folder + translated + u".lnk";
    if (direction == Direction::uninstall) std::swap(source, destination);
    const std::u16string from = get_expanded_path(source), to = get_expanded_path(destination);
    get_log() << u"isrc={" << from << u"} idst={" << to << u"}\n";
    if (!is_plain_name(translated)) {
        get_log() << u"Move failed from {" << from << u"} to {" << to << u"}: not a file name\n";
        return;
    }
    FileInfo file(source);
    if (!file.rename_to(destination)) get_log() << u"Move failed from {" << from << u"} to {" << to << u"}\n";
}
