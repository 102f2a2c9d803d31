#!/bin/sh
# Runs a test program on a D-Bus session bus of its own, in a temporary home:
# with GLIDORA_KEYRING=secrets gnome-keyring's Secret Service runs on it, its
# login keyring made and unlocked with a fixed test password; otherwise there
# is no keyring. The bus starts no service by activation, so nothing brings
# up a keyring behind the test's back, and the user's keyring is never seen.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME="$home" XDG_DATA_HOME="$home/.local/share" XDG_CONFIG_HOME="$home/.config" \
  XDG_RUNTIME_DIR="$home/run" GLIDORA_TEST_SESSION_BUS=1
mkdir -p "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
dbus-run-session --config-file="$here/session-bus.conf" -- sh -c '
  if [ "${GLIDORA_KEYRING:-}" = secrets ]; then
    printf %s glidora-test | gnome-keyring-daemon --unlock --components=secrets >/dev/null
  fi
  exec "$@"' sh "$@"
