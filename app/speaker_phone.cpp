#include "app/speaker_phone.h"

namespace {

void ignore_phone_message(ce::DWORD, ce::DWORD, ce::DWORD_PTR, ce::DWORD_PTR, ce::DWORD_PTR, ce::DWORD_PTR) {}

}  // namespace

SpeakerPhone::SpeakerPhone() {
    ce::PHONEINITIALIZEEXPARAMS params{};
    params.dwTotalSize = sizeof params;
    params.dwOptions = ce::PHONEINITIALIZEEXOPTION_USEEVENT;
    ce::DWORD devices = 0;
    ce::DWORD version = 0x20000;
    ready_ = ce::phoneInitializeEx(&app_, nullptr, ignore_phone_message, u"Voxtrel SpeakerPhone", &devices, &version,
                                   &params) == 0;
    if (!ready_) {
        app_ = nullptr;
        return;
    }
    devices_ = devices;
    api_version_ = version;
}

SpeakerPhone::~SpeakerPhone() {
    if (ready_) ce::phoneShutdown(app_);
}

void SpeakerPhone::set_speaker(bool on) {
    if (!ready_) return;
    for (uint32_t d = 0; d < devices_; ++d) {
        ce::DWORD version = 0;
        ce::PHONEEXTENSIONID extension{};
        if (ce::phoneNegotiateAPIVersion(app_, d, 0x10004, 0x20001, &version, &extension) != 0) continue;
        ce::HPHONE phone = nullptr;
        if (ce::phoneOpen(app_, d, &phone, version, 0, 0, ce::PHONEPRIVILEGE_OWNER) != 0) continue;
        ce::phoneSetHookSwitch(phone, ce::PHONEHOOKSWITCHDEV_SPEAKER,
                               on ? ce::PHONEHOOKSWITCHMODE_SPEAKER : ce::PHONEHOOKSWITCHMODE_ONHOOK);
        ce::phoneClose(phone);
    }
}
