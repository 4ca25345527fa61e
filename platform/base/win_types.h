// The drawing layer's view of the handheld's basic types: they live once,
// in platform/kernel/types.h (scalars, handles, records, colour helpers,
// result codes); this header only forwards to it.
#pragma once

#include "platform/kernel/types.h"
