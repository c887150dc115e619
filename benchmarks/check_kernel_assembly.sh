#!/usr/bin/env bash
# Checks the machine code of the compiled kernels, where an optimiser would show what it made of
# them: every loop of the integer kernel divides with a 32-bit idiv; the double kernel's loop
# does the x87 addition, multiplication, division and subtraction and stores the result to a
# double every step; the 48-bit kernel's loop holds all seven conversions; the core's throughput
# probe keeps its twelve independent additions.
#
# Usage: check_kernel_assembly.sh OBJECT...  (the objects of the engine library; the one that
# defines the kernels is checked). OBJDUMP and NM name the binutils to use.
set -euo pipefail
objdump=${OBJDUMP:-objdump}
nm=${NM:-nm}

object=
for candidate in "$@"; do
    if "$nm" -C --defined-only "$candidate" | grep -q ' T integerKernel('; then object=$candidate; fi
done
if [[ -z $object ]]; then
    echo "none of these objects defines the kernels: $*" >&2
    exit 1
fi
listing=$("$objdump" -d -C --no-show-raw-insn --wide "$object")

# Prints each loop of the function $1 followed by a line "--". A loop is the code from the
# target of a backward conditional branch up to that branch: out-of-line paths that jump back
# (the conversions' rare zero cases) lie outside it.
loops() {
    local function=$1 inside=0 line
    local -a addresses=() instructions=()
    while IFS= read -r line; do
        if [[ $line =~ ^[0-9a-f]+\ \<(.*)\>:$ ]]; then
            inside=0
            [[ ${BASH_REMATCH[1]} == "$function("* ]] && inside=1
        elif ((inside)) && [[ $line =~ ^\ *([0-9a-f]+):$'\t'(.*)$ ]]; then
            addresses+=($((16#${BASH_REMATCH[1]})))
            instructions+=("${BASH_REMATCH[2]}")
        fi
    done <<<"$listing"

    local i j target
    for i in "${!instructions[@]}"; do
        [[ ${instructions[i]} =~ ^j[a-z]+\ +([0-9a-f]+)\ \< ]] || continue
        [[ ${instructions[i]} == jmp* ]] && continue
        target=$((16#${BASH_REMATCH[1]}))
        ((target <= addresses[i])) || continue
        for j in "${!instructions[@]}"; do
            if ((addresses[j] >= target && addresses[j] <= addresses[i])); then
                echo "${instructions[j]}"
            fi
        done
        echo "--"
    done
}

# Splits the output of loops into one element of the array named $1 per loop.
split_loops() {
    local -n into=$1
    local line body=
    into=()
    while IFS= read -r line; do
        if [[ $line == -- ]]; then
            into+=("$body")
            body=
        else
            body+="$line"$'\n'
        fi
    done
}

count() { grep -cE "$2" <<<"$1" || true; }

failures=0
fail() {
    echo "FAIL: $1" >&2
    [[ -n ${2:-} ]] && echo "$2" >&2
    failures=$((failures + 1))
}

# The integer kernel: each of its loops (the single count and the passes of the large
# workloads) divides in 32 bits, by register or memory.
split_loops integer < <(loops integerKernel)
((${#integer[@]} > 0)) || fail "integerKernel has no loop"
for loop in "${integer[@]}"; do
    (($(count "$loop" '^idiv(l|[[:space:]]+%(e[a-z]+|r[0-9]+d)$)') >= 1)) ||
        fail "a loop of integerKernel has no 32-bit idiv" "$loop"
done

# The double kernel: one loop with the four x87 operations and the store to a double (fstpl,
# or fstl without the pop) that rounds every step's result.
arithmetic=('^fadd' '^fmul' '^fdiv' '^fsub')
split_loops double < <(loops doubleKernel)
found=0
for loop in "${double[@]}"; do
    ok=1
    for pattern in "${arithmetic[@]}" '^fstp?l[[:space:]]'; do
        (($(count "$loop" "$pattern") >= 1)) || ok=0
    done
    ((ok)) && found=1
done
((found)) || fail "no loop of doubleKernel has fadd, fmul, fdiv, fsub and a double store" \
    "$(loops doubleKernel)"

# The 48-bit kernel: one loop with its seven conversions and the arithmetic. Each conversion
# to extended ends by loading the 10-byte image it built (fldt), the conversion back begins by
# storing the value's 10 bytes (fstpt), and every conversion, either way, moves the exponent by
# the difference of the two biases, 16254 = 0x3f7e, exactly once: six fldt, one fstpt and seven
# uses of 0x3f7e. A conversion that the compiler merged with another or dropped lowers a count;
# conversions left out of line show as calls and no fldt.
split_loops real48 < <(loops real48Kernel)
found=0
for loop in "${real48[@]}"; do
    ok=1
    (($(count "$loop" '^fldt[[:space:]]') >= 6)) || ok=0
    (($(count "$loop" '^fstpt[[:space:]]') >= 1)) || ok=0
    (($(count "$loop" '\$?-?0x3f7e\b') >= 7)) || ok=0
    for pattern in "${arithmetic[@]}"; do
        (($(count "$loop" "$pattern") >= 1)) || ok=0
    done
    ((ok)) && found=1
done
((found)) || fail "no loop of real48Kernel holds six fldt, one fstpt, seven uses of the \
exponent shift 0x3f7e and the arithmetic" "$(loops real48Kernel)"

# The core's throughput probe, in an object of its own: one loop of twelve additions to
# 64-bit registers, none folded into another, vectorised or spilled to memory.
probe=
for candidate in "$@"; do
    if "$nm" -C --defined-only "$candidate" | grep -q ' T timeAdditions('; then probe=$candidate; fi
done
if [[ -z $probe ]]; then
    fail "none of these objects defines the throughput probe"
else
    listing=$("$objdump" -d -C --no-show-raw-insn --wide "$probe")
    split_loops additions < <(loops timeAdditions)
    found=0
    for loop in "${additions[@]}"; do
        (($(count "$loop" '^add[[:space:]]+\$0x1,%r[a-z0-9]+$') == 12)) &&
            (($(count "$loop" 'xmm|ymm|\(%') == 0)) && found=1
    done
    ((found)) || fail "no loop of timeAdditions holds twelve register additions alone" \
        "$(loops timeAdditions)"
fi

((failures == 0)) || exit 1
echo "the kernels' loops hold their divisions, double stores and conversions, the probe's its \
twelve additions"
