#!/usr/bin/env bash
# The headless app opening web pages shaped to cost it (the activity page screen, Main/
# H5ViewController, once per --open), one run per case, beside the same run with an ordinary
# page. For each: the app's wall and CPU time and peak resident memory (/usr/bin/time -v, the
# app's process alone), the run's closing line (its longest main-thread turn since the first
# frame), the longest frame that pictured an opened page (the tour's last pictures: "frame" is
# a picture of the screen, where a page's missing tiles used to be drawn) and its slowest turns
# as logged (every turn of WEB_RUN_SLOW_MS or more, 1 by default), grouped by what ran; and
# what the app holds once back at the tab bar (its resident memory as the run logs it, after the
# opened screens have gone).
#
#   tools/web-runs.sh [CASE...]      (default: plain sizes long pictures heavy heavy-6)
#
#   plain     an ordinary page of articles (100 KB), the reference
#   sizes     700 rows a point high, each with a repeated background of its own size
#   long      a long page of articles (580 KB, 15,000 elements)
#   pictures  the long page with 60 comic pictures in it
#   heavy     one page of 10,000 selectors of 16 steps over 19,000 elements and 16 KB of
#             declarations matching every one of them (the styling budgets spent)
#   heavy-6   that page opened six times in turn, each left when the next opens
#   long-10   the long page opened ten times in turn, each left when the next opens
#   none      no page opened, the reference for long-10's memory at the tab bar
#   heavy-loaded, heavy-6-loaded
#             the same on two processors shared with two loops that keep them busy: each page
#             then takes longer than the tour waits for it (5 s), and is left while a worker
#             styles it, as on a loaded machine
#
# The pages are written into a copy of the sample replies (build/web-runs/root, links to
# resources/sample beside pages/bench/), which a sample service of this script's own serves on
# a free port; the app runs signed out on the largest screen, 414 x 736 points at 3 pixels a
# point. BUILD_DIR (default build/) names the build to run, so
# the same cases run against another commit's build (BUILD_DIR=/tmp/base/build). Logs, figures
# and pictures go in build/web-runs/<case>.* (WEB_RUN_OUT names another folder).
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$ROOT/tools/turn-tally.sh"
BUILD="${BUILD_DIR:-$ROOT/build}"
OUT="${WEB_RUN_OUT:-$ROOT/build/web-runs}"
SERVICE="$BUILD/tools/sample-service/sample-service"
APP="$BUILD/src/zgbcomics"
SLOW_MS="${WEB_RUN_SLOW_MS:-1}"
LIMIT="${WEB_RUN_LIMIT:-600}"
cases=("$@")
[[ ${#cases[@]} -eq 0 ]] && cases=(plain sizes long pictures heavy heavy-6)
for exe in "$SERVICE" "$APP"; do
  [[ -x $exe ]] || { echo "web-runs: $exe is not built; run ./dev build first" >&2; exit 1; }
done

mkdir -p "$OUT"
SAMPLES="$OUT/root"
rm -rf "$SAMPLES"
cp -as "$ROOT/resources/sample" "$SAMPLES"
mkdir -p "$SAMPLES/pages/bench"
python3 - "$SAMPLES/pages/bench" <<'PY'
import sys
out = sys.argv[1]

def article(n, picture=""):
    return ("<h2>第%d节</h2><p>The quick brown fox jumps over the lazy dog 今天画了一张漫画，发到社区里。"
            "<b>bold</b> <a href=\"/p/%d\">link</a></p>%s" % (n, n, picture))

def page(body, title="文章", style="p{margin:4px} h2{color:#333}"):
    return ("<html><head><meta charset=\"utf-8\"><title>%s</title><style>%s</style></head><body>%s</body></html>"
            % (title, style, body))

def articles(size, pictures=0):
    parts, n, total = [], 0, 0
    while total < size:
        n += 1
        picture = ""
        if pictures and n % max(1, (size // 200) // pictures) == 0 and pictures > 0:
            picture = "<img src=\"/pictures/comic_web_%d.jpg\" width=\"300\" height=\"300\">" % n
            pictures -= 1
        parts.append(article(n, picture))
        total += len(parts[-1])
    return "".join(parts)

pages = {
    "plain": page(articles(100000)),
    "sizes": page("".join("<div style=\"height:1px;background:url(/pictures/tile_web_750x750.png) repeat-x;"
                          "background-size:%dpx 1px\"></div>" % (i + 1) for i in range(700)) + articles(4000),
                  style="body{margin:0}"),
    "long": page(articles(450000)),
    "pictures": page(articles(450000, pictures=60)),
    "heavy": page("<div></div>" * 19000,
                  style="*{" + "color:red;" * 1600 + "}\n" + ("div " * 15 + "div{color:red}\n") * 9999),
}
for name, html in pages.items():
    with open("%s/%s.html" % (out, name), "w", encoding="utf-8") as f:
        f.write(html)
PY

# This script's own service: a free port, its state and sessions in a folder of its own.
RUN="$OUT/run"
rm -rf "$RUN"
mkdir -p "$RUN"
PORT_FILE="$RUN/port"
"$SERVICE" --root "$SAMPLES" --port 0 --port-file "$PORT_FILE" --sessions "$RUN/sessions" --state "$RUN/state" \
  >"$RUN/service.log" 2>&1 &
service_pid=$!
busy=()
cleanup() {
  for pid in "${busy[@]}"; do kill "$pid" 2>/dev/null || true; done
  kill -TERM "$service_pid" 2>/dev/null || true
  wait "$service_pid" 2>/dev/null || true
}
trap cleanup EXIT
for _ in $(seq 500); do
  [[ -s $PORT_FILE ]] && break
  kill -0 "$service_pid" 2>/dev/null || { cat "$RUN/service.log" >&2; exit 1; }
  sleep 0.02
done
port="$(cat "$PORT_FILE")"
base="http://127.0.0.1:$port"

summary=()
for case in "${cases[@]}"; do
  page="$case"
  opens=1
  case $case in
    plain | sizes | long | pictures | heavy) ;;
    heavy-6 | heavy-6-loaded) page=heavy opens=6 ;;
    long-10) page=long opens=10 ;;
    none) opens=0 ;;
    heavy-loaded) page=heavy ;;
    *) echo "web-runs: no case named $case" >&2; exit 2 ;;
  esac
  settings="$RUN/$case.settings.json"
  echo "{\"screenWidth\": 414, \"screenHeight\": 736, \"screenScale\": 3, \"slowTurnMilliseconds\": $SLOW_MS}" >"$settings"
  args=(--headless --signed-out --screenshots "$OUT/$case")
  for ((i = 0; i < opens; i++)); do
    args+=(--open Main/H5ViewController --input "url=$base/bench/$page.html")
  done
  data="$RUN/data-$case"
  mkdir -p "$data/Pictures" "$data/camera"
  rm -rf "${OUT:?}/$case"
  log="$OUT/$case.log"
  times="$OUT/$case.time"
  echo "web-runs: $case ..."
  status=0
  pinned=()
  busy=()
  if [[ $case == *-loaded ]]; then
    cpus="$(($(nproc) - 2)),$(($(nproc) - 1))"
    pinned=(taskset -c "$cpus")
    for _ in 1 2; do
      taskset -c "$cpus" sh -c 'while :; do :; done' &
      busy+=($!)
    done
  fi
  ZGB_SETTINGS="$settings" ZGB_SERVICE_BASE_ADDRESS="$base/app/" ZGB_WECHAT_OAUTH_ADDRESS="$base/sns/oauth2/" \
    ZGB_WEB_ALLOWED_HOSTS="" ZGB_AD_PAGE_ADDRESS="" ZGB_DATA_ROOT="$data" ZGB_LIBRARY_FOLDER="$data/Pictures" \
    ZGB_CAMERA_FOLDER="$data/camera" timeout "$LIMIT" /usr/bin/time -v -o "$times" "${pinned[@]}" "$APP" "${args[@]}" \
    >"$log" 2>&1 || status=$?
  for pid in "${busy[@]}"; do kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; done
  busy=()
  wall="?" cpu="?" rss="?"
  if [[ -s $times ]]; then
    wall="$(field 'Elapsed (wall clock) time' "$times" | seconds)"
    cpu="$(awk -v u="$(field 'User time' "$times")" -v s="$(field 'System time' "$times")" 'BEGIN { printf "%.1f", u + s }')"
    rss="$(awk -v k="$(field 'Maximum resident set size' "$times")" 'BEGIN { printf "%.0f", k / 1024 }')"
  fi
  closing="$(grep -a '^longest main-thread turn:' "$log" | tail -1 || true)"
  tabbar="$(grep -a "^headless: memory at the tab bar's root" "$log" | tail -1 | sed -E 's/.* root ([0-9?]+) MB.*/\1/' || true)"
  # The opened pages are the tour's last pictures.
  frame="$({ grep -a '^main thread: a turn took .*(frame)$' "$log" || true; } | tail -n "$opens" |
    sed -E 's/^main thread: a turn took ([0-9]+) ms CPU, ([0-9]+) ms wall.*/\1 \2/' | sort -n | tail -1)"
  summary+=("| $case | $status | $wall | $cpu | $rss | ${tabbar:-?} | ${frame:-<$SLOW_MS} | ${closing#longest main-thread turn: } |")
  {
    echo "## $case: exit $status, wall $wall s, CPU $cpu s, peak $rss MB, at the tab bar ${tabbar:-?} MB"
    echo "${closing:-no closing line}"
    turn_tally "$log" 10
    echo
  } | tee "$OUT/$case.turns"
done

echo "| case | exit | wall s | CPU s | peak MB | tab bar MB | page's frame (ms CPU, wall) | longest main-thread turn |"
echo "|---|---|---|---|---|---|---|---|"
printf '%s\n' "${summary[@]}"
