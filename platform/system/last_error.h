// The calling thread's last-error code and the codes the window system
// reports; one definition for the whole platform, in platform/kernel.
#pragma once

#include "platform/kernel/types.h"
