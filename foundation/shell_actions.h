// Asking the shell to open a file, and the wait cursor shown while the GUI
// thread is busy.
#pragma once

#include "platform/kernel/types.h"

#include <string>

// Runs the shell's "open" on the expanded file with the arguments. The
// process handle the shell could give back is never asked for, so nothing is
// left to close.
bool execute_file(const std::u16string& file, const std::u16string& arguments);

// Shows the system wait cursor for its lifetime, then the cursor shown before.
class WaitCursor {
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    ce::HCURSOR previous_;
};
