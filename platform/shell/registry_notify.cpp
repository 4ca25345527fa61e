#include "platform/shell/registry_notify.h"

#include "platform/device/device.h"
#include "platform/process/module.h"

namespace ce::shell {
namespace {

HRESULT registry_notify_app(HKEY, const char16_t*, const char16_t*, const char16_t*, const char16_t*,
                            const char16_t*, const char16_t*, UINT, DWORD, const NOTIFICATIONCONDITION*) {
    return E_NOTIMPL;
}

HRESULT registry_stop_notification(const char16_t*) { return E_NOTIMPL; }

bool notifications_offered() { return !device_profile().get_bool("no_notifications", false); }

}  // namespace

void register_notification_exports() {
    register_builtin_export("aygshell.dll", "RegistryNotifyApp", 0,
                            reinterpret_cast<FARPROC>(&registry_notify_app), notifications_offered);
    register_builtin_export("aygshell.dll", "RegistryStopNotification", 0,
                            reinterpret_cast<FARPROC>(&registry_stop_notification), notifications_offered);
}

}  // namespace ce::shell
