#!/usr/bin/env bash
# scripts/check-install.sh BUILD-DIR
#
# Installs the build into a temporary prefix and checks what a desktop finds
# there: the files, the desktop entry and AppStream file under their
# validators, and the project file types: after update-mime-database a
# generated demo project is of Glidora's type by its name and by its content,
# a container by its magic number, and after `xdg-mime default` the desktop
# entry opens them.
set -euo pipefail
build=$1
here=$(cd "$(dirname "$0")" && pwd)
. "$here/desktop-checks.sh"

# The test build's programs carry the address checks; fontconfig's caches
# count as leaks there.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
DESTDIR='' cmake --install "$build" --prefix "$prefix" >/dev/null || fail "cmake --install"
check_files "$prefix/share" "$prefix/bin"

# The desktop as a user of the prefix sees it, nothing of this machine's user.
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share
export XDG_DATA_DIRS=$prefix/share:/usr/share XDG_CURRENT_DESKTOP=X-Generic
unset DESKTOP_SESSION KDE_FULL_SESSION GNOME_DESKTOP_SESSION_ID
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME"
update-mime-database "$prefix/share/mime"

"$prefix/bin/glidora-demodata" --size 16 --registry "$work/registry" "$work/demo" >/dev/null ||
  fail "the installed glidora-demodata"
project=$work/demo/Projekte/Demo.vxt
[ -f "$project" ] || fail "the demo has no project"
cp "$project" "$work/Projekt ohne Endung"
# A container begins with the blob archive's magic number 0x07A0AB78
# (little-endian), its index offset and versions.
printf '\x78\xab\xa0\x07\x14\x00\x00\x00\x05\x00\x00\x00' > "$work/Tour.vxz"
cp "$work/Tour.vxz" "$work/Container ohne Endung"

expect_type() {
  local got
  got=$(xdg-mime query filetype "$1") || fail "xdg-mime query filetype $1"
  [ "$got" = "$2" ] || fail "$1 is $got, not $2"
}
expect_type "$project" application/x-glidora-project
expect_type "$work/Projekt ohne Endung" application/x-glidora-project
expect_type "$work/Tour.vxz" application/x-glidora-project-container
expect_type "$work/Container ohne Endung" application/x-glidora-project-container

for type in application/x-glidora-project application/x-glidora-project-container; do
  xdg-mime default glidora.desktop "$type"
  got=$(xdg-mime query default "$type")
  [ "$got" = glidora.desktop ] || fail "the default for $type is '$got'"
done
echo "installation in $prefix checked"
