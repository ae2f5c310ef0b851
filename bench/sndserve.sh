#!/usr/bin/env bash
# sndserve's speed on loopback, over a model day of 96 typical soundings: cached picture
# requests per second on 4 server threads with keep-alive (wrk, 4 connections, or ab -k when wrk
# is missing), the server time of an uncached ionogram (Server-Timing, median of the day's 96),
# and the server time of a cold day page (every sounding read and scaled first).
#   bench/sndserve.sh [build/bin]
set -euo pipefail
bin=$(cd "${1:-build/bin}" && pwd)
work=$(mktemp -d)
server=
stop() { [ -n "$server" ] && kill "$server" 2>/dev/null && wait "$server" 2>/dev/null; server=; }
trap 'stop; rm -rf "$work"' EXIT
"$bin/sndsynth" --day 2024-03-21 --tier typical "$work/archive/2024-03-21" >/dev/null
rm -f "$work/archive/2024-03-21/truth.json"

start() {  # start [options...]: a fresh sndserve on a free port; sets base
  "$bin/sndserve" --listen 127.0.0.1:0 --threads 4 "$@" "$work/archive" >"$work/out" &
  server=$!
  for _ in $(seq 100); do grep -q http "$work/out" 2>/dev/null && break; sleep 0.05; done
  base=$(sed -n 's/.* on \(http:[^ ]*\)\/$/\1/p' "$work/out")
}
timing() {  # the Server-Timing duration of one GET, ms
  curl -s -o /dev/null -D - "$1" | sed -n 's/^Server-Timing: app;dur=\([0-9.]*\).*/\1/p'
}

start
picture="$base/png/2024-03-21/03211200.SND?kind=ionogram"
curl -s -o /dev/null "$picture"
if command -v wrk >/dev/null; then
  rate=$(wrk -t 4 -c 4 -d 5s "$picture" | sed -n 's/^Requests\/sec: *\([0-9.]*\)/\1/p')
else
  rate=$(ab -k -q -c 4 -t 5 -n 1000000 "$picture" | sed -n 's/^Requests per second: *\([0-9.]*\).*/\1/p')
fi
echo "cached ionogram, 4 threads, keep-alive: ${rate} requests/s"
stop

start --cache-mb 0
for f in "$work"/archive/2024-03-21/*.SND; do
  timing "$base/png/2024-03-21/$(basename "$f")?kind=ionogram"
done | sort -n | awk '{a[NR]=$1} END {printf "uncached ionogram, server time: median %.2f ms, worst %.2f ms\n", a[int((NR+1)/2)], a[NR]}'
stop

start
echo "cold day page of 96 soundings, server time: $(timing "$base/day/2024-03-21") ms" \
  "(warm: $(timing "$base/day/2024-03-21") ms)"
stop
