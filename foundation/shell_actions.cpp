#include "foundation/shell_actions.h"

#include "foundation/log.h"
#include "foundation/path.h"
#include "platform/gdi/gdi.h"
#include "platform/process/shell_execute.h"
#include "platform/window/window.h"

bool execute_file(const std::u16string& file, const std::u16string& arguments) {
    const std::u16string expanded = get_expanded_path(file);
    get_log() << u"execute_file(" << expanded << u"} {" << arguments << u")\n";
    ce::SHELLEXECUTEINFO info{};
    info.cbSize = sizeof info;
    info.lpVerb = u"open";
    info.lpFile = expanded.c_str();
    info.lpParameters = arguments.c_str();
    info.nShow = ce::SW_SHOWNORMAL;
    return ce::ShellExecuteEx(&info) != 0;
}

WaitCursor::WaitCursor() : previous_(ce::SetCursor(ce::LoadCursorW(nullptr, ce::IDC_WAIT))) {}

WaitCursor::~WaitCursor() {
    ce::SetCursor(previous_);
}
