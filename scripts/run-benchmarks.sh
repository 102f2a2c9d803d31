#!/usr/bin/env bash
# Runs the benchmark programs one after the other, each whole even when an
# earlier one failed, then prints one table of every hot path beside its peer
# (from the lines the programs append to the summary file) and fails when a
# program failed: a benchmark that ended with an error, a failed cross-check
# of results, a crash.
#
#   scripts/run-benchmarks.sh SUMMARY-FILE PROGRAM...
set -uo pipefail

summary=$1
shift
: > "$summary"
failed=()
for program in "$@"; do
  GLIDORA_BENCH_SUMMARY="$summary" "$program" --benchmark_counters_tabular=true
  rc=$?
  if [ "$rc" -ne 0 ]; then
    failed+=("$(basename "$program") (exit $rc)")
  fi
done

echo
echo "Benchmarks beside their peers (medians of one run side by side):"
{
  printf 'hot path\tours\tpeer\tours/peer\ttarget\tmet\n'
  grep -v '^ERROR' "$summary"
} | column -t -s $'\t'
if grep -q '^ERROR' "$summary"; then
  echo
  echo "Benchmarks that failed:"
  grep '^ERROR' "$summary" | cut -f2- | column -t -s $'\t'
fi
met=$(grep -v '^ERROR' "$summary" | awk -F'\t' '$6 == "yes"' | wc -l)
all=$(grep -vc '^ERROR' "$summary")
echo
echo "targets met: $met of $all"
if [ "${#failed[@]}" -gt 0 ]; then
  echo "failed: ${failed[*]}"
  exit 1
fi
