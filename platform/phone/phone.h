// The device's telephone: one call at a time on the line "Cellular Line".
// The call model lives in <state>/phone.ini so that every process of the
// device (devicectl, the programs) sees the same call; each change also
// writes the phone state the shell keeps under
// HKEY_LOCAL_MACHINE\System\State\Phone, which fires the persistent
// notifications registered on it.
#pragma once

#include "platform/kernel/types.h"

#include <cstdint>
#include <string>

namespace ce {

constexpr const char16_t* PHONE_LINE_NAME = u"Cellular Line";
constexpr const char16_t* PHONE_STATE_KEY = u"System\\State\\Phone";

// Bits of the "Status" value.
constexpr DWORD PHONE_STATUS_INCOMING_CALL = 0x00010000;  // ringing
constexpr DWORD PHONE_STATUS_CALLING = 0x00020000;        // an outgoing call being set up
constexpr DWORD PHONE_STATUS_CALL_TALKING = 0x20000000;   // a call is connected

enum class PhoneCallState { none, ringing, dialing, connected };
enum class PhoneCallDirection { none = 0, incoming = 1, outgoing = 2 };

struct PhoneCall {
    PhoneCallState state = PhoneCallState::none;
    // Counts the calls the device has had, so that a handle to an ended call
    // never reads the next one.
    std::uint32_t id = 0;
    PhoneCallDirection direction = PhoneCallDirection::none;
    std::u16string number;
    std::u16string name;
};

PhoneCall current_phone_call();

// Each returns false with a reason when the call model does not allow the
// step (a call already there, no call to connect or end) or the state
// cannot be written.
bool phone_incoming_call(const std::u16string& number, const std::u16string& name, std::string* error);
bool phone_outgoing_call(const std::u16string& number, const std::u16string& name, std::string* error);
bool phone_connect_call(std::string* error);
bool phone_hang_up(std::string* error);

// The phone's hook-switch devices (handset 1, speaker 2, headset 4) and
// their modes (on hook 1, microphone 2, speaker 4, both 8; every device
// starts on hook). They belong to the phone, not to a call, so they stay as
// set across calls. The telephony service's phoneSetHookSwitch sets them.
DWORD phone_hook_switch_mode(DWORD device);
// Every device named in `devices` gets the mode; false when the state
// cannot be written.
bool phone_set_hook_switch_mode(DWORD devices, DWORD mode);
// The loudspeaker: on while the speaker device's mode is speaker, or
// microphone and speaker.
bool phone_speaker_on();

}  // namespace ce
