#!/usr/bin/env bash
# The runs over time through the real programs, without a display: quorvel-cli history reads a
# results file, compare judges two results, and quorvel --chart draws one into a picture, each
# with its exit statuses.
# Usage: history-compare-chart.sh QUORVEL_CLI [QUORVEL]
set -euo pipefail
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "$0")/lib.sh"
cli=$1 quorvel=${2:-}
cd "$scratch"

# expect_status NAME STATUS COMMAND...: $out and $err hold what COMMAND wrote.
expect_status() {
    local name=$1 expected=$2 status=0
    shift 2
    timeout 60 env -i PATH=/usr/bin:/bin LC_ALL=C.UTF-8 XDG_RUNTIME_DIR="$scratch" "$@" \
        >"$scratch/out" 2>"$scratch/err" || status=$?
    out=$(<"$scratch/out") err=$(<"$scratch/err")
    ((status == expected)) || fail "$name: status $status, not $expected; stderr: $err"
}

record() {  # DATE SCORE: one record, in Windows-1251 with CR LF
    printf 'Тест выполнен: %s 14:05:09\r\n' "$1"
    printf 'Скорость арефметичесцих вычислений (32-битные вычисления): %s\r\n' "$2"
    printf 'Скорость вычислений с плавающей точкой (64-битные вычисления): %s\r\n' "$2"
    printf 'Скорость вычислений с плавающей точкой в ALU (48-битные вычисления): %s\r\n \r\n' "$2"
}
{ record 12/20/26 6000; echo 'foreign'; record 12/21/26 6300; } | iconv -f UTF-8 -t CP1251 >Quorvel.txt

expect_status "history" 0 "$cli" history
grep -q '^2  21.12.2026  14:05:09      6300' <<<"$out" || fail "history: $out"
grep -q 'строка 6 пропущена' <<<"$err" || fail "history names no skipped line: $err"
expect_status "history --json" 0 "$cli" history --json Quorvel.txt
[[ $(tr -d ' \n' <<<"$out") == *'"skipped":[{"line":6,"reason":"foreign"}]'* ]] || fail "$out"
expect_status "history of a missing file" 5 "$cli" history missing.txt
[[ -z $out && $(wc -l <"$scratch/err") -eq 1 ]] || fail "missing file: $err"
mkfifo fifo
expect_status "history of a FIFO" 5 "$cli" history fifo

result() {  # NAME SCORE...: a result with one run per score
    local runs=() score
    for score in "${@:2}"; do
        runs+=("{\"k\": 2, \"elapsed_seconds\": 1.5, \"scores\": {\"integer\": $score, \"double\": $score, \"real48\": $score}}")
    done
    local IFS=,
    printf '{"version": "1.0.1.3", "reference": {"name": "AMD K6-2 450", "scores": {"integer": 654, "double": 336, "real48": 67}}, "runs": [%s]}\n' "${runs[*]}" >"$1"
}
result a.json 6000 6010 6020 6030 6040
result b.json 5400 5410 5420 5430 5440
expect_status "compare" 0 "$cli" compare a.json b.json
grep -q 'B медленнее (p = 0.008)' <<<"$out" || fail "compare: $out"
expect_status "compare --fail-if-slower" 4 "$cli" compare --fail-if-slower 5 a.json b.json
expect_status "compare with a results file" 5 "$cli" compare a.json Quorvel.txt
expect_status "compare with one file" 2 "$cli" compare a.json

if [[ -n $quorvel ]]; then
    # No DISPLAY at all: the picture is drawn offscreen.
    expect_status "--chart png" 0 "$quorvel" --chart a.json chart.png
    [[ $(file -b chart.png) == "PNG image data, 800 x 480,"* ]] || fail "chart.png: $(file -b chart.png)"
    expect_status "--chart svg" 0 "$quorvel" --chart a.json chart.svg
    grep -q 'viewBox="0 0 800 480"' chart.svg || fail "chart.svg has no 800 x 480 view box"
    expect_status "--chart of no result" 5 "$quorvel" --chart Quorvel.txt x.png
    expect_status "--chart into no directory" 5 "$quorvel" --chart a.json no/x.png
    expect_status "--chart to a JPEG" 2 "$quorvel" --chart a.json x.jpg
    [[ ! -e x.png && ! -e x.jpg ]] || fail "a failed --chart left a picture"
    # Only a regular file is replaced: a link keeps pointing where it did, its target untouched,
    # and a FIFO stays a FIFO (timeout would end a write that blocked on it).
    echo kept >victim
    ln -s victim link.png
    mkfifo pipe.svg
    expect_status "--chart onto a link" 5 "$quorvel" --chart a.json link.png
    [[ $(wc -l <"$scratch/err") -eq 1 && $err == *'символьная ссылка'* ]] || fail "link: $err"
    expect_status "--chart onto a FIFO" 5 "$quorvel" --chart a.json pipe.svg
    [[ -L link.png && $(readlink link.png) == victim && $(<victim) == kept && -p pipe.svg ]] ||
        fail "--chart wrote through a link or over a FIFO"
    expect_status "--chart over its own picture" 0 "$quorvel" --chart a.json chart.png
    [[ -f chart.png && ! -L chart.png ]] || fail "chart.png is no longer a file"
fi
echo "history, compare and --chart answered with their exit statuses"
