#!/usr/bin/env bash
# Screenshots of the preview skin's forms at 240x320 and 480x640 (scale 2),
# portrait and landscape,
# on a throw-away device, to judge the pictures in place:
#   tools/art/preview_shots.sh [BUILD_BIN [OUT_DIR]]   (build/bin, build/assets)
set -euo pipefail
bin=$(realpath "${1:-build/bin}")
out=$(realpath -m "${2:-build/assets}")
mkdir -p "$out"
export VOXTREL_DEVICE
VOXTREL_DEVICE=$(mktemp -d /tmp/voxtrel-preview-XXXXXX)
trap 'rm -rf "$VOXTREL_DEVICE"' EXIT
"$bin/devicectl" init >/dev/null
"$bin/devicectl" install "$bin" >/dev/null 2>&1
skin='\Program Files\Voxtrel\skins\preview\preview.skin'
for screen in "240 320 96 1x" "480 640 192 2x" "320 240 96 wide-1x" "640 480 192 wide-2x"; do
  set -- $screen
  "$bin/devicectl" screen "$1" "$2" "$3" >/dev/null
  forms="FormPreview FormMessagePreview"
  [[ $4 == wide-* ]] && forms=LandscapePreview
  for form in $forms; do
    "$bin/skinview" "$skin" --form "$form" --screenshot "$out/preview-$form-$4.png"
    echo "$out/preview-$form-$4.png"
  done
done
