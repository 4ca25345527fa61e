#include "skin/cursor.h"

namespace skin {

namespace {

struct CursorName {
    const char16_t* name;
    ce::LPCWSTR id;
};

const CursorName cursor_names[] = {
    {u"ARROW", ce::IDC_ARROW},     {u"HAND", ce::IDC_HAND},
    {u"IBEAM", ce::IDC_IBEAM},     {u"SIZENESW", ce::IDC_SIZENESW},
    {u"SIZENS", ce::IDC_SIZENS},   {u"SIZENWSE", ce::IDC_SIZENWSE},
    {u"SIZEWE", ce::IDC_SIZEWE},   {u"WAIT", ce::IDC_WAIT},
    {u"SIZEALL", ce::IDC_SIZEALL}, {u"NO", ce::IDC_NO},
    {u"HELP", ce::IDC_HELP},       {u"APPSTARTING", ce::IDC_APPSTARTING},
};

}  // namespace

bool CursorRep::parse(const std::u16string& name) {
    for (const CursorName& entry : cursor_names) {
        if (name == entry.name) {
            cursor_ = ce::LoadCursorW(nullptr, entry.id);
            return cursor_ != nullptr;
        }
    }
    cursor_ = nullptr;
    return false;
}

void CursorRep::apply() const {
    static const ce::HCURSOR arrow = ce::LoadCursorW(nullptr, ce::IDC_ARROW);
    ce::SetCursor(cursor_ ? cursor_ : arrow);
}

}  // namespace skin
