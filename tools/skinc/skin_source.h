// The readable skin source (see README.md beside this file) as parsed by
// skinc, before it is laid out into a compiled skin file.
#pragma once

#include "skin/skin_file.h"
#include "skin/skin_format.h"

#include <cstdint>
#include <string>
#include <vector>

namespace skinc {

struct Diagnostics {
    std::vector<std::string> errors;
    std::vector<std::string> warnings;
    std::string file;  // shown before ":line:"

    void error(int line, const std::string& message);
    void warning(int line, const std::string& message);
    bool failed() const { return !errors.empty(); }
};

struct Property {
    skin::format::Table table = skin::format::Table::Integer;
    std::u16string name;
    int line = 0;
    int32_t integer = 0;        // Integer value, or the font index
    skin::SkinPoint point;      // Point (i16 range)
    std::u16string text;        // String value
    skin::SkinPicture picture;  // Picture (u16 coordinates, index < 256)
    skin::SkinColor color;
    std::string list_id;  // Picture and Font: the picture or font named
};

struct Node {
    std::u16string name;
    std::u16string kind;  // controls: the kind named in the control list
    int line = 0;
    std::vector<Property> properties;
    std::vector<Node> controls;  // forms: in creation order
};

struct NamedText {
    std::string id;  // the name the source refers to it by
    std::u16string text;
    int line = 0;
};

struct SkinSource {
    std::u16string version;
    std::u16string platforms;
    std::vector<skin::LayoutSize> layouts;
    std::vector<NamedText> pictures;  // text: the picture's path without extension
    std::vector<NamedText> fonts;     // text: the font description
    std::vector<Node> forms;
    std::vector<Node> kinds;
};

// Parses UTF-8 source text; problems go to diag with their line numbers.
SkinSource parse_skin_source(const std::string& text, Diagnostics& diag);

// Checks a font description as the skin reader will parse it: four integers
// (size, bold, italic, underline) separated by blanks, then the face.
// Returns an empty string when it is good, else what is wrong.
std::string check_font_description(const std::u16string& description);

}  // namespace skinc
