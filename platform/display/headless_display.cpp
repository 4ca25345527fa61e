// The screen as a framebuffer in memory; input arrives only by injection
// (post_event), as devicectl tap, key and type will do.
#include "platform/display/display_backends_internal.h"

namespace ce {
namespace {

class HeadlessDisplay final : public Display {
public:
    using Display::Display;
    std::string backend() const override { return "headless"; }
};

}  // namespace

std::unique_ptr<Display> make_headless_display(const DisplayConfig& config) {
    return std::make_unique<HeadlessDisplay>(config);
}

}  // namespace ce
