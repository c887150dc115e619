#!/usr/bin/env bash
# A real result against docs/result.schema.json, checked by Debian's python3-jsonschema: what
# --json prints and what --output writes beside the text report, and that the schema refuses
# what is not a result.
# Usage: result-schema.sh QUORVEL_CLI SCHEMA
set -euo pipefail
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "$0")/../e2e/lib.sh"
cli=$1
schema=$2

cd "$scratch"
mkdir out
status=0
"$cli" --json --no-log --repeat 2 --host-name "fleet node 1" >stdout.json 2>err || status=$?
((status == 0)) || fail "quorvel-cli --json ended with $status: $(<err)"
status=0
"$cli" --no-log --output out/result.json >stdout.txt 2>err || status=$?
((status == 0)) || fail "quorvel-cli --output ended with $status: $(<err)"
grep -q '^Эталонный процессор' stdout.txt || fail "no text report beside --output: $(<stdout.txt)"
[[ $(ls -A out) == result.json ]] || fail "--output left other files: $(ls -A out)"
status=0
"$cli" --json --threads 2 >threads.json 2>err || status=$?
((status == 0)) || fail "quorvel-cli --threads 2 --json ended with $status: $(<err)"

machine_id=$(cat /etc/machine-id 2>/dev/null || true)
/usr/bin/python3 - "$schema" stdout.json out/result.json "$machine_id" threads.json <<'PY'
import copy, datetime, json, sys
import jsonschema

schema = json.load(open(sys.argv[1]))
validator = jsonschema.Draft202012Validator(schema, format_checker=jsonschema.FormatChecker())
validator.check_schema(schema)
printed, written = (json.load(open(path)) for path in sys.argv[2:4])
machine_id = sys.argv[4]
threads = json.load(open(sys.argv[5]))
# A result that is not valid may have no run at all.
invalid = copy.deepcopy(printed)
invalid.update(valid=False, runs=[], k=None, elapsed_seconds=None, scores=None, summary=None,
               miscount={"kernel": "double", "k": 2, "expected": -50000000, "counted": 1})
for name, document in (("--json", printed), ("--output", written), ("--threads", threads),
                       ("a miscount", invalid)):
    errors = [f"{list(e.absolute_path)}: {e.message}" for e in validator.iter_errors(document)]
    if errors:
        sys.exit(f"{name} does not follow the schema:\n" + "\n".join(errors))

assert printed["host"]["hostname"] == "fleet node 1", printed["host"]
assert len(printed["runs"]) == 2 and len(written["runs"]) == 1
for document in (printed, written):
    assert document["host"]["id"] != machine_id, "the machine ID itself was published"
    when = datetime.datetime.strptime(document["timestamp"], "%Y-%m-%dT%H:%M:%SZ")
    age = datetime.datetime.utcnow() - when
    assert datetime.timedelta(0) <= age < datetime.timedelta(minutes=5), document["timestamp"]

# The schema is no formality: what is not a result fails it.
broken = []
assert threads["threads"]["count"] == 2 and len(threads["runs"]) == 1, threads["threads"]
for change in (lambda d: d.pop("runs"), lambda d: d.update(extra=1), lambda d: d.update(runs=[]),
               lambda d: d["scores"].update(integer="fast"), lambda d: d.update(k=3),
               lambda d: d["host"].update(id="not-hex")):
    document = copy.deepcopy(printed)
    change(document)
    broken.append(validator.is_valid(document))
assert not any(broken), f"the schema accepted a broken result: {broken}"
print("both results follow the schema")
PY
