#!/usr/bin/env bash
# Draws the program's pictures with ImageMagick: the icon and the two pictures of the
# "О программе" window. Run it from anywhere; it writes beside itself.
#   quorvel.png  64 x 64, 256 colours: a processor with the chart's three bars on it
#   chip.jpg     the picture shown first: a processor seen from above
#   team.jpg     the picture behind the authors' name: the team, in the chart's colours
set -euo pipefail
cd "$(dirname "$0")"

lime='#00ff00' blue='#0000ff' pink='#ff0080'

# Pins along the four sides of a square chip body from $1 to $2, $3 pins a side.
pins() {
    local from=$1 to=$2 count=$3 length=$4 width=$5 i x
    local step=$(((to - from) / (count + 1)))
    for ((i = 1; i <= count; i++)); do
        x=$((from + i * step))
        printf 'rectangle %d,%d %d,%d ' $((x - width)) $((from - length)) $((x + width)) "$from"
        printf 'rectangle %d,%d %d,%d ' $((x - width)) "$to" $((x + width)) $((to + length))
        printf 'rectangle %d,%d %d,%d ' $((from - length)) $((x - width)) "$from" $((x + width))
        printf 'rectangle %d,%d %d,%d ' "$to" $((x - width)) $((to + length)) $((x + width))
    done
}

convert -size 64x64 xc:none \
    -fill '#b0b0b0' -draw "$(pins 12 52 5 8 1)" \
    -fill '#303030' -stroke black -draw 'roundrectangle 12,12 52,52 3,3' -stroke none \
    -fill "$lime" -draw 'rectangle 18,19 46,25' \
    -fill "$blue" -draw 'rectangle 18,29 38,35' \
    -fill "$pink" -draw 'rectangle 18,39 28,45' \
    -colors 256 PNG8:quorvel.png

convert -size 128x128 gradient:'#ffffff-#c8d4e8' \
    -fill '#c09030' -draw "$(pins 24 104 7 14 3)" \
    -fill '#2a2a2a' -stroke black -strokewidth 2 -draw 'roundrectangle 24,24 104,104 6,6' \
    -stroke none -fill '#5a5a5a' -draw 'rectangle 40,40 88,88' \
    -fill white -font PT-Sans-Bold -pointsize 22 -gravity center -annotate +0+0 'ЦП' \
    -quality 90 -sampling-factor 2x2 -strip chip.jpg

person() {  # head and shoulders centred at $1, body colour $2
    local x=$1
    printf 'fill %s circle %d,52 %d,34 ' "$2" "$x" "$x"
    printf 'fill %s roundrectangle %d,76 %d,132 16,16 ' "$2" $((x - 26)) $((x + 26))
}
convert -size 176x132 gradient:'#fdfdf6-#e2e8d0' \
    -stroke '#202020' -strokewidth 2 -draw "$(person 38 "$lime") $(person 138 "$pink") $(person 88 "$blue")" \
    -stroke none -fill '#202020' -font PT-Sans-Bold -pointsize 15 -gravity north \
    -annotate +0+4 'Команда Quorvel' \
    -quality 90 -sampling-factor 2x2 -strip team.jpg
