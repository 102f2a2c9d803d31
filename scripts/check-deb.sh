#!/usr/bin/env bash
# scripts/check-deb.sh PACKAGE-DIR
#
# The Debian package `make deb` wrote: lintian shows no error, apt resolves
# its dependencies, it unpacks into a fresh folder (dpkg -x) with every file
# in place, and the unpacked program started outside any product folder finds
# its own files beside it and the demo product that the unpacked
# glidora-demodata wrote into the user's default product folder: under Xvfb
# with the test hook its window's 2D and 3D pictures are not blank.
#
#   GLIDORA_CHECK_DEB_SYSTEM=1   also installs the package with apt-get and
#                                removes it again (a clean machine only)
#   GLIDORA_CHECK_DEB_PICTURES=<folder>  keeps the window's pictures there
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/desktop-checks.sh"

shopt -s nullglob
debs=("$1"/glidora_*.deb)
[ ${#debs[@]} -eq 1 ] || fail "expected one glidora_*.deb in $1, found ${#debs[@]}"
deb=$(cd "$(dirname "${debs[0]}")" && pwd)/$(basename "${debs[0]}")
echo "package: $deb ($(du -h "$deb" | cut -f1))"
dpkg-deb --field "$deb" Depends

lintian --fail-on error --suppress-tags-from-file /dev/null "$deb" || fail "lintian reports errors"
apt-get install --simulate -o Debug::NoLocking=1 "$deb" >/dev/null || fail "apt cannot resolve the package's dependencies"
if [ "${GLIDORA_CHECK_DEB_SYSTEM:-0}" = 1 ]; then
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq -o DPkg::Lock::Timeout=600 "$deb" >/dev/null || fail "apt-get install"
  [ -x /usr/bin/glidora ] || fail "apt-get install left no /usr/bin/glidora"
  DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq -o DPkg::Lock::Timeout=600 glidora >/dev/null || fail "apt-get purge"
  [ ! -e /usr/bin/glidora ] && [ ! -e /usr/share/glidora ] || fail "files remain after apt-get purge"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
root=$work/root
dpkg -x "$deb" "$root"
check_files "$root/usr/share" "$root/usr/bin"

export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share
export XDG_CACHE_HOME=$work/home/.cache
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME"
"$root/usr/bin/glidora-demodata" --size 256 "$XDG_DATA_HOME/glidora/demo" >/dev/null || fail "the unpacked glidora-demodata"

pictures=${GLIDORA_CHECK_DEB_PICTURES:-$work/pictures}
mkdir -p "$pictures"
rm -f "$pictures/view2d.png" "$pictures/view3d.png"
# A folder that is no product folder: the program enters the default one.
cd "$XDG_DATA_HOME/glidora/demo/Projekte"
start=$(date +%s)
# The test hook closes the window once both pictures are taken (a quit-after
# time would hold it open until then); the timeout only ends a hung start.
GLIDORA_TEST_PICTURES=$pictures \
  timeout 300 xvfb-run -a -s "-screen 0 1280x1024x24" "$root/usr/bin/glidora" ||
  fail "the unpacked program ended with $?"
echo "the unpacked program ran $(( $(date +%s) - start )) s"
for view in view2d view3d; do
  [ -f "$pictures/$view.png" ] || fail "the program wrote no $view.png"
  picture_is_not_blank "$pictures/$view.png"
done
echo "package checked"
