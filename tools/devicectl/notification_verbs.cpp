// notifications: the persistent registry notifications of the device, as
// the shell keeps them. "add" registers a command on the phone state the
// way the recorder does (started when a call becomes active), so that the
// phone verbs can be tried before the recorder is installed.
#include "foundation/app_notification.h"
#include "platform/device/device.h"
#include "platform/kernel/host_text.h"
#include "platform/registry/notifications.h"
#include "tools/devicectl/verbs.h"

#include <cstdio>

namespace devicectl {
namespace {

std::string utf8(const std::u16string& s) {
    return ce::to_host_text(s);
}

int notifications(const std::vector<std::string>& args) {
    if (!std::filesystem::exists(ce::device_profile_path()))
        return fail("no device at " + ce::device_root().string() + " (run devicectl init)");
    if (args.size() == 1) {
        std::printf("name\twatched value\tcondition met\tcommand line\n");
        for (const auto& n : ce::list_persistent_notifications())
            std::printf("%s\t%s\t%s\t%s\n", utf8(n.name).c_str(), utf8(n.watched).c_str(),
                        n.condition_met ? "yes" : "no", utf8(n.command_line).c_str());
        return 0;
    }
    if (args[1] == "add" && args.size() == 4) {
        if (!set_app_notification(ce::from_host_text(args[2]), ce::from_host_text(args[3])))
            return fail("the shell refused the notification (or has no notification functions)");
        return 0;
    }
    if (args[1] == "stop" && args.size() == 3) {
        if (!stop_app_notification(ce::from_host_text(args[2]))) return fail("the shell could not stop it");
        return 0;
    }
    return fail("usage: notifications [add NAME COMMAND_LINE | stop NAME]");
}

VerbRegistration notifications_verb({"notifications",
                                     "  notifications                 list the persistent notifications\n"
                                     "  notifications add NAME CMD    start CMD when a phone call becomes active\n"
                                     "  notifications stop NAME       stop one",
                                     notifications});

}  // namespace
}  // namespace devicectl
