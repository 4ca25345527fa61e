// Automatic call recording and the phone: pending the telephony side.
#include "app/document.h"

#include "foundation/app_notification.h"
#include "foundation/log.h"
#include "foundation/path.h"

void Document::set_auto_record(bool on) {
    auto_record = on && false;
}

int32_t Document::current_call_state(std::u16string&, std::u16string&) {
    return 0;
}

std::u16string Document::caller_prefix(const std::u16string& caller) {
    return caller;
}

void Document::switch_speaker(bool on) {
    speaker_switched_ = on;
}
