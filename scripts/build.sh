#!/usr/bin/env bash
# build.sh DIR TYPE [cmake options...]: configure once, then build incrementally.
set -euo pipefail
dir=$1; type=$2; shift 2
cd "$(dirname "$0")/.."
werror=OFF
[ "${CI:-}" = "true" ] && werror=ON
if [ ! -f "$dir/build.ninja" ]; then
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" -DSTOPLINE_WERROR=$werror "$@" >/dev/null
fi
cmake --build "$dir" ${BUILD_TARGET:+--target $BUILD_TARGET}
