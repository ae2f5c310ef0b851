#!/usr/bin/env bash
# sndday's speed on one core: a day of 96 typical model soundings to all four pictures,
# scaling included; and a year of characteristics (35,040 rows of scaled CSV) to one picture.
#   bench/sndday.sh [build/bin]
set -euo pipefail
bin=${1:-build/bin}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$bin/sndsynth" --day 2024-03-21 --tier typical "$work/day" >/dev/null
rm -f "$work/day/truth.json"
best() {  # the best of five runs of a command, in seconds
  local best=999 t
  for _ in 1 2 3 4 5; do
    t=$(TIMEFORMAT=%R; { time "$@" >/dev/null 2>&1; } 2>&1)
    best=$(echo "$t $best" | awk '{print ($1 < $2) ? $1 : $2}')
  done
  echo "$best"
}
day=$(best taskset -c 0 "$bin/sndday" -j 1 --force --rti 4.5-5.5 -o "$work/out" "$work/day")
echo "a day of 96 typical soundings, all four pictures and the range-time one, one core: ${day} s"

# A year of rows: the day's scaled rows repeated with each day's date.
"$bin/sndscale" -j 1 "$work/day" >"$work/day.csv" 2>/dev/null
python3 - "$work/day.csv" "$work/year.csv" <<'PY'
import datetime, sys
rows = open(sys.argv[1]).read().splitlines()
with open(sys.argv[2], "w") as out:
    out.write(rows[0] + "\n")
    start = datetime.date(2024, 1, 1)
    for d in range(365):
        date = (start + datetime.timedelta(days=d)).isoformat()
        for r in rows[1:]:
            f = r.split(",")
            f[1] = date + f[1][10:]
            out.write(",".join(f) + "\n")
PY
year=$(best taskset -c 0 "$bin/sndday" --from-csv --force --from 2024-01-01 --to 2025-01-01 -o "$work/year" "$work/year.csv")
echo "a year of characteristics ($(($(wc -l <"$work/year.csv") - 1)) rows) from CSV to one picture, one core: ${year} s"
