#!/usr/bin/env bash
# `cmake --install` of the build tree into a scratch root: the programs, the manual page, and
# for the desktop program its menu entry, icon and metainfo, which the desktop tools accept.
# Usage: install-tree.sh BUILD_DIR [--gui]
set -euo pipefail
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "$0")/lib.sh"
build=$1

cmake --install "$build" --prefix "$scratch/root/usr" >"$scratch/install.log" ||
    fail "cmake --install failed: $(<"$scratch/install.log")"
check_installed_tree "$scratch/root" "${2:-}"
(cd "$scratch/root" && find . -type f | sort)
