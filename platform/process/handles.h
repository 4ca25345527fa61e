// Processes and mutexes are kernel objects of the one per-process handle table.
#pragma once

#include "platform/kernel/handles.h"
