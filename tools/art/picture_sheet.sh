#!/usr/bin/env bash
# Lays every rendered picture out on two sheets, 1x and 2x, in the order of
# pictures.txt, each picture over its name, on a mid grey that shows both the
# white glyphs meant for the dark panel and the dark ones meant for light
# forms:  picture_sheet.sh PICTURES_TXT RENDER_DIR OUT_DIR
set -euo pipefail
list=$1
render=$2
out=$3
mkdir -p "$out/sheet-cells"
back='#8d97a5'
max_row=1000
names=$(grep -v '^#' "$list" | awk '{print $1}')

sheet() {
  local suffix=$1 target=$2
  local rows=() row=() width=0 i=0
  for name in $names; do
    local png="$render/$name$suffix.png"
    [ -f "$png" ] || continue
    local cell="$out/sheet-cells/$(printf %03d $i)$suffix.png"
    i=$((i + 1))
    convert -background "$back" "$png" -gravity center -extent "$(identify -format '%[fx:max(w,70)+16]x%[fx:h+8]' "$png")" \
      \( -fill '#10151c' -font DejaVu-Sans -pointsize 10 label:"$name" -gravity center -extent "$(identify -format '%[fx:max(w,70)+16]' "$png")x16" \) \
      -append "$cell"
    local w
    w=$(identify -format '%w' "$cell")
    if ((width + w > max_row && ${#row[@]})); then
      rows+=("$out/sheet-cells/row${#rows[@]}$suffix.png")
      convert -background "$back" "${row[@]}" -gravity north +append "${rows[-1]}"
      row=() width=0
    fi
    row+=("$cell")
    width=$((width + w))
  done
  if ((${#row[@]})); then
    rows+=("$out/sheet-cells/row${#rows[@]}$suffix.png")
    convert -background "$back" "${row[@]}" -gravity north +append "${rows[-1]}"
  fi
  convert -background "$back" "${rows[@]}" -gravity west -append -bordercolor "$back" -border 8 "$target"
  echo "$target"
}
sheet "" "$out/picture-sheet-1x.png"
sheet "_x2" "$out/picture-sheet-2x.png"
rm -rf "$out/sheet-cells"
