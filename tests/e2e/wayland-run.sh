#!/usr/bin/env bash
# The desktop program as a person uses it on Wayland, in a sway of the test's own: it comes up as
# a Wayland window with its client area, a run writes one record, the information windows open
# and close, and "Выход" ends the program with status 0, all without a line on its output.
# Usage: wayland-run.sh QUORVEL [--keyboard]
#   by mouse (the default), the main window is first moved; during the run the screen shows the
#   progress window painted over the main window, where the compositor placed it; after it,
#   the chart's context menu puts the scores on the clipboard, and "О программе" opens and its
#   "ОК" closes it
#   --keyboard  Space on the focused "Начать тест", then Tab to "О программе" and "О тесте",
#               each closed by Escape, and Shift+Tab back to "Выход"
set -euo pipefail
# shellcheck source=tests/e2e/wayland-lib.sh
source "$(dirname "$0")/wayland-lib.sh"
quorvel=$1
keyboard=false
[[ ${2:-} == --keyboard ]] && keyboard=true

start_sway "$quorvel"
start_quorvel_wayland
[[ ${WIDTH}x$HEIGHT == 353x273 ]] || fail "the main window's client area is ${WIDTH}x$HEIGHT, not 353x273"
record_written() { quorvel_running && [[ -s $scratch/Quorvel.txt ]]; }

if $keyboard; then
    press space  # "Начать тест" has the focus
    wait_for 240 'the run to write "Quorvel.txt"' record_written
    # The progress window took no key: the focus is back on "Начать тест", from where Tab goes
    # to "Выход", "О программе" and "О тесте".
    for title in 'О программе' 'О тесте'; do
        if [[ $title == 'О программе' ]]; then press Tab Tab space; else press Tab space; fi
        wait_for_window "$title"
        press Escape
        wait_for 30 "the window \"$title\" to close" no_wayland_window "$title"
    done
    on_wayland wtype -M shift -k Tab -k Tab -m shift
    press space  # "Выход"
else
    # Moved first: the progress window must follow the main window, wherever it is.
    on_wayland swaymsg -q "[con_id=$window_id] move position 40 30"
    wayland_window Quorvel
    [[ $X,$Y == 40,30 ]] || fail "the main window moved to $X,$Y, not to 40,30"
    main_x=$X main_y=$Y
    widget_place "$main_x" "$main_y" Form1 BitBtn1  # "Начать тест"
    start_x=$widget_x start_y=$widget_y
    pointer_at "$start_x" "$start_y"
    mkdir -m 777 "$scratch/shots"
    screenshot "$scratch/before.png" "$main_x" "$main_y" 353 273
    capture_until_stopped() {
        local shot=0
        while [[ ! -e $scratch/stop ]]; do
            screenshot "$scratch/shots/$((shot += 1)).png" "$main_x" "$main_y" 353 273
        done
    }
    capture_until_stopped &
    background_pids+=($!)
    capturer=$!
    wayland_click "$start_x" "$start_y"
    wait_for 240 'the run to write "Quorvel.txt"' record_written
    touch "$scratch/stop"
    wait "$capturer"
    sleep 1  # the chart's new bars, drawn once the click has returned
    screenshot "$scratch/after.png" "$main_x" "$main_y" 353 273

    # The progress window, 241 x 57, centred over the main window's client area, 353 x 273: a
    # picture that differs there from the main window before and after the run must show it
    # painted, its text and its bar, and the bar moves.
    place=241x57+$(((353 - 241) / 2))+$(((273 - 57) / 2))
    signature() { convert "$1" -crop "$place" +repage -format '%#' info:; }
    before=$(signature "$scratch/before.png") after=$(signature "$scratch/after.png")
    shots=0 shown=0
    declare -A painted_states
    for shot in "$scratch"/shots/*.png; do
        ((shots += 1))
        sum=$(signature "$shot")
        [[ $sum != "$before" && $sum != "$after" ]] || continue
        ((shown += 1))
        [[ -n ${painted_states[$sum]:-} ]] && continue
        read -r black text bar < <(look_at_progress_window "$shot" -crop "$place" +repage)
        progress_window_painted "$black" "$text" "$bar" ||
            fail "the progress window is not painted over the main window in $shot" \
                "(black $black, text $text, bar $bar)"
        painted_states[$sum]=1
    done
    ((shown > 0)) || fail "the progress window never appeared over the main window in $shots pictures"
    ((${#painted_states[@]} >= 2)) || fail "the bar never moved in $shown pictures of the progress window"
    echo "the progress window painted over the moved main window in $shown of $shots pictures," \
        "${#painted_states[@]} different pictures of it"

    # The chart's context menu, from its middle: "Копировать результаты" is its second item.
    wayland_click_widget "$main_x" "$main_y" Form1 Chart1 button3
    sleep 0.5  # the menu is a popup: no window in the compositor's tree to wait for
    press Down Down Return
    # A table for a spreadsheet: a header row, then a row per score, the cells parted by tabs.
    copied() { quorvel_running && [[ $(on_wayland wl-paste --no-newline) == Оценка* ]]; }
    wait_for 20 "the scores on the clipboard" copied
    clipboard=$(on_wayland wl-paste --no-newline)
    [[ $(wc -l <<<"$clipboard") -eq 4 &&
        $(sed -n 1p <<<"$clipboard") == $'Оценка производительности ЦП\tВаш ЦП\t'* &&
        $(sed -n 2p <<<"$clipboard") =~ ^'ALU (целочисленные вычисления) (32 бита)'$'\t'[0-9]+$'\t'[0-9]+$ ]] ||
        fail "the clipboard holds: $clipboard"
    echo "the clipboard holds:"$'\n'"$clipboard"

    wayland_click_widget "$main_x" "$main_y" Form1 BitBtn3  # "О программе"
    wait_for_window 'О программе'
    wayland_click_widget "$X" "$Y" Form3 BitBtn1  # its "ОК"
    wait_for 30 'the window "О программе" to close' no_wayland_window 'О программе'
    wayland_click_widget "$main_x" "$main_y" Form1 BitBtn2  # "Выход"
fi

wait_for_exit "$quorvel_pid" 30 quorvel
((exit_status == 0)) || fail "quorvel ended with status $exit_status: $(<"$scratch/quorvel.log")"
[[ ! -s $scratch/quorvel.log ]] || fail "quorvel wrote: $(<"$scratch/quorvel.log")"
check_records "$scratch/Quorvel.txt" 1
echo "one whole record, written on Wayland:"
iconv -f WINDOWS-1251 -t UTF-8 "$scratch/Quorvel.txt"
