#!/usr/bin/env bash
# --threads all under a limit of processes that leaves room for only some of the threads: the
# program says how many it started of how many, ends with status 8 and prints no result, instead
# of aborting with the threads it had started still waiting. The limit counts every task of the
# real user and root ignores it, so as root the program runs as nobody (from a copy in the
# scratch directory, which nobody can reach). Skipped (77) with fewer than 3 CPUs or when no
# user is free of other processes.
# Usage: cli-threads-limit.sh QUORVEL_CLI
set -euo pipefail
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "$0")/lib.sh"
cli=$1

skip() {
    echo "SKIP: $*"
    exit 77
}

cpus=$(nproc)
((cpus >= 3)) || skip "$cpus CPUs leave no thread to refuse"

as_user=()
if ((EUID == 0)); then
    user=nobody
    id -u "$user" >/dev/null 2>&1 || skip "there is no user $user to run as"
    chown "$user" "$scratch"
    install -m 755 "$cli" "$scratch/quorvel-cli"
    cli=$scratch/quorvel-cli
    as_user=(setpriv --reuid="$user" --regid=nogroup --clear-groups --)
else
    user=$(id -un)
fi
# The limit counts the tasks the user already has: room for the main thread and about half of
# the threads, whatever else the user runs.
tasks=$({ ps -L -u "$user" --no-headers 2>/dev/null || true; } | wc -l)
limit=$((tasks + 1 + cpus / 2))

cd "$scratch"
status=0
prlimit --nproc="$limit" -- "${as_user[@]}" env -i PATH=/usr/bin:/bin LC_ALL=C.UTF-8 \
    "$cli" --threads all --no-log >out 2>err || status=$?

((status == 8)) || fail "status $status, not 8, under a limit of $limit tasks ($tasks before): $(<err)"
[[ ! -s out ]] || fail "a result was printed: $(<out)"
grep -q "потоков сразу: $cpus\$" err || fail "the threads were not started: $(<err)"
grep -q "^quorvel-cli: запущено потоков: [0-9]* из $cpus: " err ||
    fail "no line of the threads started: $(<err)"
! grep -q terminate err || fail "$(<err)"
echo "under a limit of $limit tasks:"
cat err
