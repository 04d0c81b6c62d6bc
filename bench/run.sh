#!/usr/bin/env bash
# Runs every benchmark program in the program directory given (default
# build-bench/bin), each one's own report going to bench-details.log beside
# that directory, and prints the one table of the ratios they measured, with
# each aim and whether it is met.
set -u
bin=${1:-build-bench/bin}
log=$(cd "$bin/.." && pwd)/bench-details.log
table=$(mktemp /tmp/vjbenchtableXXXXXX)
trap 'rm -f "$table"' EXIT
export VJ_BENCH_TABLE=$table
start=$(cut -d' ' -f1-3 /proc/loadavg)
: > "$log"
for b in "$bin"/*_bench; do
  [ -x "$b" ] || continue
  echo "== $(basename "$b")" >> "$log"
  "$b" >> "$log" 2>&1 || echo "$(basename "$b") failed: see $log"
done
echo
echo "VJ benchmarks, $(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) processors, load average $start at the start," \
     "$(cut -d' ' -f1-3 /proc/loadavg) at the end"
echo "each side a median of runs taken in turn with its peer; the details of every program: $log"
awk -F'\t' '
  BEGIN { fmt = "%-9s %-46s %11s %11s %8s %7s %4s\n"
          printf fmt, "area", "measure (A / B)", "A", "B", "ratio", "aim", "met" }
  { printf fmt, $1, $2, $3, $4, $5, $6, $7
    if ($7 == "yes") met++; else if ($7 == "NO") missed++ }
  END { printf "%d aims met, %d missed\n", met, missed }' "$table"
