#!/usr/bin/env bash
# sanitizer-tree.sh DIR TARGET...: the clang build with the address and
# undefined-behaviour sanitizers and the fuzzers' coverage, in DIR. A tree
# configured with another compiler (older checkouts) is made afresh.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=$1; shift
if [ -f "$dir/CMakeCache.txt" ] && ! grep -q '^CMAKE_CXX_COMPILER:.*clang++' "$dir/CMakeCache.txt"; then
  echo "sanitizer tree $dir was made with another compiler: starting it afresh"
  rm -rf "$dir"
fi
CC=clang CXX=clang++ BUILD_TARGET="$*" ./scripts/build.sh "$dir" Debug \
  -DSTOPLINE_SANITIZE=ON -DSTOPLINE_FUZZ=ON -DSTOPLINE_BENCH=OFF \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
