#include "foundation/platform_detection.h"

#include "foundation/log.h"
#include "foundation/text.h"
#include "platform/system/system_info.h"

bool static_capability_is_smartphone() {
    char16_t buffer[200] = {};
    std::u16string text;
    if (ce::SystemParametersInfo(ce::SPI_GETPLATFORMTYPE, sizeof buffer, buffer, 0)) {
        buffer[199] = 0;
        text = buffer;
    }
    get_log() << u"static_capability_is_smartphone=" << text << u"\n";
    return to_lower(text) == u"smartphone";
}

bool is_smartphone() {
    static const bool answer = static_capability_is_smartphone();
    return answer;
}

bool is_new_shell() {
    static const bool answer = [] {
        if (static_capability_is_smartphone()) return true;
        ce::OSVERSIONINFO version{};
        version.dwOSVersionInfoSize = sizeof version;
        return ce::GetVersionEx(&version) && version.dwMajorVersion > 4;
    }();
    return answer;
}
