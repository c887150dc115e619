#!/usr/bin/env bash
# The desktop program's windows on a Wayland output of scale SCALE: the main window keeps its
# client area in logical pixels and is drawn at the output's scale, both information windows
# open by their buttons and close by their "ОК", and "Выход" ends the program with status 0.
# No run: nothing is written. The windows open where the compositor puts them; only the places
# that it reports are clicked.
# Usage: wayland-windows.sh QUORVEL [SCALE]
set -euo pipefail
# shellcheck source=tests/e2e/wayland-lib.sh
source "$(dirname "$0")/wayland-lib.sh"
quorvel=$1 scale=${2:-1}

start_sway "$quorvel" "$scale"
start_quorvel_wayland
[[ ${WIDTH}x$HEIGHT == 353x273 ]] || fail "the main window's client area is ${WIDTH}x$HEIGHT, not 353x273"
pointer_at 0 0  # away from the picture
screenshot "$scratch/main.png" "$main_x" "$main_y" 353 273
size=$(identify -format %wx%h "$scratch/main.png")
[[ $size == $((353 * scale))x$((273 * scale)) ]] || fail "the main window is drawn in $size pixels"
# Drawn, not an empty box: its text is dark on the light face of the window.
dark=$(convert "$scratch/main.png" -colorspace gray -threshold 50% -negate -format '%[fx:mean]' info:)
awk -v d="$dark" 'BEGIN { exit !(d > 0.02 && d < 0.5) }' || fail "the main window holds $dark dark"

# The main window's button that opens each, and the window's layout.
declare -A buttons=(['О тесте']=BitBtn4 ['О программе']=BitBtn3)
declare -A forms=(['О тесте']=Form4 ['О программе']=Form3)
for title in 'О тесте' 'О программе'; do
    wayland_click_widget "$main_x" "$main_y" Form1 "${buttons[$title]}"
    wait_for_window "$title"
    [[ ${WIDTH}x$HEIGHT == 48?x313 ]] || fail "\"$title\" has a client area of ${WIDTH}x$HEIGHT"
    wayland_click_widget "$X" "$Y" "${forms[$title]}" BitBtn1  # its "ОК"
    wait_for 30 "the window \"$title\" to close" no_wayland_window "$title"
done

wayland_click_widget "$main_x" "$main_y" Form1 BitBtn2  # "Выход"
wait_for_exit "$quorvel_pid" 30 quorvel
((exit_status == 0)) || fail "quorvel ended with status $exit_status: $(<"$scratch/quorvel.log")"
[[ ! -s $scratch/quorvel.log ]] || fail "quorvel wrote: $(<"$scratch/quorvel.log")"
[[ ! -e $scratch/Quorvel.txt ]] || fail "quorvel wrote Quorvel.txt without a run"
echo "on an output of scale $scale: the main window in $size pixels, both information windows" \
    "opened and closed"
