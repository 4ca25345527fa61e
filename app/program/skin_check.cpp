#include "app/program/skin_check.h"

#include "foundation/file_stream.h"
#include "foundation/path.h"
#include "foundation/text.h"

#include <string>
#include "skin/properties.h"

namespace program {

std::u16string skin_failure_text(const skin::Properties& properties, const std::u16string& path,
                                 const std::u16string& tag, skin::Point screen) {
    if (properties.check_version(tag, screen)) return {};
    const std::u16string lead = u"Skin failed to load, because ";
    const std::u16string file = get_expanded_path(path);
    if (!properties.has_skin()) {
        // A file that exists but did not load is short, broken, or lists a
        // picture that is missing: either way the installation is damaged.
        if (!file_exists(file)) return lead + u"the file " + file + u" is missing";
        return lead + u"the file " + file + u" is damaged or incomplete";
    }
    const skin::SkinFile* header = properties.impl().header();
    if (!skin::letters_admit_device(header->platform_letters())) return lead + u"it is made for another kind of device";
    if (!tag.empty() && header->version_tag() != tag) {
        const std::u16string found = header->version_tag();
        return lead + (found.empty() ? u"it has no version" : u"it is version " + found) +
               u", and this program needs " + tag;
    }
    return lead + u"it has no layout for this " + narrow_to_wide(std::to_string(screen.x)) + u" x " +
           narrow_to_wide(std::to_string(screen.y)) + u" screen";
}

}  // namespace program
