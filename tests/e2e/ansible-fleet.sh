#!/usr/bin/env bash
# contrib/ansible/quorvel.yml run by Debian's ansible-core on an inventory of four hosts on
# this machine (the local connection), each with a working directory of its own and the build
# tree's quorvel-cli in place of the package (node-c and node-fails the private temporary one
# that the playbook makes and removes). node-fails is reached but its benchmark fails: the
# hosts after it still run, its private directory goes too, and the report lists the other
# three, whose result files come back into one folder of the run, each named by its inventory
# name. A second run, --limit node-a, still reports and leaves the first run's folder as it was;
# the report of an earlier run is asked for by its folder's name.
# Usage: ansible-fleet.sh QUORVEL_CLI PLAYBOOK
set -euo pipefail
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "$0")/../e2e/lib.sh"
cli=$1
playbook=$2

# Ansible's own state stays in the scratch directory, and no configuration of the machine's
# changes what the playbook does.
touch "$scratch/ansible.cfg"
export ANSIBLE_CONFIG=$scratch/ansible.cfg ANSIBLE_LOCAL_TEMP=$scratch/ansible-local \
    ANSIBLE_REMOTE_TEMP=$scratch/ansible-remote ANSIBLE_NOCOLOR=1 \
    ANSIBLE_RETRY_FILES_ENABLED=0 ANSIBLE_PYTHON_INTERPRETER=/usr/bin/python3
hosts=(node-a node-b node-c)
# The program is the group's, not -e's, so that node-fails can have one that fails.
cat >"$scratch/inventory.ini" <<END
[bench]
node-a ansible_connection=local quorvel_workdir=$scratch/hosts/node-a
node-fails ansible_connection=local quorvel_cli=false
node-b ansible_connection=local quorvel_workdir=$scratch/hosts/node-b
node-c ansible_connection=local

[bench:vars]
quorvel_cli=$cli
END

# play NAME ARGUMENT...: runs the playbook with ARGUMENTs, its output in NAME.log; $status is
# its exit status. One host after another: they share this machine, and real runs take turns.
mkdir "$scratch/tmp"
play() {
    local name=$1
    shift
    status=0
    TMPDIR=$scratch/tmp timeout 70 ansible-playbook -i "$scratch/inventory.ini" "$playbook" \
        -e quorvel_install=false -e "quorvel_report_cli=$cli" \
        -e quorvel_repeat=1 -e quorvel_serial=1 -e "quorvel_results=$scratch/results" \
        "$@" >"$scratch/$name.log" 2>&1 || status=$?
    cat "$scratch/$name.log"
}

cd "$scratch"
play first
# 2: a host failed.
((status == 2)) || fail "the first run ended with $status, not 2 for node-fails"
grep -Eq '^node-fails +: .*failed=1' first.log || fail "node-fails's failure was not reported"
for host in node-a node-b; do
    [[ -s hosts/$host/result.json ]] || fail "$host wrote no result in its own directory"
done
leftovers=$(find tmp -name '*.quorvel')
[[ -z $leftovers ]] || fail "a private directory was left: $leftovers"
first=$(ls results)
[[ $first =~ ^[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}-[0-9]{2}-[0-9]{2}$ ]] ||
    fail "results holds \"$first\", not one folder named by the run's time"
for host in "${hosts[@]}"; do
    [[ -s results/$first/$host.json ]] || fail "$host's result was not fetched"
    /usr/bin/python3 -c 'import json, sys; d = json.load(open(sys.argv[1]))
assert d["host"]["hostname"] == sys.argv[2], d["host"]' "results/$first/$host.json" "$host" ||
        fail "results/$first/$host.json is not $host's result"
done
[[ $(ls "results/$first") == $'node-a.json\nnode-b.json\nnode-c.json' ]] ||
    fail "results/$first: $(ls "results/$first")"
[[ ! -e hosts/node-a/Quorvel.txt ]] || fail "the playbook's runs wrote Quorvel.txt"
grep -q 'Парк: узлов 3, результатов 3' first.log || fail "the playbook showed no report"
sums=$(md5sum "results/$first"/*)

# A second run keeps the first's files in their folder and reports on its own.
play limited --limit node-a
((status == 0)) || fail "the run with --limit ended with $status"
grep -q 'Парк: узлов 1, результатов 1' limited.log || fail "the run with --limit showed no report"
runs=(results/*)
[[ ${#runs[@]} == 2 && ${runs[0]} == "results/$first" ]] ||
    fail "results holds $(ls results), not the first run's folder and a newer one"
second=${runs[1]#results/}
[[ $(ls "results/$second") == node-a.json ]] || fail "results/$second: $(ls "results/$second")"
[[ $(md5sum "results/$first"/*) == "$sums" ]] || fail "the second run changed the first's files"

# The report alone, of the first run rather than the newest.
play report --tags report -e "quorvel_report_run=$first"
((status == 0)) || fail "the report of the first run ended with $status"
grep -q 'Парк: узлов 3, результатов 3' report.log || fail "the first run's report was not shown"
[[ $(ls results) == "$first"$'\n'"$second" ]] || fail "the report alone made a run: $(ls results)"

"$cli" report "results/$first"/*.json >report.txt
cat report.txt
# Each host's row ends in its warnings' marks, none of them cut, and the legend names them.
for host in "${hosts[@]}"; do
    grep -qE "^$host .*  (—|[0-9]+(,[0-9]+)*)$" report.txt || fail "the report lacks $host's row"
done
if grep -qE "  [0-9]+(,[0-9]+)*$" report.txt; then
    grep -q "^1 " report.txt || fail "the report's warnings have no legend"
fi
echo "ok"
