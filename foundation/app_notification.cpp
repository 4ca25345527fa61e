#include "foundation/app_notification.h"

#include "foundation/dynamic_library.h"
#include "foundation/log.h"
#include "platform/shell/registry_notify.h"

bool set_app_notification(const std::u16string& name, const std::u16string& command_line) {
    get_log() << u"set_app_notification " << name << u" " << command_line << u"\n";
    auto notify = reinterpret_cast<ce::RegistryNotifyAppFn>(shell_library().function("RegistryNotifyApp"));
    if (!notify) return false;
    get_log() << u"set_app_notification fun good\n";
    ce::NOTIFICATIONCONDITION condition{};
    condition.ctComparisonType = ce::REG_CT_EQUAL;
    condition.dwMask = phone_call_talking_bit;
    condition.TargetValue.dw = phone_call_talking_bit;
    const ce::HRESULT result = notify(ce::HKEY_LOCAL_MACHINE, u"System\\State\\Phone", u"Status", name.c_str(),
                                      command_line.c_str(), nullptr, nullptr, 0, ce::RNAF_NONAMEONCMDLINE, &condition);
    get_log() << u"set_app_notification result=" << int(result) << u"\n";
    return result == ce::S_OK || result == ce::HRESULT_FROM_WIN32(ce::ERROR_ALREADY_REGISTERED);
}

bool stop_app_notification(const std::u16string& name) {
    get_log() << u"stop_app_notification " << name << u"\n";
    auto stop = reinterpret_cast<ce::RegistryStopNotificationFn>(shell_library().function("RegistryStopNotification"));
    if (!stop) return false;
    get_log() << u"stop_app_notification fun good\n";
    const ce::HRESULT result = stop(name.c_str());
    get_log() << u"stop_app_notification result=" << int(result) << u"\n";
    // A notification that was never registered is as stopped as can be; any
    // other failure leaves it registered, and the caller must know.
    return result == ce::S_OK || result == ce::HRESULT_FROM_WIN32(ce::ERROR_FILE_NOT_FOUND);
}
