#!/usr/bin/env bash
# The program following the GPS mouse of `make gps-demo` at street scale
# against a redraw a second: generates the demo installation in a temporary
# folder (with its own home, at the size make run uses), plays the demo tour's NMEA recording on COM1
# with nmea-replay (one fix a second; its fixes lie 400-500 m apart), starts
# the program there with GLIDORA_TEST_GPS_FOLLOW (glidora/GpsFollowHook.h:
# the main window's GPS window follows the fixes, then the map is moved by an
# arrow key once a second with receiving stopped, SAMPLES times in turn, each
# for SECONDS) and prints the medians of both shares of a core. Exit code 1
# when following takes more than LIMIT times the redraws. With ROW, the
# figures are also appended to that file as a row of the benchmarks'
# summary (hot path, ours, peer, ours/peer, target, met).
#
#   gps-follow-cpu.sh PROGRAM GENERATOR REPLAY [SECONDS [SAMPLES [LIMIT [ROW]]]]
#
# Needs a display (run under xvfb-run); without one it ends with code 77.
set -euo pipefail

program=$(realpath "$1")
generator=$(realpath "$2")
replay=$(realpath "$3")
seconds=${4:-20}
samples=${5:-3}
limit=${6:-1.5}
row=${7:-}

[ -n "${DISPLAY:-}" ] || { echo "gps-follow-cpu: needs a display (xvfb-run)" >&2; exit 77; }

work=$(mktemp -d)
pid=""
mouse=""
cleanup() {
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then kill "$pid"; fi
  if [ -n "$mouse" ] && kill -0 "$mouse" 2>/dev/null; then kill "$mouse"; fi
  rm -rf "$work"
}
trap cleanup EXIT

export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share \
       XDG_CACHE_HOME=$work/home/.cache
mkdir -p "$HOME"
ASAN_OPTIONS=detect_leaks=0 "$generator" "$work/demo" >"$work/generator.log" 2>&1 ||
  { cat "$work/generator.log" >&2; exit 2; }
cp "$program" "$work/demo/glidora"
log=$(find "$HOME" -name 'Demo Hochwald.log' | head -1)
[ -n "$log" ] || { echo "gps-follow-cpu: the demo recording is missing" >&2; exit 2; }

"$replay" "$log" "$work/gps-nmea" >"$work/replay.log" 2>&1 &
mouse=$!
for _ in $(seq 100); do [ -L "$work/gps-nmea" ] && break; sleep 0.1; done
[ -L "$work/gps-nmea" ] || { cat "$work/replay.log" >&2; echo "gps-follow-cpu: no GPS mouse" >&2; exit 2; }

cd "$work/demo"
GLIDORA_SERIAL_PORTS="1=$work/gps-nmea" GLIDORA_TEST_GPS_FOLLOW="$seconds,$samples" \
  GLIDORA_TEST_QUIT_AFTER=$((samples * (2 * seconds + 8) + 60)) ./glidora >"$work/program.log" 2>&1 &
pid=$!
wait "$pid" || true
pid=""
median() { sort -g | awk '{ v[NR] = $1 } END { if (NR) print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
follow=$(awk '$1 == "gps-follow:" && $2 == "follow" { print $3 }' "$work/program.log")
pan=$(awk '$1 == "gps-follow:" && $2 == "pan" { print $3 }' "$work/program.log")
if [ "$(echo "$follow" | grep -c .)" -ne "$samples" ] || [ "$(echo "$pan" | grep -c .)" -ne "$samples" ]; then
  cat "$work/program.log" >&2
  echo "gps-follow-cpu: no measurement" >&2
  exit 2
fi
grep '^gps-follow:' "$work/program.log"
f=$(echo "$follow" | median)
p=$(echo "$pan" | median)
ratio=$(awk -v f="$f" -v p="$p" 'BEGIN { printf "%.2f", (p > 0) ? f / p : 99 }')
met=$(awk -v r="$ratio" -v l="$limit" 'BEGIN { print (r + 0 <= l + 0) ? "yes" : "no" }')
what="Following the GPS mouse at street scale (demo recording, a fix a second) vs an arrow-key pan a second, share of a core"
echo "${what}: ${f} % vs ${p} %, ${ratio}x (medians of ${samples} samples of ${seconds} s; limit ${limit}x)"
if [ -n "$row" ]; then
  printf '%s\t%s %%\t%s %%\t%sx\t%sx\t%s\n' "$what" "$f" "$p" "$ratio" "$limit" "$met" >>"$row"
fi
[ "$met" = yes ]
