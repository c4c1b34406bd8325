#!/usr/bin/env bash
# build.sh DIR TYPE [cmake options...]: configure once, then build incrementally.
set -euo pipefail
dir=$1; type=$2; shift 2
cd "$(dirname "$0")/.."
werror=OFF
lines=OFF
[ "${CI:-}" = "true" ] && werror=ON && lines=ON
if [ ! -f "$dir/build.ninja" ]; then
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" -DSTOPLINE_WERROR=$werror -DSTOPLINE_LINE_TABLES=$lines \
    "$@" >/dev/null
fi
# Heavy headers make some units take over a gigabyte: bound the jobs by memory too.
mem_gb=$(awk '/MemAvailable/ {print int($2 / 1048576)}' /proc/meminfo 2>/dev/null || echo 4)
jobs=${STOPLINE_JOBS:-$(nproc)}
by_mem=$(( mem_gb * 2 / 3 ))
[ "$by_mem" -lt 1 ] && by_mem=1
[ "$jobs" -gt "$by_mem" ] && jobs=$by_mem
cmake --build "$dir" -j "$jobs" ${BUILD_TARGET:+--target $BUILD_TARGET}
