#!/usr/bin/env bash
# The progress window as a user sees it during a real run. From before the click on "Начать тест"
# until the record is written, the screen is read every few milliseconds; every picture in which
# the progress window is up must show it painted, "Пожалуйста подождите..." and the bar, never an
# empty or black box, the first of them taken within 100 ms of its appearing; and the bar moves.
# Usage: gui-progress-window.sh QUORVEL
#
# The screen is the X server's own framebuffer (Xvfb -fbdir), read where the window lies: under
# Xvfb, GetImage on the root window (xwd -root) returns a window that lies wholly inside another
# window of the same program as black, whatever the framebuffer holds.
set -euo pipefail
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "$0")/lib.sh"
quorvel=$1

start_xvfb
mkdir -m 700 "$scratch/shots"
start_quorvel_x11 "$quorvel" LANG=C.UTF-8 QT_QPA_PLATFORM=xcb

# The progress window, 241 x 57, is centred over the main window, 353 x 273 (no window manager:
# the frame is the client area).
width=241 height=57
left=$((main_x + (353 - width) / 2)) top=$((main_y + (273 - height) / 2))

# The framebuffer is an XWD file: big-endian header words, a colour map, then the rows.
word() { od -An -tu1 -j"$1" -N4 "$screen_file" | awk '{ print $1 * 16777216 + $2 * 65536 + $3 * 256 + $4 }'; }
header_size=$(word 0) bits_per_pixel=$(word 44) bytes_per_line=$(word 48) colours=$(word 76)
((bits_per_pixel == 32)) || fail "the framebuffer has $bits_per_pixel bits per pixel, not 32"
band_start=$((header_size + colours * 12 + top * bytes_per_line))
band_bytes=$((height * bytes_per_line))

# capture NAME: the rows of the screen where the progress window lies.
capture() {
    dd if="$screen_file" of="$1" iflag=skip_bytes,count_bytes skip="$band_start" \
        count="$band_bytes" status=none
}
# The pointer, which the server draws into the framebuffer, goes to the button first.
widget_place "$main_x" "$main_y" Form1 BitBtn1  # "Начать тест"
x xdotool mousemove --sync "$widget_x" "$widget_y"
capture "$scratch/before"
capture_until_stopped() {
    while [[ ! -e $scratch/stop ]]; do
        capture "$scratch/shots/${EPOCHREALTIME/./}"  # microseconds
        sleep 0.01
    done
}
capture_until_stopped &
capturer=$!
background_pids+=("$capturer")
# The program, at the raised priority root gets, takes a whole core: the pictures must keep up.
((EUID != 0)) || renice -n -10 -p "$capturer" >/dev/null

x xdotool click 1  # where the pointer is already
record_written() { quorvel_running && [[ -s $scratch/Quorvel.txt ]]; }
wait_for 240 'the run to write "Quorvel.txt"' record_written
touch "$scratch/stop"
wait "$capturer"
sleep 1  # the chart's new bars, drawn once the click has returned
capture "$scratch/after"

progress=$(x xdotool search --name '^Form2$')
window_geometry "$progress"
[[ $X,$Y,${WIDTH}x$HEIGHT == $left,$top,${width}x$height ]] ||
    fail "the progress window was at $X,$Y, ${WIDTH}x$HEIGHT, not $left,$top, ${width}x$height"

# crop FILE: the signature of the progress window's place in a captured band.
crop() {
    convert -size "$((bytes_per_line / 4))x$height" -depth 8 "bgra:$1" -alpha off \
        -crop "${width}x$height+$left+0" +repage -format '%#' info: ||
        fail "convert cannot read a picture of the screen"
}

# look FILE: "BLACK TEXT BAR" for the progress window's place in a captured band.
look() {
    look_at_progress_window -size "$((bytes_per_line / 4))x$height" -depth 8 "bgra:$1" \
        -crop "${width}x$height+$left+0" +repage
}
before=$(crop "$scratch/before") after=$(crop "$scratch/after")
declare -A verdict signature
shots=0 shown=0 appearances=0 previous_time='' previous_up=false first_time='' up_time=0
painted_states=()
# The framebuffer is read while the server draws: a single picture may catch the window half
# drawn, or half gone, or the main window half drawn again behind it, and passes; two such
# pictures in a row fail. The first whole picture after an appearance must come within 100 ms of
# the last picture without the window.
torn='' appeared_after='' half_drawn=0
for shot in $(find "$scratch/shots" -type f -printf '%f\n' | sort -n); do
    time=$shot
    band=$(md5sum <"$scratch/shots/$shot")
    [[ -n ${signature[$band]:-} ]] || signature[$band]=$(crop "$scratch/shots/$shot")
    sum=${signature[$band]}
    up=true
    [[ $sum == "$before" || $sum == "$after" ]] && up=false
    if $up; then
        if ! $previous_up; then
            ((appearances += 1))
            [[ -n $previous_time ]] || fail "the progress window was up before the click"
            appeared_after=$previous_time
        fi
        if [[ -z ${verdict[$sum]:-} ]]; then
            read -r black text bar < <(look "$scratch/shots/$shot")
            if progress_window_painted "$black" "$text" "$bar"; then
                verdict[$sum]=painted
                painted_states+=("$sum")
            else
                verdict[$sum]="not painted (black $black, text $text, bar $bar)"
            fi
        fi
        if [[ ${verdict[$sum]} == painted ]]; then
            torn=''
            if [[ -n $appeared_after ]]; then
                gap=$(((time - appeared_after) / 1000))
                ((gap <= 100)) || fail "the progress window's appearance number $appearances was" \
                    "first seen painted $gap ms after the last picture without it"
                appeared_after=''
            fi
            ((shown += 1))
            ((up_time += time - previous_time))
        else
            [[ -z $torn ]] || fail "pictures $torn and $shots of the progress window: ${verdict[$sum]}"
            torn=$shots
            ((half_drawn += 1))
        fi
    else
        if [[ -n $appeared_after ]]; then  # a lone half-drawn picture was no appearance
            ((appearances -= 1))
            appeared_after=''
        fi
        torn=''
    fi
    [[ -n $first_time ]] || first_time=$time
    previous_time=$time previous_up=$up
    ((shots += 1))
done
[[ -z $appeared_after ]] || fail "the progress window was never seen painted"
((appearances > 0)) || fail "the progress window never appeared in $shots pictures"
distinct=$(printf '%s\n' "${painted_states[@]}" | sort -u | wc -l)
((distinct >= 2)) || fail "the bar never moved in $shown pictures of the progress window"
echo "$shots pictures in $(((previous_time - first_time) / 1000)) ms; the progress window up and" \
    "painted in $shown, for $((up_time / 1000)) ms, and caught half drawn in $half_drawn;" \
    "$appearances appearances, $distinct different pictures of it"

click_widget "$main_x" "$main_y" Form1 BitBtn2  # "Выход"
wait_for_exit "$quorvel_pid" 30 quorvel
((exit_status == 0)) || fail "quorvel ended with status $exit_status: $(<"$scratch/quorvel.log")"
