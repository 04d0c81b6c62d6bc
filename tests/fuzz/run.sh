#!/usr/bin/env bash
# Runs every fuzz target for a bounded time; a crash fails the run.
set -eu
bin=$1
seconds=${VJ_FUZZ_SECONDS:-60}
here=$(cd "$(dirname "$0")" && pwd)
status=0
for f in "$bin"/*_fuzz; do
  [ -x "$f" ] || continue
  name=$(basename "$f")
  corpus=$(mktemp -d)
  [ -d "$here/corpus/$name" ] && cp -r "$here/corpus/$name/." "$corpus/"
  echo "fuzzing $name for ${seconds}s"
  if ! "$f" -max_total_time="$seconds" -max_len=65536 -timeout=10 -rss_limit_mb=2048 \
       -artifact_prefix="$corpus/" "$corpus" >"$corpus.log" 2>&1; then
    tail -n 60 "$corpus.log"; status=1
  fi
done
exit $status
