#!/usr/bin/env bash
# Two quorvel-cli runs at once in one directory: each appends its record whole, and neither
# mixes its lines into the other's.
# Usage: cli-concurrent-runs.sh QUORVEL_CLI
set -euo pipefail
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "$0")/lib.sh"
cli=$1

cd "$scratch"
pids=()
for run in 1 2; do
    start_background "$cli" >"run$run.out" 2>"run$run.err"
    pids+=("$last_pid")
done
for run in 1 2; do
    wait_for_exit "${pids[run - 1]}" 240 "quorvel-cli run $run"
    ((exit_status == 0)) ||
        fail "quorvel-cli run $run ended with status $exit_status: $(<"run$run.err")"
done
check_records Quorvel.txt 2
echo "two whole records:"
iconv -f WINDOWS-1251 -t UTF-8 Quorvel.txt
