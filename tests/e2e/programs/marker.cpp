// A stand-in for a program the device starts (a notification's command, a
// button's): appends one line with its arguments to <device>/marker.txt.
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    const char* device = std::getenv("VOXTREL_DEVICE");
    if (!device) return 2;
    std::string line = "started";
    for (int i = 1; i < argc; ++i) line += std::string(" [") + argv[i] + "]";
    line += "\n";
    const int fd = ::open((std::string(device) + "/marker.txt").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    if (fd < 0) return 3;
    const bool ok = ::write(fd, line.data(), line.size()) == ssize_t(line.size());
    ::close(fd);
    return ok ? 0 : 4;
}
