#!/usr/bin/env bash
# Sets up a fresh Debian machine, builds, installs the recorder on the default
# device (creating it on first use) and starts it: in a window when a display
# exists, headless otherwise.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)"

dev=build/bin/devicectl
"$dev" status >/dev/null 2>&1 || "$dev" init
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  export VOXTREL_DISPLAY=${VOXTREL_DISPLAY:-sdl}
  export VOXTREL_AUDIO=${VOXTREL_AUDIO:-sdl}
fi
if "$dev" help 2>/dev/null | grep -q '^ *install'; then
  "$dev" install build/bin
  exec "$dev" start Voxtrel.exe "$@"
fi
echo "The recorder is not built yet; the device is ready at: $("$dev" status | head -1)"
