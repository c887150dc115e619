#!/usr/bin/env bash
# The desktop program with a screen reader: over the AT-SPI bus of a D-Bus session of its own,
# in an X server of its own, the main window's tree names its scores, list and chart, and Orca,
# speaking, says the three scores of each test that the user starts once Orca has said the
# focused button: with Space, with Space again, and with a click. Written against Orca 43.1.
# Skipped (77) without Orca, the Python AT-SPI bindings or dbus-run-session.
# Usage: gui-accessibility.sh QUORVEL
set -euo pipefail
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "$0")/lib.sh"
quorvel=$(realpath "$1")

for tool in orca dbus-run-session xdotool; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed" && exit 77; }
done
/usr/bin/python3 -c 'import pyatspi' 2>/dev/null || { echo "SKIP: python3-pyatspi is not installed" && exit 77; }

start_xvfb
# Orca reads its settings from dconf and starts speech-dispatcher: both under the scratch home,
# and speech-dispatcher's socket and logs under the XDG_RUNTIME_DIR that the script makes there.
start_background env HOME="$scratch" XDG_CONFIG_HOME="$scratch/config" \
    XDG_CACHE_HOME="$scratch/cache" XDG_DATA_HOME="$scratch/data" \
    timeout 360 dbus-run-session -- /usr/bin/python3 "$(dirname "$0")/gui-accessibility.py" \
    "$quorvel" "$scratch"
wait_for_exit "$last_pid" 380 "the screen reader's session"
if ((exit_status != 0)); then
    for log in orca.log quorvel.log; do
        [[ -s $scratch/$log ]] && echo "--- $log" && tail -n 40 "$scratch/$log"
    done
    fail "the screen reader's session ended with status $exit_status"
fi
check_records "$scratch/Quorvel.txt" 3
