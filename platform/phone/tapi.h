// The telephony service: line devices (calls) and phone devices (the
// handset's hook switches), over the device's call model (phone.h).
//
// The device has the line devices its profile lists under `phone_lines`
// (names separated by commas; default "Cellular Line"; empty for none) and
// `phone_devices` phone devices (default 1). Every line shows the one call
// of the call model; every phone device switches the one loudspeaker.
// `tapi = off` in the profile makes the service unavailable: both
// initialisations fail with their NODRIVER code.
//
// Variable-sized results follow the service's size protocol: the caller
// sets dwTotalSize to its buffer's size; a buffer smaller than the fixed
// part fails with STRUCTURETOOSMALL; otherwise the fixed part is filled,
// dwNeededSize tells what the whole answer takes and, when it fits, the
// texts follow the fixed part (dwUsedSize = dwNeededSize); when it does not
// fit, only the fixed part is used and every text size is 0. Texts are
// UTF-16 with their terminating zero; sizes and offsets count bytes from
// the start of the structure.
//
// Handles belong to the process. Closing a line frees the call handles it
// gave; shutting an application down closes its lines or phones. No
// callback is ever called: the service reports nothing by itself, the
// application asks.
#pragma once

#include "platform/kernel/types.h"

namespace ce {

struct HLINEAPP__;
using HLINEAPP = HLINEAPP__*;
struct HLINE__;
using HLINE = HLINE__*;
struct HCALL__;
using HCALL = HCALL__*;
struct HPHONEAPP__;
using HPHONEAPP = HPHONEAPP__*;
struct HPHONE__;
using HPHONE = HPHONE__*;

using LINECALLBACK = void (*)(DWORD device, DWORD message, DWORD_PTR instance, DWORD_PTR param1, DWORD_PTR param2,
                              DWORD_PTR param3);
using PHONECALLBACK = LINECALLBACK;

// Results: 0 is success; failures have the high bit set.
constexpr LONG LINEERR_BADDEVICEID = LONG(0x80000002);
constexpr LONG LINEERR_INCOMPATIBLEAPIVERSION = LONG(0x8000000C);
constexpr LONG LINEERR_INVALAPPHANDLE = LONG(0x80000015);
constexpr LONG LINEERR_INVALCALLHANDLE = LONG(0x80000018);
constexpr LONG LINEERR_INVALCALLSELECT = LONG(0x80000019);
constexpr LONG LINEERR_INVALLINEHANDLE = LONG(0x8000002B);
constexpr LONG LINEERR_INVALMEDIAMODE = LONG(0x8000002F);
constexpr LONG LINEERR_INVALPOINTER = LONG(0x80000035);
constexpr LONG LINEERR_INVALPRIVSELECT = LONG(0x80000036);
constexpr LONG LINEERR_NODRIVER = LONG(0x80000043);
constexpr LONG LINEERR_STRUCTURETOOSMALL = LONG(0x8000004D);

constexpr LONG PHONEERR_BADDEVICEID = LONG(0x90000002);
constexpr LONG PHONEERR_INCOMPATIBLEAPIVERSION = LONG(0x90000003);
constexpr LONG PHONEERR_INVALAPPHANDLE = LONG(0x90000006);
constexpr LONG PHONEERR_INVALHOOKSWITCHDEV = LONG(0x9000000C);
constexpr LONG PHONEERR_INVALHOOKSWITCHMODE = LONG(0x9000000D);
constexpr LONG PHONEERR_INVALPHONEHANDLE = LONG(0x90000011);
constexpr LONG PHONEERR_INVALPOINTER = LONG(0x90000013);
constexpr LONG PHONEERR_INVALPRIVILEGE = LONG(0x90000014);
constexpr LONG PHONEERR_NODRIVER = LONG(0x90000017);
constexpr LONG PHONEERR_NOTOWNER = LONG(0x90000019);
constexpr LONG PHONEERR_STRUCTURETOOSMALL = LONG(0x9000001E);

// The API versions the device's service speaks.
constexpr DWORD TAPI_LOWEST_VERSION = 0x00010004;
constexpr DWORD TAPI_CURRENT_VERSION = 0x00020000;

constexpr DWORD LINECALLPRIVILEGE_NONE = 0x1;
constexpr DWORD LINECALLPRIVILEGE_MONITOR = 0x2;
constexpr DWORD LINECALLPRIVILEGE_OWNER = 0x4;

constexpr DWORD LINECALLSELECT_LINE = 0x1;
constexpr DWORD LINECALLSELECT_ADDRESS = 0x2;
constexpr DWORD LINECALLSELECT_CALL = 0x4;

constexpr DWORD LINECALLSTATE_IDLE = 0x1;
constexpr DWORD LINECALLSTATE_OFFERING = 0x2;
constexpr DWORD LINECALLSTATE_DIALING = 0x8;
constexpr DWORD LINECALLSTATE_CONNECTED = 0x100;

constexpr DWORD LINEMEDIAMODE_UNKNOWN = 0x2;
constexpr DWORD LINEMEDIAMODE_INTERACTIVEVOICE = 0x4;
constexpr DWORD LINEMEDIAMODE_AUTOMATEDVOICE = 0x8;

constexpr DWORD LINECALLORIGIN_OUTBOUND = 0x1;
constexpr DWORD LINECALLORIGIN_INTERNAL = 0x2;
constexpr DWORD LINECALLORIGIN_EXTERNAL = 0x4;
constexpr DWORD LINECALLORIGIN_UNKNOWN = 0x10;
constexpr DWORD LINECALLORIGIN_INBOUND = 0x80;

constexpr DWORD LINECALLPARTYID_BLOCKED = 0x1;
constexpr DWORD LINECALLPARTYID_ADDRESS = 0x8;
constexpr DWORD LINECALLPARTYID_NAME = 0x4;
constexpr DWORD LINECALLPARTYID_UNAVAIL = 0x20;

constexpr DWORD STRINGFORMAT_UNICODE = 0x2;

constexpr DWORD PHONEPRIVILEGE_MONITOR = 0x1;
constexpr DWORD PHONEPRIVILEGE_OWNER = 0x2;

constexpr DWORD PHONEHOOKSWITCHDEV_HANDSET = 0x1;
constexpr DWORD PHONEHOOKSWITCHDEV_SPEAKER = 0x2;
constexpr DWORD PHONEHOOKSWITCHDEV_HEADSET = 0x4;

constexpr DWORD PHONEHOOKSWITCHMODE_ONHOOK = 0x1;
constexpr DWORD PHONEHOOKSWITCHMODE_MIC = 0x2;
constexpr DWORD PHONEHOOKSWITCHMODE_SPEAKER = 0x4;
constexpr DWORD PHONEHOOKSWITCHMODE_MICSPEAKER = 0x8;

constexpr DWORD PHONEINITIALIZEEXOPTION_USEHIDDENWINDOW = 0x1;
constexpr DWORD PHONEINITIALIZEEXOPTION_USEEVENT = 0x2;

struct LINEEXTENSIONID {
    DWORD dwExtensionID0 = 0;
    DWORD dwExtensionID1 = 0;
    DWORD dwExtensionID2 = 0;
    DWORD dwExtensionID3 = 0;
};
using PHONEEXTENSIONID = LINEEXTENSIONID;

// What a line device is: its name, and what it can do.
struct LINEDEVCAPS {
    DWORD dwTotalSize;
    DWORD dwNeededSize;
    DWORD dwUsedSize;
    DWORD dwProviderInfoSize;
    DWORD dwProviderInfoOffset;
    DWORD dwSwitchInfoSize;
    DWORD dwSwitchInfoOffset;
    DWORD dwPermanentLineID;
    DWORD dwLineNameSize;
    DWORD dwLineNameOffset;
    DWORD dwStringFormat;
    DWORD dwAddressModes;
    DWORD dwNumAddresses;
    DWORD dwBearerModes;
    DWORD dwMaxRate;
    DWORD dwMediaModes;
    DWORD dwMaxNumActiveCalls;
    DWORD dwLineFeatures;
    DWORD dwReserved[55];  // capabilities the device does not have
};
static_assert(sizeof(LINEDEVCAPS) == 292);

struct LINECALLLIST {
    DWORD dwTotalSize;
    DWORD dwNeededSize;
    DWORD dwUsedSize;
    DWORD dwCallsNumEntries;
    DWORD dwCallsSize;    // bytes of HCALL entries
    DWORD dwCallsOffset;  // not always aligned for an HCALL: copy it out
};
static_assert(sizeof(LINECALLLIST) == 24);

struct LINECALLSTATUS {
    DWORD dwTotalSize;
    DWORD dwNeededSize;
    DWORD dwUsedSize;
    DWORD dwCallState;
    DWORD dwCallStateMode;
    DWORD dwCallPrivilege;
    DWORD dwCallFeatures;
    DWORD dwDevSpecificSize;
    DWORD dwDevSpecificOffset;
    DWORD dwCallFeatures2;
    DWORD dwStateEntryTick;  // GetTickCount when the call entered its state
    DWORD dwReserved[3];
};
static_assert(sizeof(LINECALLSTATUS) == 56);

struct LINECALLINFO {
    DWORD dwTotalSize;
    DWORD dwNeededSize;
    DWORD dwUsedSize;
    DWORD dwLineDeviceID;
    DWORD dwAddressID;
    DWORD dwBearerMode;
    DWORD dwRate;
    DWORD dwMediaMode;
    DWORD dwCallStates;
    DWORD dwOrigin;
    DWORD dwReason;
    DWORD dwCallID;
    DWORD dwCallerIDFlags;
    DWORD dwCallerIDSize;
    DWORD dwCallerIDOffset;
    DWORD dwCallerIDNameSize;
    DWORD dwCallerIDNameOffset;
    DWORD dwCalledIDFlags;
    DWORD dwCalledIDSize;
    DWORD dwCalledIDOffset;
    DWORD dwCalledIDNameSize;
    DWORD dwCalledIDNameOffset;
    DWORD dwReserved[67];
};
static_assert(sizeof(LINECALLINFO) == 356);

struct PHONEINITIALIZEEXPARAMS {
    DWORD dwTotalSize;
    DWORD dwNeededSize;
    DWORD dwUsedSize;
    DWORD dwOptions;
    HANDLE hEvent;  // out with USEEVENT; this service has no events and gives nullptr
    DWORD dwCompletionKey;
};

// `devices` receives the number of line devices.
LONG lineInitialize(HLINEAPP* app, HINSTANCE instance, LINECALLBACK callback, LPCWSTR app_name, DWORD* devices);
LONG lineShutdown(HLINEAPP app);
// The highest version both speak within [low, high].
LONG lineNegotiateAPIVersion(HLINEAPP app, DWORD device, DWORD low, DWORD high, DWORD* version,
                             LINEEXTENSIONID* extension);
LONG lineGetDevCaps(HLINEAPP app, DWORD device, DWORD version, DWORD ext_version, LINEDEVCAPS* caps);
// Privileges NONE, MONITOR or OWNER (OWNER needs a media mode).
LONG lineOpen(HLINEAPP app, DWORD device, HLINE* line, DWORD version, DWORD ext_version, DWORD_PTR instance,
              DWORD privileges, DWORD media_modes, const void* call_params);
LONG lineClose(HLINE line);
// The calls on the line (LINECALLSELECT_LINE; the address and call
// selections are not supported): the model's call while there is one.
LONG lineGetNewCalls(HLINE line, DWORD address, DWORD select, LINECALLLIST* list);
LONG lineGetCallStatus(HCALL call, LINECALLSTATUS* status);
LONG lineGetCallInfo(HCALL call, LINECALLINFO* info);
LONG lineDeallocateCall(HCALL call);

// `version` is in: the highest version asked; out: the one given.
LONG phoneInitializeEx(HPHONEAPP* app, HINSTANCE instance, PHONECALLBACK callback, LPCWSTR app_name, DWORD* devices,
                       DWORD* version, PHONEINITIALIZEEXPARAMS* params);
LONG phoneShutdown(HPHONEAPP app);
LONG phoneNegotiateAPIVersion(HPHONEAPP app, DWORD device, DWORD low, DWORD high, DWORD* version,
                              PHONEEXTENSIONID* extension);
LONG phoneOpen(HPHONEAPP app, DWORD device, HPHONE* phone, DWORD version, DWORD ext_version, DWORD_PTR instance,
               DWORD privilege);
LONG phoneClose(HPHONE phone);
// Needs owner privilege. One hook-switch device or several, one mode; the
// speaker device's mode is the device's loudspeaker (phone_speaker_on).
LONG phoneSetHookSwitch(HPHONE phone, DWORD devices, DWORD mode);
// The hook-switch devices that are off hook now.
LONG phoneGetHookSwitch(HPHONE phone, DWORD* devices);

}  // namespace ce
