#!/usr/bin/env bash
# own-display.sh PROGRAM [ARGS...]: runs a test program on an X server of its
# own (Xvfb on a free display number the server picks itself), so tests that
# run at once never share a display, its clipboard or its connection limit, and
# a server that goes down under load takes only its own test with it. Listing
# the tests needs no display. GLIDORA_TEST_DISPLAY=inherit (or no Xvfb
# installed) runs the program on the display it is given.
set -u
if [ "${GLIDORA_TEST_DISPLAY:-own}" = inherit ] || ! command -v Xvfb >/dev/null; then
  exec "$@"
fi
for arg in "$@"; do
  [ "$arg" = --gtest_list_tests ] && exec "$@"
done

scratch=$(mktemp -d "${TMPDIR:-/tmp}/glidora-display-XXXXXX") || exit 1
server=
cleanup() {
  [ -n "$server" ] && kill "$server" 2>/dev/null && wait "$server" 2>/dev/null
  rm -rf "$scratch"
}
trap cleanup EXIT
trap 'exit 143' TERM INT

# The server writes its display number to the pipe once it accepts clients.
mkfifo "$scratch/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$scratch/display" >"$scratch/xvfb.log" 2>&1 &
server=$!
read -r number <"$scratch/display"
if [ -z "${number:-}" ]; then
  echo "own-display.sh: Xvfb did not start:" >&2
  cat "$scratch/xvfb.log" >&2
  exit 1
fi
DISPLAY=":$number" "$@"
