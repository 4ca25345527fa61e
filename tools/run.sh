#!/usr/bin/env bash
# Sets up a fresh Debian machine, builds, installs the recorder on the default
# device (creating it on first use) and starts it: in a window when a display
# exists, headless otherwise. Before the recorder exists it shows the sample
# skin the same way.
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
if [ -e build/bin/Voxtrel.exe ] && "$dev" help 2>/dev/null | grep -q '^ *start'; then
  "$dev" install build/bin
  exec "$dev" start Voxtrel.exe "$@"
fi
# Until the recorder is built, show the sample skin on the device instead.
echo "The recorder is not built yet; the device is ready at: $("$dev" status | head -1)"
skin=build/bin/skins/sample/sample.skin
if [ "${VOXTREL_DISPLAY:-headless}" = sdl ]; then
  echo "Showing the sample skin in a window (Esc or closing the window ends it)."
  exec build/bin/skinview "$skin"
fi
shot=$PWD/build/sample-skin.png
build/bin/skinview "$skin" --screenshot "$shot"
echo "No display: the sample skin was drawn headless; its screenshot is $shot"
