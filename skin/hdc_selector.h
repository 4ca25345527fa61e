// A memory device context with one bitmap selected, for as long as the
// selector lives: the way a bitmap becomes a blit source or target.
#pragma once

#include "platform/gdi/gdi.h"

namespace skin {

class HDCSelector {
public:
    // Without a bitmap the selector is empty (no device context). Otherwise
    // a memory DC compatible with dc (with the screen when dc is null) with
    // the bitmap selected; a bitmap that cannot be selected is fatal.
    HDCSelector(ce::HDC dc, ce::HBITMAP bitmap);
    ~HDCSelector();
    HDCSelector(const HDCSelector&) = delete;
    HDCSelector& operator=(const HDCSelector&) = delete;

    ce::HDC dc() const { return dc_; }

private:
    ce::HDC dc_ = nullptr;
    ce::HGDIOBJ previous_ = nullptr;
};

}  // namespace skin
