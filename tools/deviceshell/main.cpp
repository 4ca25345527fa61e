// deviceshell: the device's shell, which shows the one screen of the device
// and its chrome. Programs start it themselves when they first paint:
//   deviceshell [--device ROOT]
#include "platform/device/device.h"
#include "platform/window/device_shell.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--device" && i + 1 < argc) {
            ce::set_device_root(argv[++i]);
        } else {
            std::fprintf(stderr, "usage: deviceshell [--device ROOT]\n");
            return 2;
        }
    }
    return ce::run_device_shell();
}
