// The shell's persistent registry notifications, exported by the built-in
// "aygshell.dll" (look them up with GetProcAddress). A device whose profile
// has "no_notifications = 1" offers no such functions.
// They are rows of the registry database (platform/registry/notifications.h).
#pragma once

#include "platform/registry/registry.h"

namespace ce {

enum REG_COMPARISONTYPE : DWORD {
    REG_CT_EQUAL = 1,
    REG_CT_NOT_EQUAL,
    REG_CT_GREATER,
    REG_CT_GREATER_OR_EQUAL,
    REG_CT_LESS,
    REG_CT_LESS_OR_EQUAL,
    REG_CT_CONTAINS,
    REG_CT_STARTS_WITH,
    REG_CT_ENDS_WITH,
    REG_CT_ANYCHANGE = 0,
};

struct NOTIFICATIONCONDITION {
    REG_COMPARISONTYPE ctComparisonType;
    DWORD dwMask;
    union {
        const char16_t* psz;
        DWORD dw;
    } TargetValue;
};

constexpr DWORD RNAF_NONAMEONCMDLINE = 0x00000001;

using RegistryNotifyAppFn = HRESULT (*)(HKEY root, const char16_t* sub_key, const char16_t* value_name,
                                        const char16_t* name, const char16_t* application, const char16_t* window_class,
                                        const char16_t* window_title, UINT message, DWORD flags,
                                        const NOTIFICATIONCONDITION* condition);
using RegistryStopNotificationFn = HRESULT (*)(const char16_t* name);

namespace shell {
// Called by the library table so the exports are linked in and registered.
void register_notification_exports();
}  // namespace shell

}  // namespace ce
