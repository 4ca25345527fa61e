#!/usr/bin/env bash
# Regenerates the sample skin's pictures with ImageMagick. The results are
# committed; run this only after changing it.
set -euo pipefail
cd "$(dirname "$0")"
bmp=(-type TrueColor -define bmp:format=bmp3)

# Nine-patch background: 8-pixel dark border around a light centre, drawn
# with corners of their own so that tiling and stretching can be told apart.
convert -size 24x24 xc:'#2050a0' -fill '#d0e0f0' -draw 'rectangle 4,4 19,19' \
  -fill '#f0a000' -draw 'rectangle 0,0 3,3' -draw 'rectangle 20,0 23,3' \
  -draw 'rectangle 0,20 3,23' -draw 'rectangle 20,20 23,23' "${bmp[@]}" frame.bmp

# Picture with a transparency mask: a red disc, white where it is transparent;
# the mask is white (opaque) on the disc and black elsewhere.
convert -size 16x16 xc:white -fill '#c00000' -draw 'circle 7.5,7.5 7.5,1' "${bmp[@]}" icon.bmp
convert -size 16x16 xc:black -fill white -draw 'circle 7.5,7.5 7.5,1' "${bmp[@]}" icon_1.bmp

# Picture with an alpha channel: a green square whose opacity (the blue
# component of the _8 file) falls from 255 at the left to 0 at the right.
convert -size 16x16 xc:'#00a040' "${bmp[@]}" glow.bmp
convert -size 16x16 gradient:white-black -rotate -90 "${bmp[@]}" glow_8.bmp
