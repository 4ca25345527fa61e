#!/usr/bin/env bash
# Sets up a fresh Debian machine, builds what changed, installs the recorder
# on the default device (creating the device on first use) and starts it: in
# a window with the machine's microphone and speakers when a display exists,
# headless otherwise. Arguments are the recorder's command line ("record"
# starts a recording at once).
#
#   bash tools/run.sh [record]
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
[ -f build/CMakeCache.txt ] || cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"${VOXTREL_JOBS:-$(nproc)}"

dev=build/bin/devicectl
"$dev" status >/dev/null 2>&1 || "$dev" init
root=$("$dev" status | head -1)

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  export VOXTREL_DISPLAY=${VOXTREL_DISPLAY:-sdl}
  export VOXTREL_AUDIO=${VOXTREL_AUDIO:-sdl}
else
  export VOXTREL_DISPLAY=${VOXTREL_DISPLAY:-headless}
fi

# The build's device shell shows the screen of every program of the device
# (the recorder, its launcher's splash, message boxes) in one place.
export VOXTREL_SHELL=${VOXTREL_SHELL:-$PWD/build/bin/deviceshell}

running() { "$dev" windows 2>/dev/null | grep -q $'\tPellardClass_Voxtrel\t'; }

# A running recorder keeps its program file busy: it is shown instead of
# being replaced underneath.
if running; then
  echo "The recorder already runs on the device; it is brought to the front."
else
  "$dev" install build/bin >/dev/null
  # A shell left from a headless run would keep the screen out of the window.
  if [ "$VOXTREL_DISPLAY" = sdl ] && "$dev" shell status 2>/dev/null | grep -q '^shell running'; then
    "$dev" shell stop >/dev/null 2>&1 || true
  fi
fi

if [ "$VOXTREL_DISPLAY" = sdl ]; then
  echo "Starting the recorder on $root in a window (closing the window ends it)."
  exec "$dev" start --wait Voxtrel.exe "$@"
fi

# The recorder's own output goes beside the device's other state, so that
# it holds no terminal.
out="$root/.device/program.out"
if ! "$dev" start Voxtrel.exe "$@" >"$out" 2>&1 </dev/null; then
  cat "$out" >&2
  exit 1
fi
box() { "$dev" windows 2>/dev/null | grep -q $'\tDialog\tQUARN Voxtrel\t'; }
for _ in $(seq 100); do
  running || box && break
  sleep 0.1
done
if ! running; then
  if box; then
    echo "The recorder shows a warning and waits for it to be answered:" >&2
    grep 'MessageBoxW caption="QUARN Voxtrel"' "$root/.device/shell.log" | tail -1 | sed 's/^/  /' >&2
    echo "  ($dev answer ok   ends it)" >&2
  else
    echo "The recorder did not start. Its log is switched on with" >&2
    echo "  $dev reg set 'HKCU\\Software\\QUARN' Log dword 1" >&2
    echo "and then written to \\Temp\\Voxtrel.exe.txt on the device; its output is in $out." >&2
  fi
  exit 1
fi
cat <<EOF
The recorder runs headless on the device $root
(microphone: the profile's "mic", a test tone unless set; speaker: .device/speaker.wav).
Drive it with devicectl:
  $dev screenshot shot.png                     # what the screen shows
  $dev menu                                    # the soft keys and any open menu
  $dev softkey left                            # press a soft key (or: key F1, key F2)
  $dev tap X Y                                 # the stylus
  $dev start VoxtrelCommands.exe record        # start a recording; again: pause, resume
  $dev start VoxtrelCommands.exe stop          # stop it
  $dev mic /path/voice.wav                     # record a WAV file instead of the tone
  $dev windows                                 # the device's windows
EOF
