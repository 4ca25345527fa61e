#include "platform/shell/registry_notify.h"

#include "platform/device/device.h"
#include "platform/process/module.h"
#include "platform/registry/notifications.h"

namespace ce::shell {
namespace {

std::u16string_view text(const char16_t* s) {
    return s ? std::u16string_view(s) : std::u16string_view();
}

// Only the form that starts a program is offered; a window to be told
// (class, title, message) without an application is refused.
HRESULT registry_notify_app(HKEY root, const char16_t* sub_key, const char16_t* value_name, const char16_t* name,
                            const char16_t* application, const char16_t*, const char16_t*, UINT, DWORD flags,
                            const NOTIFICATIONCONDITION* condition) {
    return add_persistent_notification(root, text(sub_key), text(value_name), text(name), text(application), flags,
                                       condition);
}

HRESULT registry_stop_notification(const char16_t* name) {
    return remove_persistent_notification(text(name));
}

bool notifications_offered() {
    return !device_profile().get_bool("no_notifications", false);
}

}  // namespace

void register_notification_exports() {
    register_builtin_export("aygshell.dll", "RegistryNotifyApp", 0, reinterpret_cast<FARPROC>(&registry_notify_app),
                            notifications_offered);
    register_builtin_export("aygshell.dll", "RegistryStopNotification", 0,
                            reinterpret_cast<FARPROC>(&registry_stop_notification), notifications_offered);
}

}  // namespace ce::shell
