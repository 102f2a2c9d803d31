#!/usr/bin/env bash
# The idle program's processor share: generates the demo installation in a
# temporary folder (with its own home), starts the program there, lets it
# settle, measures it with pidstat over SECONDS in five equal samples and
# prints the share of one core: the median of the samples (the verdict) and
# the smallest. Exit code 1 when the median is above LIMIT percent. With ROW,
# the figure is also appended to that file as a row of the benchmarks'
# summary (hot path, ours, limit, ours/limit, target, met).
#
#   idle-cpu.sh PROGRAM GENERATOR [SECONDS [LIMIT [WARMUP [ROW]]]]
#
# With IDLE_PHOTO_LAYER=1 the demo photo service (tools/photo-service, whose
# demo folder has one photo without its thumbnail) runs beside the program,
# which switches its photo layer on at the start.
#
# Needs a display (run under xvfb-run) and pidstat (package sysstat);
# without them it ends with code 77 (skipped).
set -euo pipefail

program=$(realpath "$1")
generator=$(realpath "$2")
seconds=${3:-60}
limit=${4:-5}
warmup=${5:-25}
row=${6:-}

command -v pidstat >/dev/null || { echo "idle-cpu: pidstat missing (scripts/install-deps.sh)" >&2; exit 77; }
[ -n "${DISPLAY:-}" ] || { echo "idle-cpu: needs a display (xvfb-run)" >&2; exit 77; }

work=$(mktemp -d)
pid=""
service=""
cleanup() {
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then kill "$pid"; fi
  if [ -n "$service" ] && kill -0 "$service" 2>/dev/null; then kill "$service"; fi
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

what="Idle program after the extra redraws"
if [ "${IDLE_PHOTO_LAYER:-}" = 1 ]; then
  photos=$(realpath "$(dirname "$0")/../tools/photo-service/photo-service.py")
  python3 "$photos" serve --root "$work/demo/PhotoService" --port 0 --port-file "$work/photo.port" \
    --log "$work/photo-requests.log" >"$work/photo-service.log" 2>&1 &
  service=$!
  for _ in $(seq 100); do [ -s "$work/photo.port" ] && break; sleep 0.1; done
  [ -s "$work/photo.port" ] || { cat "$work/photo-service.log" >&2; echo "idle-cpu: no photo service" >&2; exit 2; }
  python3 "$photos" point-settings "$HOME/.config/Glidora/Glidora/registry.ini" \
    "http://127.0.0.1:$(cat "$work/photo.port")"
  export GLIDORA_TEST_PHOTO_LAYER=1
  what="Idle program with the photo layer on (one thumbnail missing)"
fi

cd "$work/demo"
GLIDORA_TEST_QUIT_AFTER=$((warmup + seconds + 10)) ./glidora >"$work/program.log" 2>&1 &
pid=$!
sleep "$warmup"
kill -0 "$pid" 2>/dev/null || { cat "$work/program.log" >&2; echo "idle-cpu: the program ended early" >&2; exit 2; }
samples=$(LC_ALL=C pidstat -u -p "$pid" $((seconds / 5)) 5 |
  awk -v p="$pid" '$0 !~ /%CPU/ && $0 !~ /^Average/ && $3 == p { print $(NF-2) }' | sort -g)
wait "$pid" || true
pid=""
[ "$(echo "$samples" | grep -c .)" -eq 5 ] || { echo "idle-cpu: no measurement" >&2; exit 2; }
share=$(echo "$samples" | sed -n 3p)
least=$(echo "$samples" | sed -n 1p)
echo "${what}: ${share} % of one core over ${seconds} s, median of 5 samples (min ${least} %; limit ${limit} %)"
if [ -n "$service" ]; then
  echo "${what}: $(grep -c '_SQ\.' "$work/photo-requests.log" || true) thumbnail requests in all"
fi
met=$(awk -v s="$share" -v l="$limit" 'BEGIN { print (s + 0 <= l + 0) ? "yes" : "no" }')
if [ -n "$row" ]; then
  printf '%s, share of a core over %s s\t%s %% (min %s %%)\tlimit %s %%\t%sx\t1.00x\t%s\n' \
    "$what" "$seconds" "$share" "$least" "$limit" "$(awk -v s="$share" -v l="$limit" 'BEGIN { printf "%.2f", s / l }')" "$met" >>"$row"
fi
[ "$met" = yes ]
