#include "foundation/platform_detection.h"

#include "foundation/log.h"
#include "foundation/text.h"
#include "platform/system/system_info.h"

#include <atomic>

namespace {

// 0 not asked yet, 1 no, 2 yes.
std::atomic<int> smartphone_answer{0};
std::atomic<int> new_shell_answer{0};

}  // namespace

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
    if (smartphone_answer.load() == 0) smartphone_answer.store(static_capability_is_smartphone() ? 2 : 1);
    return smartphone_answer.load() == 2;
}

bool is_new_shell() {
    if (new_shell_answer.load() == 0) {
        bool answer = static_capability_is_smartphone();
        if (!answer) {
            ce::OSVERSIONINFO version{};
            version.dwOSVersionInfoSize = sizeof version;
            answer = ce::GetVersionEx(&version) && version.dwMajorVersion > 4;
        }
        new_shell_answer.store(answer ? 2 : 1);
    }
    return new_shell_answer.load() == 2;
}

void forget_platform_detection_for_testing() {
    smartphone_answer.store(0);
    new_shell_answer.store(0);
}
