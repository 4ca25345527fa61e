// phone: the device's telephone. A call is announced (incoming or
// outgoing), connected and hung up; each step writes the phone state that
// the shell keeps in the registry, which starts the notifications waiting
// for a call.
#include "platform/device/device.h"
#include "platform/kernel/host_text.h"
#include "platform/phone/phone.h"
#include "tools/devicectl/verbs.h"

#include <cstdio>

namespace devicectl {
namespace {

int phone(const std::vector<std::string>& args) {
    if (!std::filesystem::exists(ce::device_profile_path()))
        return fail("no device at " + ce::device_root().string() + " (run devicectl init)");
    if (args.size() < 2) return fail("usage: phone incoming|outgoing --number N [--name NAME] | connect | hangup");
    const std::string& step = args[1];
    std::string error;
    if (step == "incoming" || step == "outgoing") {
        std::string number, name;
        bool have_number = false;
        for (std::size_t i = 2; i < args.size(); ++i) {
            if (args[i] == "--number" && i + 1 < args.size()) {
                number = args[++i];
                have_number = true;
            } else if (args[i] == "--name" && i + 1 < args.size()) {
                name = args[++i];
            } else {
                return fail("unknown argument '" + args[i] + "'");
            }
        }
        if (!have_number || number.empty()) return fail("phone " + step + " needs --number N");
        const bool ok = step == "incoming"
                            ? ce::phone_incoming_call(ce::from_host_text(number), ce::from_host_text(name), &error)
                            : ce::phone_outgoing_call(ce::from_host_text(number), ce::from_host_text(name), &error);
        if (!ok) return fail(error);
        std::printf("%s call from %s%s\n", step.c_str(), number.c_str(),
                    name.empty() ? "" : (" (" + name + ")").c_str());
        return 0;
    }
    if (args.size() != 2) return fail("phone " + step + " takes no arguments");
    if (step == "connect") {
        if (!ce::phone_connect_call(&error)) return fail(error);
        std::printf("call connected\n");
        return 0;
    }
    if (step == "hangup") {
        if (!ce::phone_hang_up(&error)) return fail(error);
        std::printf("call ended\n");
        return 0;
    }
    if (step == "status") {
        const ce::PhoneCall call = ce::current_phone_call();
        const char* states[] = {"none", "ringing", "dialing", "connected"};
        std::printf("state %s\n", states[int(call.state)]);
        if (call.state != ce::PhoneCallState::none)
            std::printf("direction %s\nnumber %s\nname %s\n",
                        call.direction == ce::PhoneCallDirection::incoming ? "incoming" : "outgoing",
                        ce::to_host_text(call.number).c_str(), ce::to_host_text(call.name).c_str());
        std::printf("speaker %s\n", ce::phone_speaker_on() ? "on" : "off");
        return 0;
    }
    return fail("unknown phone step '" + step + "'");
}

VerbRegistration phone_verb({"phone",
                             "  phone incoming|outgoing --number N [--name NAME]\n"
                             "                                a call rings in or is dialled\n"
                             "  phone connect                 the call is answered (talking)\n"
                             "  phone hangup                  the call ends\n"
                             "  phone status                  the current call and the loudspeaker",
                             phone});

}  // namespace
}  // namespace devicectl
