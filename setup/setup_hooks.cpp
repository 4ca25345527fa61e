#include "setup/setup_hooks.h"

#include "foundation/app_notification.h"
#include "foundation/file_stream.h"
#include "foundation/hardware_key.h"
#include "foundation/log.h"
#include "foundation/path.h"
#include "foundation/platform_detection.h"
#include "foundation/registry.h"
#include "platform/shell/shortcut.h"
#include "setup/shortcut_names.h"

namespace {

const std::u16string install_key = u"HKEY_LOCAL_MACHINE\\Software\\Apps\\QUARN Voxtrel";
const std::u16string quick_record_name = u"Voxtrel Quick Record";

// The launcher and this library read the registry with the create-or-open
// call: a read creates a missing key.
void library_setup() {
    set_registry_reads_create_keys(true);
}

void create_quick_record_shortcut() {
    std::u16string install_dir;
    if (!read_registry_string(install_key, u"InstallDir", install_dir)) return;
    const std::u16string shortcut = join_path(get_expanded_path(u"%start_menu%"), quick_record_name + u".lnk");
    const std::u16string target = u"\"" + join_path(install_dir, u"VoxtrelCommands.exe") + u"\" record?" +
                                  join_path(install_dir, u"Voxtrel.exe") + u",0";
    remove_file(shortcut);
    ce::SHCreateShortcut(shortcut.c_str(), target.c_str());
}

}  // namespace

extern "C" {

int Install_Init(ce::HWND, ce::BOOL, ce::BOOL, const ce::WCHAR*) {
    return 0;
}

int Install_Exit(ce::HWND, const ce::WCHAR* install_dir, ce::WORD, ce::WORD, ce::WORD, ce::WORD, ce::WORD) {
    library_setup();
    get_log() << u"Hello 1\n";
    if (is_smartphone()) {
        create_quick_record_shortcut();
        localize_shortcut(install_dir, quick_record_name, u"skin_QuickRecordLnk", Direction::install);
    }
    get_log() << u"Hello 2\n";
    localize_shortcut(install_dir, u"Voxtrel", u"skin_ProgramName", Direction::install);
    get_log() << u"Hello 3\n";
    return 0;
}

int Uninstall_Init(ce::HWND, const ce::WCHAR* install_dir) {
    library_setup();
    localize_shortcut(install_dir, u"Voxtrel", u"skin_ProgramName", Direction::uninstall);
    localize_shortcut(install_dir, quick_record_name, u"skin_QuickRecordLnk", Direction::uninstall);
    stop_app_notification(u"QuarnVoxtrel.Call");
    remove_file(join_path(get_expanded_path(u"%startup%"), u"Voxtrel Auto.lnk"));
    remove_file(join_path(get_expanded_path(u"%start_menu%"), quick_record_name + u".lnk"));
    // The installer takes back only what it copied; the settings the program
    // wrote since would keep the program folder alive after the removal.
    if (install_dir) remove_file(join_path(install_dir, u"Settings.ini"));
    get_log() << u"Bye 1\n";
    std::vector<HardwareKey> keys = list_hardware_keys();
    get_log() << u"Bye 2\n";
    for (auto& key : keys) {
        key.load();
        get_log() << u"Bye 3\n";
        if (key.command().find(u"Voxtrel") != std::u16string::npos) key.reset();
        get_log() << u"Bye 4\n";
    }
    get_log() << u"Bye 5\n";
    return 0;
}

int Uninstall_Exit(ce::HWND) {
    return 0;
}
}
