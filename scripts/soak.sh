#!/usr/bin/env bash
# soak.sh HOURS [BUS]: one headless game process plays the missions of BUS
# (default ARTICULATED_MOTOR_BUS) over and over for HOURS of wall time, with the
# city's traffic as it comes with the scene. Resident memory is sampled every
# 10 s into soak-rss.csv; the run fails when a mission does not complete, a
# body's pose stops being a number, the process dies, or memory at the end is
# more than 5 % above memory after the warm-up.
#   STOPLINE_BIN=path   the game executable (default: build/bin/stopline, built first)
set -uo pipefail
cd "$(dirname "$0")/.."
hours=${1:?usage: soak.sh HOURS [BUS]}
bus=${2:-ARTICULATED_MOTOR_BUS}
bin=${STOPLINE_BIN:-}
if [ -z "$bin" ]; then
  ./scripts/deps.sh || exit 1
  ./scripts/build.sh build RelWithDebInfo >/dev/null || { echo "soak: build failed"; exit 1; }
  bin=build/bin/stopline
fi
total=$(awk -v h="$hours" 'BEGIN { s = int(h * 3600); print (s < 60 ? 60 : s) }')
warm=$(( total / 10 < 120 ? total / 10 : 120 ))
out=${SOAK_DIR:-$(mktemp -d /tmp/stopline-soak.XXXXXX)}
mkdir -p "$out"
settings="$out/settings.json"
rm -f "$settings"

echo "soak: $bus for ${total}s, warm-up ${warm}s, output in $out"
"$bin" --headless --autopilot-loop --bus "$bus" --settings "$settings" --quit-after 1e12 \
  >"$out/game.out" 2>"$out/game.err" &
pid=$!
start=$(date +%s)
echo "seconds,rss_kb,missions" >"$out/soak-rss.csv"
rss_warm=""; rss_10min=""; rss_end=""; rss_max=0; died=0
while :; do
  now=$(( $(date +%s) - start ))
  if ! kill -0 "$pid" 2>/dev/null; then died=1; break; fi
  rss=$(awk '/^VmRSS:/ {print $2}' "/proc/$pid/status" 2>/dev/null)
  [ -z "$rss" ] && { died=1; break; }
  missions=$(grep -c '^RESULT' "$out/game.out")
  echo "$now,$rss,$missions" >>"$out/soak-rss.csv"
  [ "$rss" -gt "$rss_max" ] && rss_max=$rss
  [ -z "$rss_warm" ] && [ "$now" -ge "$warm" ] && rss_warm=$rss
  [ -z "$rss_10min" ] && [ "$now" -ge 600 ] && rss_10min=$rss
  rss_end=$rss
  [ "$now" -ge "$total" ] && break
  sleep 10
done
kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null

missions=$(grep -c '^RESULT' "$out/game.out")
bad=$(grep '^RESULT' "$out/game.out" | grep -vc 'status=complete')
nan=$(grep -c 'is not a number' "$out/game.err")
first=$(sed -n 2p "$out/soak-rss.csv" | cut -d, -f2)
echo "soak: ${missions} missions, ${bad} not complete, ${nan} non-finite poses"
echo "soak: RSS kB first=${first} after-warm-up=${rss_warm:-n/a} at-10min=${rss_10min:-n/a} end=${rss_end} max=${rss_max}"
status=0
if [ "$died" = 1 ]; then echo "soak: the game ended early:"; tail -5 "$out/game.err"; status=1; fi
[ "$bad" -gt 0 ] && { grep '^RESULT' "$out/game.out" | grep -v 'status=complete' | head -5; status=1; }
[ "$nan" -gt 0 ] && { grep 'is not a number' "$out/game.err" | head -5; status=1; }
if [ -n "$rss_warm" ] && [ "$rss_end" -gt $(( rss_warm + rss_warm / 20 )) ]; then
  echo "soak: memory grew more than 5 % after the warm-up"; status=1
fi
[ "$status" = 0 ] && echo "soak: ok"
exit $status
