#!/usr/bin/env bash
# The samples of output in README.md and docs/ are what the console prints: a reader's over the
# files in docs/samples/ exactly, a real run's in shape (scripts/make-doc-samples, which makes
# them, says how they are compared); every block of output is marked, and every link between
# the pages leads to a page and a heading that exist.
# Usage: doc-samples.sh QUORVEL_CLI SOURCE_DIR
set -euo pipefail
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "$0")/lib.sh"
/usr/bin/python3 "$2/scripts/make-doc-samples" --check --cli "$1" --scratch "$scratch"
