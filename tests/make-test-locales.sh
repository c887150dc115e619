#!/bin/sh
# Compiles the locales that the tests switch to into DIR, for LOCPATH: the system need not have
# them installed. One that cannot be compiled is left out, and the tests that need it skip.
dir=${1:?usage: make-test-locales.sh DIR}
mkdir -p "$dir" || exit 1
command -v localedef >/dev/null 2>&1 || { echo "no localedef: no test locales" >&2; exit 0; }
for spec in ru_RU:UTF-8 ru_RU:CP1251 ru_RU:KOI8-R ru_RU:ISO-8859-5 de_DE:ISO-8859-1 \
            ja_JP:UTF-8 fa_IR:UTF-8; do
    name=${spec%%:*}.${spec#*:}
    [ -d "$dir/$name" ] && continue
    # -c: a charmap that lacks a few of the locale's characters still gives a usable locale.
    localedef -c -i "${spec%%:*}" -f "${spec#*:}" "$dir/$name" >/dev/null 2>&1 ||
        echo "cannot compile $name" >&2
    [ -d "$dir/$name" ] || rm -rf "$dir/$name"
done
exit 0
