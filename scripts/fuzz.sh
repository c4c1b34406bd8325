#!/usr/bin/env bash
# fuzz.sh [SECONDS] [TARGET...]: builds the libFuzzer targets of fuzz/ with clang
# and the address and undefined-behaviour sanitizers (in build-asan, the
# sanitizer tree ./test uses too) and runs each target for SECONDS (default 60)
# from its seed corpus, all targets at once. Inputs found along the way collect
# in build-asan/fuzz-corpus/TARGET; a crash is kept as
# build-asan/fuzz-crashes/TARGET-crash-* and fails the script.
#   FUZZ_NO_BUILD=1   use the fuzzers already built
set -uo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(mission_file settings_store scene_file)
dir=build-asan

if [ -z "${FUZZ_NO_BUILD:-}" ]; then
  ./scripts/deps.sh || exit 1
  ./scripts/sanitizer-tree.sh "$dir" fuzzers || { echo "fuzz: build failed"; exit 1; }
fi

mkdir -p "$dir/fuzz-crashes"
pids=()
for t in "${targets[@]}"; do
  bin="$dir/bin/fuzz_$t"
  [ -x "$bin" ] || { echo "fuzz: no fuzzer $bin"; exit 1; }
  mkdir -p "$dir/fuzz-corpus/$t"
  ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1 UBSAN_OPTIONS=print_stacktrace=1 \
    "$bin" "$dir/fuzz-corpus/$t" "fuzz/corpus/$t" -max_total_time="$seconds" -print_final_stats=1 \
    -rss_limit_mb=2048 -timeout=20 -artifact_prefix="$dir/fuzz-crashes/$t-" >"$dir/fuzz-$t.log" 2>&1 &
  pids+=($!)
done
status=0
for i in "${!targets[@]}"; do
  t=${targets[$i]}
  wait "${pids[$i]}"
  rc=$?
  runs=$(awk '/stat::number_of_executed_units/ {print $2}' "$dir/fuzz-$t.log" | tail -1)
  crashes=$(ls "$dir/fuzz-crashes/$t-"* 2>/dev/null | wc -l)
  echo "fuzz: $t: ${runs:-0} executions in ${seconds}s, exit $rc, ${crashes} crash files"
  if [ "$rc" -ne 0 ]; then
    status=1
    grep -E "ERROR|SUMMARY|runtime error|==[0-9]+==" "$dir/fuzz-$t.log" | head -5
  fi
done
exit $status
