# Sourced by the run scripts (tools/hostile-runs.sh, tools/web-runs.sh).

# "h:mm:ss" or "m:ss.ss" (as /usr/bin/time -v writes them) → seconds
seconds() { awk -F: '{ s = 0; for (i = 1; i <= NF; i++) s = s * 60 + $i; printf "%.1f", s }'; }
# field KEY FILE: the value after the last ": " of FILE's first line holding KEY
field() { awk -F': ' -v key="$1" 'index($0, key) { print $NF; exit }' "$2"; }

# turn_tally LOG ROWS: the log's slow main-thread turns ("main thread: a turn took …") grouped by
# what ran: count, most CPU ms, most wall ms, the slowest ROWS groups first. The callers run
# under pipefail: the rows are cut by an awk that reads to the end (head would leave the sort
# writing into a closed pipe, and the script would die of its SIGPIPE, exit 141).
turn_tally() {
  echo "slowest turns by what ran (count, most CPU ms, most wall ms):"
  { grep -a '^main thread: a turn took' "$1" || true; } |
    sed -E 's/^main thread: a turn took ([0-9]+) ms CPU, ([0-9]+) ms wall \((.*)\)$/\1\t\2\t\3/' |
    awk -F'\t' '{ n[$3]++; if ($1 > c[$3]) c[$3] = $1; if ($2 > w[$3]) w[$3] = $2 }
                END { for (s in n) printf "%6d %7d %7d  %s\n", n[s], c[s], w[s], s }' |
    sort -k2,2nr | awk -v rows="$2" 'NR <= rows'
}
