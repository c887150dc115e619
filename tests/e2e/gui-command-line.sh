#!/usr/bin/env bash
# The desktop program's first contact without a window: --help and --version answer on standard
# output, a bad argument is one line and the usage, with no display that it can open the
# program says so in one Russian line and exits 1 instead of aborting, --chart draws in silence
# where no session set XDG_RUNTIME_DIR (cron, ssh), its refusals still one line, and where Qt
# falls back from a Wayland socket that is gone to an X display that works, the program says
# nothing of it.
# Usage: gui-command-line.sh QUORVEL
set -euo pipefail
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "$0")/lib.sh"
quorvel=$1
cd "$scratch"

# run_case NAME EXPECTED_STATUS ENV... -- ARGS...: runs the program with nothing of the test's
# environment but what the case gives; $out and $err hold what it wrote.
run_case() {
    local name=$1 expected=$2
    shift 2
    local environment=()
    while [[ $1 != -- ]]; do
        environment+=("$1")
        shift
    done
    shift
    local status=0
    timeout 20 env -i PATH=/usr/bin:/bin LC_ALL=C.UTF-8 "${environment[@]}" "$quorvel" "$@" \
        >"$scratch/out" 2>"$scratch/err" || status=$?
    out=$(<"$scratch/out") err=$(<"$scratch/err")
    ((status == expected)) || fail "$name: status $status, not $expected; stderr: $err"
}

long_argument=$(head -c 100000 /dev/zero | tr '\0' x)
no_display_line="quorvel: не удалось открыть дисплей; без дисплея тест выполняет консольная программа quorvel-cli"

run_case help 0 -- --help
[[ $out == Использование:\ quorvel* && -z $err ]] || fail "help: $out / $err"
grep -q '^  2  неверная командная строка$' "$scratch/out" || fail "help has no table of exit statuses"

run_case version 0 -- --version
[[ $out == "quorvel 1.0.1.3" && -z $err ]] || fail "version: $out / $err"

run_case "unknown argument" 2 -- --frobnicate
[[ -z $out && $(head -n 1 "$scratch/err") == "quorvel: неизвестный параметр «--frobnicate»" ]] ||
    fail "unknown argument: $err"
[[ $(sed -n '2,$p' "$scratch/err") == "Подробнее: quorvel --help" ]] ||
    fail "unknown argument: not one line and where the usage is: $err"

run_case "long argument" 2 -- "$long_argument"
first=$(head -n 1 "$scratch/err")
((${#first} < 100)) || fail "a long argument is quoted in ${#first} characters"

run_case "help with more" 2 -- --help --version

run_case "no DISPLAY" 1 XDG_RUNTIME_DIR="$scratch" --
[[ -z $out && $err == "$no_display_line" ]] || fail "no DISPLAY: $err"
# A display that no server answers: a stale DISPLAY left in a login shell.
run_case "stale DISPLAY" 1 DISPLAY=:4711 XDG_RUNTIME_DIR="$scratch" --
[[ $err == "$no_display_line" ]] || fail "stale DISPLAY: $err"

cat >result.json <<'END'
{"version": "1.0.1.3", "reference": {"name": "AMD K6-2 450",
 "scores": {"integer": 654, "double": 336, "real48": 67}},
 "runs": [{"k": 10, "elapsed_seconds": 1.2,
           "scores": {"integer": 6000, "double": 4000, "real48": 2000}}]}
END
for picture in chart.png chart.svg; do
    run_case "chart $picture" 0 -- --chart "$scratch/result.json" "$scratch/$picture"
    [[ -z $out && -z $err ]] || fail "chart $picture printed: $out / $err"
    [[ -s $picture ]] || fail "chart $picture: no picture"
done
run_case "chart of no result" 5 -- --chart "$scratch/none.json" "$scratch/none.png"
[[ -z $out && $err == "quorvel: $scratch/none.json: "* && $(wc -l <"$scratch/err") -eq 1 ]] ||
    fail "chart of no result: $err"
[[ ! -e Quorvel.txt ]] || fail "a run without a window wrote Quorvel.txt"

# A Wayland session's variables left behind in a shell that now reaches an X server: Qt tries
# Wayland first, gives it up and opens the X display.
start_xvfb
start_quorvel_x11 "$quorvel" WAYLAND_DISPLAY=wayland-gone XDG_SESSION_TYPE=wayland
click_widget "$main_x" "$main_y" Form1 BitBtn2  # "Выход"
wait_for_exit "$quorvel_pid" 30 quorvel
((exit_status == 0)) || fail "after Wayland: status $exit_status: $(<"$scratch/quorvel.log")"
[[ ! -s $scratch/quorvel.log ]] ||
    fail "after Wayland, on X11, the program wrote: $(<"$scratch/quorvel.log")"
echo "command line: help, version, bad arguments, no display, a quiet --chart and a Wayland socket gone answered"
