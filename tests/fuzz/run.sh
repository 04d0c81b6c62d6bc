#!/usr/bin/env bash
# Runs every fuzz target for a bounded time, side by side; a crash fails the run.
set -u
bin=$1
seconds=${VJ_FUZZ_SECONDS:-60}
# A fixed seed makes a run repeatable: the inputs come in the same order, so a
# run that passed here passes again for as long as it lasted here.
seed=${VJ_FUZZ_SEED:-1}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
export LSAN_OPTIONS="suppressions=$here/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
pids=()
names=()
for f in "$bin"/*_fuzz; do
  [ -x "$f" ] || continue
  name=$(basename "$f")
  corpus="$work/$name"
  mkdir -p "$corpus"
  [ -d "$here/corpus/$name" ] && cp -r "$here/corpus/$name/." "$corpus/"
  echo "fuzzing $name for ${seconds}s"
  "$f" -seed="$seed" -max_total_time="$seconds" -max_len=65536 -timeout=10 -rss_limit_mb=2048 \
       -artifact_prefix="$corpus/" "$corpus" >"$work/$name.log" 2>&1 &
  pids+=($!)
  names+=("$name")
done
status=0
for i in "${!pids[@]}"; do
  if ! wait "${pids[$i]}"; then
    echo "${names[$i]} failed:"; tail -n 60 "$work/${names[$i]}.log"; status=1
  fi
done
exit $status
