#!/usr/bin/env bash
# The idle measurement of `make bench`: a figure above its limit, or a
# measurement that failed, must not stop the benchmarks after it, so it is
# noted in a file and reported once they have run.
#
# It measures the program at rest and at rest with its photo layer on, and,
# given the GPS mouse's replay tool, following the mouse at street scale
# against a redraw a second (gps-follow-cpu.sh); each figure becomes a row of
# the summary table (VERDICT.row, which run-benchmarks.sh takes in after the
# programs have run).
#
#   bench-idle.sh measure VERDICT PROGRAM GENERATOR SECONDS LIMIT WARMUP [REPLAY]
#   bench-idle.sh verdict VERDICT
set -uo pipefail

mode=$1
verdict=$2
case "$mode" in
  measure)
    rm -f "$verdict" "$verdict.row"
    # The program at rest, then at rest with its photo layer on.
    for photos in 0 1; do
      IDLE_PHOTO_LAYER=$photos bash "$(dirname "$0")/idle-cpu.sh" "$3" "$4" "$5" "$6" "$7" "$verdict.row"
      rc=$?
      if [ "$rc" -ne 0 ] && [ "$rc" -ne 1 ] && [ "$rc" -ne 77 ]; then
        what="Idle program"
        [ "$photos" = 1 ] && what="Idle program with the photo layer on"
        printf '%s, share of a core\terror\tlimit %s %%\t-\t1.00x\tno\n' "$what" "$6" >>"$verdict.row"
      fi
      # 77: skipped (no display or no pidstat), which is no failure.
      if [ "$rc" -ne 0 ] && [ "$rc" -ne 77 ]; then echo "$rc" > "$verdict"; fi
    done
    # Following the GPS mouse: three samples of 20 s each way, at most 1.5
    # times the redraws.
    if [ -n "${8:-}" ]; then
      bash "$(dirname "$0")/gps-follow-cpu.sh" "$3" "$4" "$8" 20 3 1.5 "$verdict.row"
      rc=$?
      if [ "$rc" -ne 0 ] && [ "$rc" -ne 1 ] && [ "$rc" -ne 77 ]; then
        printf '%s\terror\t-\t-\t1.50x\tno\n' "Following the GPS mouse at street scale vs a pan a second, share of a core" >>"$verdict.row"
      fi
      if [ "$rc" -ne 0 ] && [ "$rc" -ne 77 ]; then echo "$rc" > "$verdict"; fi
    fi
    exit 0
    ;;
  verdict)
    if [ -f "$verdict" ]; then
      echo "idle program or GPS following: above its limit or not measured (see its line before the benchmarks)"
      exit 1
    fi
    ;;
  *)
    echo "bench-idle.sh: unknown mode $mode" >&2
    exit 2
    ;;
esac
