#!/usr/bin/env bash
# contrib/ansible/quorvel.yml run by Debian's ansible-core on an inventory of three hosts on
# this machine (the local connection), each with a working directory of its own and the build
# tree's quorvel-cli in place of the package (node-c the private temporary one that the
# playbook makes and removes): three result files come back, each named by its inventory
# name, and the report lists the three hosts.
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
{
    echo "[bench]"
    for host in node-a node-b; do
        echo "$host ansible_connection=local quorvel_workdir=$scratch/hosts/$host"
    done
    echo "node-c ansible_connection=local"
} >"$scratch/inventory.ini"

# One host after another: they share this machine, and real runs take turns.
mkdir "$scratch/tmp"
status=0
TMPDIR=$scratch/tmp timeout 200 ansible-playbook -i "$scratch/inventory.ini" "$playbook" \
    -e quorvel_install=false -e "quorvel_cli=$cli" -e "quorvel_report_cli=$cli" \
    -e quorvel_repeat=1 -e quorvel_serial=1 -e "quorvel_results=$scratch/results" \
    >"$scratch/ansible.log" 2>&1 || status=$?
cat "$scratch/ansible.log"
((status == 0)) || fail "ansible-playbook ended with $status"

cd "$scratch"
for host in node-a node-b; do
    [[ -s hosts/$host/result.json ]] || fail "$host wrote no result in its own directory"
done
leftovers=$(find tmp -name '*.quorvel')
[[ -z $leftovers ]] || fail "node-c's private directory was left: $leftovers"
for host in "${hosts[@]}"; do
    [[ -s results/$host.json ]] || fail "$host's result was not fetched"
    /usr/bin/python3 -c 'import json, sys; d = json.load(open(sys.argv[1]))
assert d["host"]["hostname"] == sys.argv[2], d["host"]' "results/$host.json" "$host" ||
        fail "results/$host.json is not $host's result"
done
[[ $(ls results) == $'node-a.json\nnode-b.json\nnode-c.json' ]] || fail "results: $(ls results)"
[[ ! -e hosts/node-a/Quorvel.txt ]] || fail "the playbook's runs wrote Quorvel.txt"

# The report the playbook printed, and the same report made here.
grep -q 'Парк: узлов 3, результатов 3' ansible.log || fail "the playbook showed no report"
"$cli" report results/*.json >report.txt
cat report.txt
# Each host's row ends in its warnings' marks, none of them cut, and the legend names them.
for host in "${hosts[@]}"; do
    grep -qE "^$host .*  (—|[0-9]+(,[0-9]+)*)$" report.txt || fail "the report lacks $host's row"
done
if grep -qE "  [0-9]+(,[0-9]+)*$" report.txt; then
    grep -q "^1 " report.txt || fail "the report's warnings have no legend"
fi
echo "ok"
