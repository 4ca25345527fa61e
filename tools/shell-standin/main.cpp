// shell-standin: the device's own browser and mail programs. devicectl init
// puts copies of it in \Windows under the names the handheld has
// ("iexplore.exe", "Tmail.exe", "pmail.exe"); each records the command line
// it was given in shell.log and hands the request to the host: the browser's
// address to the open handler, the mail program's attachment to the mail
// handler.
#include "platform/device/device_path.h"
#include "platform/kernel/host_text.h"
#include "platform/process/shell_execute.h"

#include <sys/wait.h>

#include <cerrno>
#include <string>
#include <vector>

namespace {

std::string lower(std::string s) {
    for (auto& c : s)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return s;
}

// The mail programs take `-attach "<device path>"`: the host's mail handler
// gets the file's host path.
std::vector<std::string> mail_arguments(const std::string& command_line) {
    const std::string flag = "-attach";
    const auto at = command_line.find(flag);
    if (at == std::string::npos) return {};
    std::string rest = command_line.substr(at + flag.size());
    rest.erase(0, rest.find_first_not_of(' '));
    std::string path;
    if (!rest.empty() && rest[0] == '"') {
        const auto close = rest.find('"', 1);
        path = rest.substr(1, close == std::string::npos ? std::string::npos : close - 1);
    } else {
        path = rest.substr(0, rest.find(' '));
    }
    if (path.empty()) return {};
    const auto host = ce::host_path_of(ce::from_host_text(path));
    if (!host) return {};
    return {"--attach", host->string()};
}

}  // namespace

int main(int argc, char** argv) {
    std::string self = argv[0];
    self = self.substr(self.find_last_of('/') + 1);
    // The device starts programs with all parameters as one argument.
    std::string command_line;
    for (int i = 1; i < argc; ++i) command_line += (i > 1 ? " " : "") + std::string(argv[i]);
    const std::string requester = self + (command_line.empty() ? "" : " " + command_line);

    const bool mail = lower(self) == "tmail.exe" || lower(self) == "pmail.exe";
    std::vector<std::string> arguments;
    if (mail)
        arguments = mail_arguments(command_line);
    else if (!command_line.empty())
        arguments = {command_line};
    const int pid = ce::hand_to_host(mail ? ce::HostHandler::mail : ce::HostHandler::open, arguments, requester);
    if (pid <= 0) return 1;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}
