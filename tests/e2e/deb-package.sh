#!/usr/bin/env bash
# The Debian package: cpack builds it from the build tree into a scratch directory, its
# dependencies hold the libraries that the programs link, Debian's lintian finds nothing in it,
# not even at its pedantic level, and unpacked into a scratch root it holds the installation and
# its quorvel-cli runs.
# Usage: deb-package.sh BUILD_DIR VERSION [--gui]
set -euo pipefail
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "$0")/lib.sh"
build=$1 version=$2 gui=${3:-}

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/out" >"$scratch/cpack.log" 2>&1 ||
    fail "cpack failed: $(<"$scratch/cpack.log")"
deb=$scratch/out/quorvel_${version}_amd64.deb
[[ -f $deb ]] || fail "no $(basename "$deb"); cpack made: $(ls "$scratch/out")"

depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
needed=(libc6 libstdc++6 libcurl4 libssl3)
# The fonts and Qt's platform plugins are loaded without being linked: named by hand.
[[ $gui == --gui ]] && needed+=(libqt6widgets6 libqt6charts6 libjpeg62-turbo
    fonts-paratype fonts-liberation2 qt6-qpa-plugins qt6-wayland)
for package in "${needed[@]}"; do
    [[ $depends =~ (^|, )"$package"( |,|$) ]] || fail "the package does not depend on $package"
done
if [[ $gui == --gui ]]; then
    recommends=$(dpkg-deb -f "$deb" Recommends)
    [[ $recommends == *qt6-translations-l10n* ]] ||
        fail "the package does not recommend qt6-translations-l10n: $recommends"
fi

# lintian is not meant to run as root: as root it runs as the user nobody, on a copy of the
# package in a directory of that user's, which is also its home, its working directory (the
# test's may lie in a 0700 home) and holds its temporary directory. No configuration file of
# this machine changes what it reports.
command -v lintian >/dev/null || fail "lintian is missing (scripts/deps installs it)"
mkdir -m 755 "$scratch/lintian" "$scratch/lintian/tmp"
cp "$deb" "$scratch/lintian/"
as_user=()
if ((EUID == 0)); then
    chown -R nobody:nogroup "$scratch/lintian"
    chmod 711 "$scratch"
    as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups --)
fi
(cd "$scratch/lintian" && "${as_user[@]}" env -i PATH=/usr/bin:/bin LC_ALL=C.UTF-8 \
    HOME="$scratch/lintian" TMPDIR="$scratch/lintian/tmp" lintian --no-cfg --pedantic \
    --display-info --fail-on error,warning,info,pedantic "$(basename "$deb")") \
    >"$scratch/lintian.log" 2>&1 || fail "lintian finds fault with the package:"$'\n'"$(<"$scratch/lintian.log")"
echo "lintian: nothing to report"

dpkg-deb -x "$deb" "$scratch/root"
check_installed_tree "$scratch/root" "$gui"
reported=$("$scratch/root/usr/bin/quorvel-cli" --version) || fail "the unpacked quorvel-cli --version failed"
[[ $reported == *"$version"* ]] || fail "the unpacked quorvel-cli reports \"$reported\", not $version"
echo "unpacked quorvel-cli --version: $reported"
if [[ $gui == --gui ]]; then
    reported=$("$scratch/root/usr/bin/quorvel" --version) || fail "the unpacked quorvel --version failed"
    [[ $reported == *"$version"* ]] || fail "the unpacked quorvel reports \"$reported\", not $version"
fi
