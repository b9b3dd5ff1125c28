#!/usr/bin/env bash
# Makes one PNG of every generated picture, so the data can be reviewed at a
# glance: the object pictures (each over its mask, on a grey checker, at twice
# their size), every tank type as the game shows it (body and barrel, plain and
# AND-ed with the first four team colours), the title picture and the icons.
#
#   scripts/contact-sheet.sh DATA_DIR OUT.png
set -euo pipefail

data=${1:?usage: contact-sheet.sh DATA_DIR OUT.png}
out=${2:?usage: contact-sheet.sh DATA_DIR OUT.png}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The picture with the mask's white parts made transparent.
masked() { # picture mask out
  convert "$1" \( "$2" -negate \) -alpha off -compose CopyOpacity -composite "$3"
}

# The picture AND-ed with a team colour, as the game tints tanks. ImageMagick
# works in 16-bit quanta: byte b is b * 257, and (b & c) * 257 = (b * 257) & (c * 257).
tinted() { # in r g b out
  convert "$1" -channel R -evaluate And $(($2 * 257)) -channel G -evaluate And $(($3 * 257)) \
    -channel B -evaluate And $(($4 * 257)) +channel "$5"
}

n=0
while [ -f "$data/PIC/$n.bmp" ]; do
  masked "$data/PIC/$n.bmp" "$data/MASK/$n.bmp" "$work/$n.png"
  n=$((n + 1))
done
objects=$n

teams=("255 255 255" "248 0 0" "0 248 0" "0 0 248" "248 248 0")
t=0
while [ -f "$data/PIC/body_$t.bmp" ] && [ -f "$data/PIC/barrel_$t.bmp" ]; do
  for i in "${!teams[@]}"; do
    read -r r g b <<<"${teams[$i]}"
    tinted "$data/PIC/body_$t.bmp" "$r" "$g" "$b" "$work/body.bmp"
    tinted "$data/PIC/barrel_$t.bmp" "$r" "$g" "$b" "$work/barrel.bmp"
    masked "$work/body.bmp" "$data/MASK/body_$t.bmp" "$work/body.png"
    masked "$work/barrel.bmp" "$data/MASK/barrel_$t.bmp" "$work/barrel.png"
    # Turn the barrel a little off the body's heading, as in play.
    convert -size 56x56 xc:none "$work/body.png" -gravity center -composite \
      \( "$work/barrel.png" -background none -rotate -20 \) -gravity center -composite \
      "$work/tank_${t}_$i.png"
  done
  t=$((t + 1))
done
tanks=$t

object_files=()
for ((i = 0; i < objects; i++)); do object_files+=("$work/$i.png"); done
montage -label '%t' -pointsize 11 -background '#3a3a3a' -fill white -texture pattern:checkerboard \
  "${object_files[@]}" -scale 200% -geometry '128x128>+6+6' -tile 10x "$work/objects.png"

montage "$work"/tank_*.png -scale 200% -background '#6a6248' -geometry '+4+4' -tile 5x "$work/tanks.png"

convert "$data/resources/bkm.ico[2]" "$data/resources/bkmme.ico[2]" -background '#2a2a2a' \
  -bordercolor '#2a2a2a' -border 6 +append "$work/icons.png"

convert -background '#2a2a2a' -fill white -pointsize 14 \
  \( label:"Object pictures 0-$((objects - 1))" \) "$work/objects.png" \
  \( label:"Tank types 0-$((tanks - 1)): plain and AND-ed with teams 0-3" \) "$work/tanks.png" \
  \( label:"Title (bitmap 121) and icons 120, 128" \) \
  \( "$data/resources/title.bmp" "$work/icons.png" -background '#2a2a2a' -bordercolor '#2a2a2a' -border 6 +append \) \
  -gravity west -append -bordercolor '#2a2a2a' -border 10 "$out"
echo "contact sheet: $out ($objects object pictures, $tanks tank types)"
