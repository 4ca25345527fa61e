#include "skin/hdc_selector.h"

#include "foundation/log.h"

namespace skin {

HDCSelector::HDCSelector(ce::HDC dc, ce::HBITMAP bitmap) {
    if (!bitmap) return;
    dc_ = ce::CreateCompatibleDC(dc);
    previous_ = dc_ ? ce::SelectObject(dc_, bitmap) : nullptr;
    if (!previous_) fatal_error(u"HDCSelector::HDCSelector", u"Failed to select bitmap into context");
}

HDCSelector::~HDCSelector() {
    if (!dc_) return;
    ce::SelectObject(dc_, previous_);
    ce::DeleteDC(dc_);
}

}  // namespace skin
