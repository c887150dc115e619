#!/bin/sh
# Compiles the locales that the tests switch to into DIR, for LOCPATH: the system need not have
# them installed. One that cannot be compiled is left out, and the tests that need it fail
# naming it (localedef and the locale sources come with Debian's locales package).
dir=${1:?usage: make-test-locales.sh DIR}
mkdir -p "$dir" || exit 1
for entry in ru_RU:UTF-8 ru_RU:CP1251 ru_RU:KOI8-R ru_RU:ISO-8859-5 de_DE:ISO-8859-1 \
            ja_JP:UTF-8 fa_IR:UTF-8; do
    name=${entry%%:*}.${entry#*:}
    [ -d "$dir/$name" ] && continue
    # -c: a charmap that lacks a few of the locale's characters still gives a usable locale,
    # though localedef then exits with 1; what counts is whether it was written.
    localedef -c -i "${entry%%:*}" -f "${entry#*:}" "$dir/$name" >/dev/null 2>&1
    [ -d "$dir/$name" ] || echo "cannot compile $name" >&2
done
exit 0
