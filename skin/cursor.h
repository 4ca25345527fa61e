// A system cursor named in the skin ("Cursor" property).
#pragma once

#include "platform/gdi/gdi.h"

#include <string>

namespace skin {

class CursorRep {
public:
    CursorRep() = default;

    // The system cursor of an exact, case-sensitive name ("ARROW", "HAND",
    // "IBEAM", "SIZENESW", "SIZENS", "SIZENWSE", "SIZEWE", "WAIT",
    // "SIZEALL", "NO", "HELP", "APPSTARTING"); an unknown name leaves no
    // cursor and gives false.
    bool parse(const std::u16string& name);
    // Shows the cursor, or the arrow when there is none.
    void apply() const;

    ce::HCURSOR handle() const { return cursor_; }
    bool operator==(const CursorRep&) const = default;

private:
    ce::HCURSOR cursor_ = nullptr;
};

}  // namespace skin
