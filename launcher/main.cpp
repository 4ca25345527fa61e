// VoxtrelCommands.exe [COMMAND LINE]: hands the command line to the running
// recorder, or starts the recorder with it.
#include "foundation/application.h"
#include "foundation/registry.h"
#include "launcher/launcher.h"
#include "platform/window/window.h"

int main(int argc, char** argv) {
    // This program reads the registry with the create-or-open call: the
    // first look at the log switch leaves HKEY_CURRENT_USER\Software\QUARN.
    set_registry_reads_create_keys(true);
    return launcher::run(nullptr, command_line_of(argc, argv), ce::SW_SHOWNORMAL);
}
