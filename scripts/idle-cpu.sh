#!/usr/bin/env bash
# The idle program's processor share: generates the demo installation in a
# temporary folder (with its own home), starts the program there, lets it
# settle, measures it with pidstat over SECONDS and prints the share of one
# core. Exit code 1 when the share is above LIMIT percent.
#
#   idle-cpu.sh PROGRAM GENERATOR [SECONDS [LIMIT [WARMUP]]]
#
# Needs a display (run under xvfb-run) and pidstat (package sysstat);
# without them it ends with code 77 (skipped).
set -euo pipefail

program=$(realpath "$1")
generator=$(realpath "$2")
seconds=${3:-60}
limit=${4:-5}
warmup=${5:-25}

command -v pidstat >/dev/null || { echo "idle-cpu: pidstat missing (scripts/install-deps.sh)" >&2; exit 77; }
[ -n "${DISPLAY:-}" ] || { echo "idle-cpu: needs a display (xvfb-run)" >&2; exit 77; }

work=$(mktemp -d)
pid=""
cleanup() {
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then kill "$pid"; fi
  rm -rf "$work"
}
trap cleanup EXIT

export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share \
       XDG_CACHE_HOME=$work/home/.cache
mkdir -p "$HOME"
# A sanitized build of the generator reports the font library's caches.
ASAN_OPTIONS=detect_leaks=0 "$generator" --size 512 "$work/demo" >"$work/generator.log" 2>&1 ||
  { cat "$work/generator.log" >&2; exit 2; }
# The program finds its own files beside itself, as in an installation.
cp "$program" "$work/demo/glidora"

cd "$work/demo"
GLIDORA_TEST_QUIT_AFTER=$((warmup + seconds + 10)) ./glidora >"$work/program.log" 2>&1 &
pid=$!
sleep "$warmup"
kill -0 "$pid" 2>/dev/null || { cat "$work/program.log" >&2; echo "idle-cpu: the program ended early" >&2; exit 2; }
share=$(LC_ALL=C pidstat -u -p "$pid" "$seconds" 1 | awk '/^Average/ && $0 !~ /%CPU/ { print $(NF-2) }')
wait "$pid" || true
pid=""
[ -n "$share" ] || { echo "idle-cpu: no measurement" >&2; exit 2; }
echo "idle program: ${share} % of one core over ${seconds} s (limit ${limit} %)"
awk -v s="$share" -v l="$limit" 'BEGIN { exit (s + 0 <= l + 0) ? 0 : 1 }'
