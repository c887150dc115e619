#!/usr/bin/env bash
# The desktop program as a person uses it, in an X server of its own: the main window appears
# with its client area, a click on "Начать тест" runs the benchmark and writes one record,
# "О программе" opens its window and "ОК" closes it, "Выход" ends the program with status 0.
# Usage: gui-run.sh QUORVEL [--unprivileged] [--screenshot FILE]
#   --unprivileged  run the program without the right to a higher priority: as nobody (from a
#                   copy in the scratch directory) when the test runs as root, with nice and
#                   real-time priority limits of 0 in any case
#   --screenshot    save a picture of the main window after the run into FILE (PNG)
set -euo pipefail
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "$0")/lib.sh"
quorvel=$1
shift
unprivileged=false
screenshot=
while (($#)); do
    case $1 in
        --unprivileged) unprivileged=true ;;
        --screenshot) screenshot=$2 && shift ;;
        *) fail "unknown argument $1" ;;
    esac
    shift
done

start_xvfb
if $unprivileged; then
    run_as_test_user "$quorvel"
    quorvel=$program
    limits=(prlimit --rtprio=0 --nice=0 --)
fi
start_quorvel_x11 "$quorvel" LANG=C.UTF-8 QT_QPA_PLATFORM=xcb
[[ ${WIDTH}x$HEIGHT == 353x273 ]] || fail "the main window's client area is ${WIDTH}x$HEIGHT, not 353x273"

# The normal class always (a real-time one would be throttled during a run), at the lowest nice
# value the program may take.
policy=$(chrt -p "$quorvel_pid" | sed -n 's/.*scheduling policy: //p')
niceness=$(ps -o ni= -p "$quorvel_pid" | tr -d ' ')
echo "quorvel runs as $(ps -o user= -p "$quorvel_pid"), scheduling policy $policy, nice $niceness"
[[ $policy == SCHED_OTHER ]] || fail "quorvel runs in $policy, not in the normal class"
if $unprivileged; then
    ((niceness == $(nice))) || fail "quorvel changed its nice value to $niceness without the right"
elif ((EUID == 0)); then
    ((niceness == -20)) || fail "quorvel runs at nice $niceness as root, not at -20"
fi

click_widget "$main_x" "$main_y" Form1 BitBtn1  # "Начать тест"
record_written() { quorvel_running && [[ -s $scratch/Quorvel.txt ]]; }
wait_for 240 'the run to write "Quorvel.txt"' record_written

if [[ -n $screenshot ]]; then
    # The bars move after the record is written and are drawn once the click has returned.
    sleep 1
    x xwd -silent -id "$main" >"$scratch/main.xwd"
    convert "xwd:$scratch/main.xwd" "$screenshot"
    [[ $(identify -format %wx%h "$screenshot") == 353x273 ]] ||
        fail "the screenshot is $(identify -format %wx%h "$screenshot"), not 353x273"
    echo "screenshot: $screenshot"
fi

click_widget "$main_x" "$main_y" Form1 BitBtn3  # "О программе"
about_shown() { quorvel_running && find_window 'О программе'; }
wait_for 30 'the window "О программе"' about_shown
window_geometry "$window"
click_widget "$X" "$Y" Form3 BitBtn1  # its "ОК"
wait_for 30 'the window "О программе" to close' no_window 'О программе'

click_widget "$main_x" "$main_y" Form1 BitBtn2  # "Выход"
wait_for_exit "$quorvel_pid" 30 quorvel
((exit_status == 0)) || fail "quorvel ended with status $exit_status: $(<"$scratch/quorvel.log")"

# Checked once the program is gone, so that a record written late would count too.
check_records "$scratch/Quorvel.txt" 1
echo "one whole record:"
iconv -f WINDOWS-1251 -t UTF-8 "$scratch/Quorvel.txt"
