// The loudspeaker switch: a session with the telephony service's phone
// devices that puts their speaker hook switch into speaker mode while a
// call is recorded with the Speaker setting, and back on hook after.
#pragma once

#include "platform/phone/tapi.h"

#include <cstdint>

class SpeakerPhone {
public:
    SpeakerPhone();   // phoneInitializeEx; ready when it succeeds
    ~SpeakerPhone();  // phoneShutdown when initialised
    SpeakerPhone(const SpeakerPhone&) = delete;
    SpeakerPhone& operator=(const SpeakerPhone&) = delete;

    bool is_ready() const { return ready_; }
    // Every phone device in turn; one that fails a step is skipped.
    void set_speaker(bool on);

private:
    uint32_t devices_ = 0;
    uint32_t api_version_ = ce::TAPI_CURRENT_VERSION;
    ce::HPHONEAPP app_ = nullptr;
    bool ready_ = false;
};
