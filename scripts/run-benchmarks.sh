#!/usr/bin/env bash
# Runs the benchmark programs one after the other, each whole even when an
# earlier one failed, then prints one table of every hot path beside its peer
# (from the lines the programs append to the summary file) and fails when a
# program failed: a benchmark that ended with an error, a failed cross-check
# of results, a crash.
#
# Rows measured outside the programs (the idle program's share of a core)
# come in with --rows FILE, when that file exists.
#
#   scripts/run-benchmarks.sh SUMMARY-FILE [--rows FILE] PROGRAM...
set -uo pipefail

summary=$1
shift
rows=""
if [ "${1:-}" = --rows ]; then
  rows=$2
  shift 2
fi
: > "$summary"
if [ -n "$rows" ] && [ -f "$rows" ]; then cat "$rows" >> "$summary"; fi
failed=()
for program in "$@"; do
  GLIDORA_BENCH_SUMMARY="$summary" "$program" --benchmark_counters_tabular=true
  rc=$?
  if [ "$rc" -ne 0 ]; then
    failed+=("$(basename "$program") (exit $rc)")
  fi
done

echo
echo "Benchmarks beside their peers and budgets (medians of at least five repetitions, the fastest in brackets; the verdict on the median):"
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
