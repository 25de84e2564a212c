#!/usr/bin/env bash
# The headless tour against a sample service that answers every JSON request with a reply
# shaped to hurt (tools/sample-service --hostile SHAPE), one run per shape beside an ordinary
# run, one after another. For each: the app's wall and CPU time and peak resident memory
# (/usr/bin/time -v, the app's process alone), the pictures written, the main thread's CPU
# since the first frame (in its units of work, and in all: with the tour's own encoding of its
# pictures), the run's closing line (its longest main-thread turn since
# the first frame) and its slowest turns as logged (every unit of main-thread work past 100 ms,
# CPU or real time), grouped by what ran.
#
#   tools/hostile-runs.sh [SHAPE...]     (default: ordinary empty list string deep lists emoji emojitexts)
#
# "ordinary" is the samples as they are; "empty" every list emptied, the baseline of "list".
#
# Build first (./dev build). Each run's log and figures are kept in build/hostile-runs/<shape>.*,
# its pictures in build/hostile-runs/<shape>/. A run is stopped after HOSTILE_RUN_LIMIT seconds
# (default 1200).
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$ROOT/tools/turn-tally.sh"
BUILD="${BUILD_DIR:-$ROOT/build}"
OUT="$BUILD/hostile-runs"
LIMIT="${HOSTILE_RUN_LIMIT:-1200}"
shapes=("$@")
[[ ${#shapes[@]} -eq 0 ]] && shapes=(ordinary empty list string deep lists emoji emojitexts)
mkdir -p "$OUT"


summary=()
for shape in "${shapes[@]}"; do
  hostile=""
  [[ $shape != ordinary ]] && hostile="$shape"
  log="$OUT/$shape.log"
  times="$OUT/$shape.time"
  rm -rf "${OUT:?}/$shape" "$times"
  echo "hostile-runs: $shape ..."
  status=0
  SAMPLE_HOSTILE="$hostile" RUN_APP_TIME="$times" timeout "$LIMIT" \
    "$ROOT/tools/run-app.sh" --headless --screenshots "$OUT/$shape" >"$log" 2>&1 || status=$?
  wall="?" cpu="?" rss="?"
  if [[ -s $times ]]; then
    wall="$(field 'Elapsed (wall clock) time' "$times" | seconds)"
    cpu="$(awk -v u="$(field 'User time' "$times")" -v s="$(field 'System time' "$times")" \
      'BEGIN { printf "%.1f", u + s }')"
    rss="$(awk -v k="$(field 'Maximum resident set size' "$times")" 'BEGIN { printf "%.0f", k / 1024 }')"
  fi
  pictures="$(find "$OUT/$shape" -maxdepth 1 -name '*.png' 2>/dev/null | wc -l)"
  closing="$(grep -a '^longest main-thread turn:' "$log" | tail -1 || true)"
  total="$(grep -a '^main thread since the first frame:' "$log" | tail -1 || true)"
  mainCpu="$(sed -E 's/^main thread since the first frame: ([0-9]+) ms CPU in .* \(([0-9]+) ms CPU, .*$/\1 \/ \2/' <<<"$total")"
  summary+=("| $shape | $status | $wall | $cpu | $rss | $pictures | ${mainCpu:-?} | ${closing#longest main-thread turn: } |")
  {
    echo "## $shape: exit $status, wall $wall s, CPU $cpu s, peak $rss MB, $pictures pictures"
    echo "${total:-no total line}"
    grep -a '^headless: .* KiB of reply text copied on the main thread' "$log" | tail -1 || true
    echo "${closing:-no closing line}"
    turn_tally "$log" 15
    echo
  } | tee "$OUT/$shape.turns"
done

echo "| shape | exit | wall s | CPU s | peak MB | pictures | main thread ms CPU: work / all | longest main-thread turn |"
echo "|---|---|---|---|---|---|---|---|"
printf '%s\n' "${summary[@]}"
