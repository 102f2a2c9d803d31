#!/usr/bin/env bash
# Runs the fuzz targets of a fuzz build (made by `make fuzz`, which also writes
# their seeds) for a short time each, several at once, and fails when any of
# them found a fault: a crash, a sanitizer report, a leak, a timeout or too much
# memory. Every finding is a file below <build>/artifacts/<target>/; the run's
# output is in <build>/logs/<target>.log.
#
#   scripts/run-fuzz.sh [build folder]        (default build/fuzz)
#
# Environment:
#   FUZZ_SECONDS  seconds per target (default 20)
#   FUZZ_JOBS     targets running at once (default: the number of processors)
#   FUZZ_TARGETS  the targets to run, separated by blanks (default: all)
#   FUZZ_SKIP     targets to leave out, separated by blanks
#   FUZZ_LOCALE   locale the targets run under (default de_DE.UTF-8 when
#                 installed, as the program runs, else C.UTF-8)
#   FUZZ_SCRATCH  folder of the targets' scratch files (default /dev/shm when
#                 writable: the writers' fsync calls cost nothing there)
#   FUZZ_SEED     libFuzzer's random seed (default: a new one each run); CI fixes
#                 it so that a run mutates the same way every time
set -uo pipefail

BUILD=${1:-build/fuzz}
SOURCE=$(cd "$(dirname "$0")/.." && pwd)
SECONDS_EACH=${FUZZ_SECONDS:-20}
JOBS=${FUZZ_JOBS:-$(nproc)}
LIST="$BUILD/fuzz-targets.txt"

if [ ! -f "$LIST" ]; then
  echo "run-fuzz: $LIST is missing: build the fuzz targets first ('make fuzz')" >&2
  exit 2
fi
if ! [[ "$SECONDS_EACH" =~ ^[0-9]+$ && "$JOBS" =~ ^[0-9]+$ && "$JOBS" -ge 1 ]]; then
  echo "run-fuzz: FUZZ_SECONDS and FUZZ_JOBS must be whole numbers (FUZZ_JOBS at least 1)" >&2
  exit 2
fi

locale=${FUZZ_LOCALE:-}
if [ -z "$locale" ]; then
  if locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then locale=de_DE.UTF-8; else locale=C.UTF-8; fi
fi

targets=()
while read -r t; do
  [ -n "$t" ] || continue
  if [ -n "${FUZZ_TARGETS:-}" ] && ! [[ " $FUZZ_TARGETS " == *" $t "* ]]; then continue; fi
  if [[ " ${FUZZ_SKIP:-} " == *" $t "* ]]; then echo "run-fuzz: $t left out (FUZZ_SKIP)"; continue; fi
  targets+=("$t")
done < "$LIST"
if [ ${#targets[@]} -eq 0 ]; then
  echo "run-fuzz: no target to run" >&2
  exit 2
fi
for t in ${FUZZ_TARGETS:-}; do
  grep -qx "$t" "$LIST" || { echo "run-fuzz: there is no target $t" >&2; exit 2; }
done

scratch_root=${FUZZ_SCRATCH:-}
if [ -z "$scratch_root" ]; then
  if [ -d /dev/shm ] && [ -w /dev/shm ]; then scratch_root=/dev/shm; else scratch_root="$BUILD/tmp"; fi
fi
mkdir -p "$BUILD/logs" "$scratch_root"

run_one() {
  local t=$1
  local artifacts="$BUILD/artifacts/$t"
  # Findings of an earlier run are replaced by this run's.
  rm -rf "$artifacts"
  mkdir -p "$artifacts" "$BUILD/corpus/$t"
  local scratch
  scratch=$(mktemp -d "$scratch_root/glidora-fuzz-$t.XXXXXX") || { echo 2 > "$BUILD/logs/$t.rc"; return; }
  # The shared dictionary of troublesome numbers, and the target's own words.
  local dict="$BUILD/dict/$t.dict"
  mkdir -p "$BUILD/dict"
  cat "$SOURCE/fuzz/support/numbers.dict" $(ls "$SOURCE"/fuzz/*/"$t.dict" 2>/dev/null) > "$dict"
  # The hard limit only catches a target that hangs outside libFuzzer's own
  # timeout (a reader stuck longer than -timeout is reported by libFuzzer).
  TMPDIR="$scratch" LC_ALL="$locale" \
  ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}" \
  UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}" \
    timeout --kill-after=10 $((SECONDS_EACH + 120)) \
    "$BUILD/targets/$t" -max_total_time="$SECONDS_EACH" -rss_limit_mb=2048 -timeout=10 -max_len=65536 \
      -detect_leaks=1 -print_final_stats=1 ${FUZZ_SEED:+-seed="$FUZZ_SEED"} -dict="$dict" \
      -artifact_prefix="$artifacts/" "$BUILD/corpus/$t" \
      > "$BUILD/logs/$t.log" 2>&1
  echo $? > "$BUILD/logs/$t.rc"
  rm -rf "$scratch"
}

echo "run-fuzz: ${#targets[@]} targets, ${SECONDS_EACH} s each, $JOBS at once, locale $locale"
running=0
for t in "${targets[@]}"; do
  if [ "$running" -ge "$JOBS" ]; then
    wait -n
    running=$((running - 1))
  fi
  run_one "$t" &
  running=$((running + 1))
done
wait

failed=0
for t in "${targets[@]}"; do
  rc=$(cat "$BUILD/logs/$t.rc" 2>/dev/null || echo 1)
  found=$(find "$BUILD/artifacts/$t" -type f 2>/dev/null | sort)
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$BUILD/logs/$t.log" | tail -1)
  if [ "$rc" = 0 ] && [ -z "$found" ]; then
    printf 'run-fuzz: %-22s ok (%s inputs)\n' "$t" "${runs:-?}"
    continue
  fi
  failed=1
  printf 'run-fuzz: %-22s FAULT (exit %s), log %s\n' "$t" "$rc" "$BUILD/logs/$t.log"
  grep -m 3 -E '^(SUMMARY: |==[0-9]+== ?ERROR: |.*runtime error: )' "$BUILD/logs/$t.log" | sed 's/^/    /'
  for f in $found; do echo "    reproducer: $f"; done
  [ -n "$found" ] || echo "    no reproducer written: see the log"
done
if [ "$failed" -ne 0 ]; then
  echo "run-fuzz: faults found. Reproduce one with: $BUILD/targets/<target> <reproducer>" >&2
  exit 1
fi
echo "run-fuzz: no faults"
