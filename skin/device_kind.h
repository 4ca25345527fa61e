// Which kind of handheld the skin is drawn on. Skins admit devices by the
// letters "S" (Smartphone) and "P" (every other device).
#pragma once

namespace skin {

// The process-wide platform answer (asked of the system once, then kept).
bool device_is_smartphone();

}  // namespace skin
