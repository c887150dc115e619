#!/usr/bin/env bash
# A run that shares its CPU with another task says so, and a run on an idle CPU does not: the
# same pinned run twice, once alone and once beside a busy loop of the same nice value on the
# same CPU; then --threads all with two CPUs taken, which must name them.
# Usage: disturbed-run.sh QUORVEL_CLI
# Exits 77 (skipped) with the reason where this machine cannot arrange an idle CPU.
set -euo pipefail
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "$0")/lib.sh"
cli=$1

skip() {
    echo "SKIPPED: $*"
    exit 77
}

cd "$scratch"

# The CPUs this test may use, and the idle share of each over a second, from /proc/stat.
mapfile -t allowed < <(/usr/bin/python3 -c 'import os; print(*sorted(os.sched_getaffinity(0)), sep="\n")')
idle_shares() {
    /usr/bin/python3 - "$@" <<'PY'
import sys, time
def read():
    ticks = {}
    for line in open("/proc/stat"):
        fields = line.split()
        if fields[0].startswith("cpu") and fields[0] != "cpu":
            values = [int(v) for v in fields[1:]]
            ticks[int(fields[0][3:])] = (values[3] + values[4], sum(values))
    return ticks
before = read(); time.sleep(1); after = read()
for cpu in map(int, sys.argv[1:]):
    idle = after[cpu][0] - before[cpu][0]
    total = after[cpu][1] - before[cpu][1]
    print(cpu, idle / total if total else 0)
PY
}

# The idlest CPU, when one was at least 95 % idle.
pick_idle_cpu() {
    idle_shares "${allowed[@]}" | sort -k2 -g -r | awk '$2 >= 0.95 { print $1; exit }'
}

# json_field FILE EXPRESSION: EXPRESSION over the result `r`, printed.
json_field() {
    /usr/bin/python3 -c 'import json, sys; r = json.load(open(sys.argv[1])); print(eval(sys.argv[2]))' "$1" "$2"
}

pinned_run() {
    local name=$1 cpu=$2 status=0
    "$cli" --cpu "$cpu" --json --no-log >"$name.json" 2>"$name.err" || status=$?
    ((status == 0)) || fail "the $name run ended with status $status: $(<"$name.err")"
}

lowest_share='min(k["cpu_time_share"] for k in r["runs"][0]["conditions"]["kernels"].values())'
has_shared='"cpu_shared" in r["warnings"]'

cpu=$(pick_idle_cpu)
[[ -n $cpu ]] || skip "no CPU of ${allowed[*]} was idle for a second"

pinned_run alone "$cpu"
if [[ $(json_field alone.json "$has_shared") == True ]]; then
    # Something else woke on that CPU meanwhile: once more, on whichever CPU is idle now.
    cpu=$(pick_idle_cpu)
    [[ -n $cpu ]] || skip "no CPU stayed idle long enough for a run alone"
    pinned_run alone "$cpu"
    [[ $(json_field alone.json "$has_shared") == False ]] ||
        fail "a run alone on CPU $cpu has cpu_shared (lowest share $(json_field alone.json "$lowest_share"))"
fi
echo "alone on CPU $cpu: lowest share $(json_field alone.json "$lowest_share")"

# The competitor takes the nice value the run obtained (-20 as root), relative to this shell's.
run_nice=$(json_field alone.json 'r["runs"][0]["conditions"]["scheduling"]["nice"]')
own_nice=$(ps -o ni= -p $$ | tr -d ' ')
start_background taskset -c "$cpu" nice -n $((run_nice - own_nice)) bash -c 'while :; do :; done'
sleep 0.5
pinned_run shared "$cpu"
share=$(json_field shared.json "$lowest_share")
[[ $(json_field shared.json "$has_shared") == True ]] ||
    fail "a run beside a busy loop on CPU $cpu has no cpu_shared (lowest share $share)"
[[ $(json_field shared.json "0.3 < $lowest_share < 0.7") == True ]] ||
    fail "a run sharing CPU $cpu with one equal task got a share of $share, not about a half"
echo "beside a busy loop on CPU $cpu: lowest share $share, cpu_shared"
kill "$last_pid"
wait "$last_pid" 2>/dev/null || true

# --threads all with two CPUs taken, away from the first, which makes the single run.
((${#allowed[@]} >= 3)) || {
    echo "--threads: only ${#allowed[@]} CPUs here, the case with two taken is left out"
    exit 0
}
taken=("${allowed[-1]}" "${allowed[-2]}")
for busy in "${taken[@]}"; do
    start_background taskset -c "$busy" nice -n $((run_nice - own_nice)) bash -c 'while :; do :; done'
done
sleep 0.5
status=0
# A line as wide as the warning needs, so that its list of CPUs is read from one line.
COLUMNS=1000 "$cli" --threads all --no-log >threads.txt 2>threads.err || status=$?
((status == 0)) || fail "--threads all ended with status $status: $(<threads.err)"
cat threads.txt
# The warning after the table: "Внимание: ЦП 3, 7 делили с другими задачами: ...".
named=$(grep -E '^Внимание: ЦП [0-9, ]+ делили с другими задачами' threads.txt) ||
    fail "--threads all names no CPU that other tasks shared"
for busy in "${taken[@]}"; do
    [[ $named =~ [^0-9]$busy[^0-9] ]] || fail "--threads all does not name the taken CPU $busy: $named"
done
echo "--threads all beside busy loops on CPUs ${taken[*]}: $named"
