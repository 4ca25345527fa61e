#include "platform/system/com.h"

namespace ce {
namespace {
thread_local int initialisations = 0;
}

HRESULT CoInitializeEx(void*, DWORD) {
    return initialisations++ == 0 ? S_OK : S_FALSE;
}

void CoUninitialize() {
    if (initialisations > 0) --initialisations;
}

}  // namespace ce
