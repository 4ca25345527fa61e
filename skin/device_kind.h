// Which kind of handheld the skin is drawn on. Skins admit devices by the
// letters "S" (Smartphone) and "P" (every other device).
#pragma once

namespace skin {

// True when the platform calls itself a Smartphone (SystemParametersInfo,
// platform type, compared without regard to case).
bool device_is_smartphone();

}  // namespace skin
