#!/usr/bin/env bash
# quorvel-cli --push against Debian's own Pushgateway on 127.0.0.1, behind basic
# authentication: the credentials in the URL reach it and are never shown, the gateway serves
# what was pushed, and a push that fails is a warning while the result still reaches stdout.
# The gateway's binary is taken out of Debian's package into the build tree; installing the
# package would enable and start a service on port 9091.
# Usage: push-gateway.sh QUORVEL_CLI CACHE_DIR
set -euo pipefail
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "$0")/../e2e/lib.sh"
cli=$1
cache=$2
export no_proxy=127.0.0.1 NO_PROXY=127.0.0.1

gateway=$cache/root/usr/bin/prometheus-pushgateway
fetch_gateway() {
    local download
    download=$(mktemp -d "$cache/download.XXXXXX")
    # As root apt-get would hand the download to its unprivileged user, who cannot write here.
    local as=()
    ((EUID == 0)) && as=(-o APT::Sandbox::User=root)
    (cd "$download" && apt-get download -q "${as[@]}" prometheus-pushgateway) ||
        fail "apt-get download prometheus-pushgateway failed (are the package lists there? apt-get update)"
    dpkg-deb -x "$download"/prometheus-pushgateway_*.deb "$cache/root"
    rm -rf "$download"
}
mkdir -p "$cache"
(
    flock 9
    [[ -x $gateway ]] || fetch_gateway
) 9>"$cache/lock"

free_port() {
    /usr/bin/python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

# The password is "s3cret-pass"; the gateway keeps only its bcrypt hash.
cat >"$scratch/web.yml" <<'YAML'
basic_auth_users:
  quorvel: $2b$04$/6WtdMr3Fqt/KoljxIM6I.6Oe46JW/by9lQjavM/W2qzbjycYK6LC
YAML
gateway_ready() {
    curl -sf -u quorvel:s3cret-pass "http://127.0.0.1:$port/-/ready" >/dev/null
}
# Another program may take the free port before the gateway does: then try another. Only this
# gateway's answer counts: another test's gateway on that port would answer as well.
ours_ready() {
    gateway_ready && ! process_ended "$gateway_pid"
}
for _ in 1 2 3 4 5; do
    port=$(free_port)
    start_background "$gateway" --web.listen-address="127.0.0.1:$port" --persistence.file= \
        --web.config.file="$scratch/web.yml" \
        --web.local-assets="$cache/root/usr/share/prometheus/pushgateway" \
        2>>"$scratch/gateway.log"
    gateway_pid=$last_pid
    for _ in {1..100}; do
        ours_ready && break
        process_ended "$gateway_pid" && break
        sleep 0.1
    done
    ours_ready && break
done
ours_ready || fail "the Pushgateway did not start: $(<"$scratch/gateway.log")"

cd "$scratch"
run() {
    status=0
    "$cli" --no-log "$@" >out 2>err || status=$?
    ((status == 0)) || fail "quorvel-cli $* ended with $status: $(<err)"
}

echo "push with credentials, instance with a space and a slash"
run --format prometheus --push "http://quorvel:s3cret-pass@127.0.0.1:$port/" \
    --host-name "rack 1/node 7"
grep -q 'предупреждение' err && fail "warning on a good push: $(<err)"
# One line on stderr, after the run's progress, says where it went; stdout stays the metrics.
[[ $(grep -c отправлен err) -eq 1 &&
    $(tail -n 1 err) == "quorvel-cli: результат отправлен в http://127.0.0.1:$port/metrics/job/quorvel/instance@base64/cmFjayAxL25vZGUgNw==" ]] ||
    fail "the push is not said in one line: $(<err)"
grep -v '^# \(HELP\|TYPE\) \|^quorvel_[a-z_]*\({[^}]*}\)\? [-0-9.e+NaInf]*$' out &&
    fail "stdout holds more than the metrics"
curl -sf -u quorvel:s3cret-pass "http://127.0.0.1:$port/metrics" >served
labels='instance="rack 1/node 7",job="quorvel"'
for kernel in integer double real48; do
    value=$(sed -n "s/^quorvel_score{kernel=\"$kernel\"} //p" out)
    [[ -n $value ]] || fail "no $kernel score on stdout: $(<out)"
    grep -qxF "quorvel_score{$labels,kernel=\"$kernel\"} $value" served ||
        fail "the gateway lacks the $kernel score $value: $(grep quorvel_ served)"
done
for metric in quorvel_run_seconds quorvel_k; do
    value=$(sed -n "s/^$metric //p" out)
    grep -qxF "$metric{$labels} $value" served || fail "the gateway lacks $metric $value"
done
grep -q "^quorvel_info{.*$labels,version=\"[0-9.]*\"} 1\$" served ||
    fail "the gateway lacks quorvel_info: $(grep quorvel_info served)"

echo "credentials from ~/.netrc"
mkdir netrc-home
printf 'machine 127.0.0.1\nlogin quorvel\npassword s3cret-pass\n' >netrc-home/.netrc
chmod 600 netrc-home/.netrc
HOME=$scratch/netrc-home run --format json --push "http://127.0.0.1:$port" --host-name netrc-host
grep -q 'предупреждение' err && fail "warning on a push with ~/.netrc: $(<err)"
grep -qx "quorvel-cli: результат отправлен в http://127.0.0.1:$port/metrics/job/quorvel/instance/netrc-host" err ||
    fail "the push is not said: $(<err)"
/usr/bin/python3 -c 'import json, sys; json.load(open("out"))' || fail "stdout is not JSON: $(<out)"
# Into a file first: grep -q ending at the first match would cut curl off mid-write, and under
# pipefail curl's broken pipe would fail the check that grep passed.
curl -sf -u quorvel:s3cret-pass "http://127.0.0.1:$port/metrics" >served ||
    fail "the gateway did not serve its metrics"
grep -q 'instance="netrc-host"' served || fail "the gateway lacks the push made with ~/.netrc: $(<err)"

echo "wrong password: a warning without the credentials, the text report kept"
run --push "http://quorvel:wrong-pass@127.0.0.1:$port"
grep -q "предупреждение: результат не отправлен в http://127.0.0.1:$port/metrics/job/quorvel/instance/.*: HTTP 401" err ||
    fail "no warning of the refused push: $(<err)"
grep -q 'wrong-pass\|quorvel:' err && fail "the credentials were shown: $(<err)"
grep -q '^Эталонный процессор' out || fail "the report is missing: $(<out)"

echo "no gateway: a warning with the reason, the JSON kept"
kill "$gateway_pid"
wait_for_exit "$gateway_pid" 10 "the Pushgateway"
run --json --push "http://127.0.0.1:$port"
grep -q "предупреждение: результат не отправлен.*onnect" err || fail "no reason given: $(<err)"
/usr/bin/python3 -c 'import json, sys; json.load(open("out"))' || fail "stdout is not JSON: $(<out)"
echo "ok"
