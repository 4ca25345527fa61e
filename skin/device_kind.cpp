#include "skin/device_kind.h"

#include "foundation/platform_detection.h"

namespace skin {

bool device_is_smartphone() {
    return is_smartphone();
}

}  // namespace skin
