#!/usr/bin/env bash
# Runs the app against the local sample service: starts the service on one loopback port that
# stays the same from run to run (8080 when free, else the last run's port, else a free one; a
# port another program listens on is refused, so the run never shares it), points the app and
# every address it may reach (web pages, the WeChat sign-in) at it, with a data root under the
# build folder and the service's sample
# account as the demo account (signed-in runs), fills the run's photo library and camera with
# the sample photos when they are empty, opens a window when a display exists (else a headless
# run that writes screenshots), and stops the service when the app ends (or when this script
# is killed: the service watches it). ./dev run builds
# first and then calls this.
#
#   tools/run-app.sh [--fresh] [--headless] [--window] [--screenshots DIR] [--signed-out]
#                    [--open STORYBOARD/IDENTIFIER [--input KEY=VALUE]...]...
#
# A window run keeps its data in build/run-data (a sign-in lasts from one run to the next), and
# the service keeps what the app changed (likes, comments, publications, ...) in
# build/run-data/sample-service.state (pictures in sample-service.state.pictures/); --fresh
# deletes those first. A headless run starts each time from a fresh build/run-data/headless,
# the service's state included, so its pictures show a first start: the welcome pages, the
# guide, the tabs signed out, then signed in.
# One run of each kind at a time per checkout: a second window run refuses at once (it would
# share the first one's state, sessions and log), touching nothing; a headless run started
# while another goes takes the next free folder pair, build/run-data/headless-2 with
# build/screenshots-2 (-3, ... up to -8), and says so.
# BUILD_DIR (default build/) names the build to run; SAMPLE_PORT (default 8080) the port tried
# first. SAMPLE_HOSTILE=<shape> makes the service answer every JSON request with a reply shaped
# to hurt the app (list, string, deep, lists, emoji, emojitexts; empty, the baseline: tools/sample-service/README.md);
# RUN_APP_TIME=<file> runs the app under /usr/bin/time -v writing its figures there
# (tools/hostile-runs.sh does both).
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${BUILD_DIR:-$ROOT/build}"
SERVICE="$BUILD/tools/sample-service/sample-service"
APP="$BUILD/src/zgbcomics"
DATA="$BUILD/run-data"
SHOTS="$BUILD/screenshots"
PHOTOS="$ROOT/resources/sample-photos"

for exe in "$SERVICE" "$APP"; do
  if [[ ! -x "$exe" ]]; then
    echo "run-app: $exe is not built; run ./dev build first" >&2
    exit 1
  fi
done

# The app's own arguments (--fresh is this script's); a headless run without a folder writes
# into build/screenshots.
args=()
fresh=false
for arg in "$@"; do
  if [[ "$arg" == --fresh ]]; then fresh=true; else args+=("$arg"); fi
done
mode=auto
for ((i = 0; i < ${#args[@]}; i++)); do
  case "${args[i]}" in
    --headless) mode=headless ;;
    --window) mode=window ;;
    --screenshots) mode=headless; SHOTS="${args[i+1]:-$SHOTS}"; i=$((i + 1)) ;;
    --open | --input) i=$((i + 1)) ;;
  esac
done
if [[ $mode == auto && -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  echo "run-app: no display (\$DISPLAY, \$WAYLAND_DISPLAY): running headless"
  mode=headless
fi
# A plain loop, not printf | grep -q: under pipefail grep's early exit can kill printf with
# SIGPIPE and turn a match into a miss.
own_shots=false
if [[ $mode == headless ]]; then
  own_shots=true
  for a in "${args[@]}"; do [[ $a == --screenshots ]] && own_shots=false; done
fi

mkdir -p "$DATA"

# Takes the lock file $1 (flock) for the rest of this run, before anything of the folder it
# guards is removed or truncated; false when another run holds it. The service and the app
# inherit it, so it lasts as long as any of them uses the folder.
take_lock() {
  local fd
  exec {fd}>>"$1" || return 1
  if flock -n "$fd"; then
    return 0
  fi
  exec {fd}>&-
  return 1
}

# The data root: a fresh one for each headless run; the headless pictures of the default
# folder are this run's alone.
RUN_DATA="$DATA"
if [[ $mode == headless ]]; then
  slot=none
  for n in "" -2 -3 -4 -5 -6 -7 -8; do
    if take_lock "$DATA/headless$n.lock"; then
      slot=$n
      break
    fi
  done
  if [[ $slot == none ]]; then
    echo "run-app: eight headless runs of this checkout are going; wait for one of them to end" >&2
    exit 1
  fi
  RUN_DATA="$DATA/headless$slot"
  [[ $own_shots == true ]] && SHOTS="$BUILD/screenshots$slot"
  if [[ -n $slot ]]; then
    own="$RUN_DATA"
    [[ $own_shots == true ]] && own="$RUN_DATA and $SHOTS"
    echo "run-app: another headless run of this checkout is using $DATA/headless; this one uses $own"
  fi
  rm -rf "$RUN_DATA"
  if [[ $own_shots == true ]]; then
    mkdir -p "$SHOTS"
    rm -f "$SHOTS"/*.png
    args+=(--screenshots "$SHOTS")
  fi
elif ! take_lock "$DATA/window.lock"; then
  echo "run-app: another run of this checkout is using $DATA; close it first" >&2
  exit 1
fi
mkdir -p "$RUN_DATA"

# What the app changes through the service; --fresh starts from the samples alone.
STATE="$RUN_DATA/sample-service.state"
if [[ $fresh == true ]]; then
  rm -rf "$STATE" "$STATE.tmp" "$STATE.pictures" "$STATE.broken"
  echo "run-app: the sample service starts fresh"
fi

# This run's own port file: another run of this checkout (a window beside a headless one) has
# its own.
PORT_FILE="$(mktemp "$RUN_DATA/.sample-service.port.XXXXXX")"
LAST_PORT_FILE="$DATA/sample-service.last-port"
SERVICE_LOG="$RUN_DATA/sample-service.log"
service_pid=
stop_service() {
  if [[ -n "$service_pid" ]] && kill -0 "$service_pid" 2>/dev/null; then
    kill -TERM "$service_pid" 2>/dev/null || true
    wait "$service_pid" 2>/dev/null || true
  fi
  rm -f "$PORT_FILE"
}
trap stop_service EXIT
trap 'exit 130' INT TERM

# Starts the service on port $1 (0: a free one); true once it reported its port. A port that is
# taken makes the service exit at once (it binds without SO_REUSEPORT, so it never shares one).
start_service() {
  rm -f "$PORT_FILE"
  # --parent-pid: the service ends with this script, also when a kill -9 leaves no trap to run
  # (else it would hold the folder's lock, and the state's, with no run going).
  "$SERVICE" --port "$1" --port-file "$PORT_FILE" --sessions "$RUN_DATA/sample-service.sessions" --state "$STATE" \
    --parent-pid $$ ${SAMPLE_HOSTILE:+--hostile "$SAMPLE_HOSTILE"} >"$SERVICE_LOG" 2>&1 &
  service_pid=$!
  for _ in $(seq 500); do
    [[ -s "$PORT_FILE" ]] && return 0
    if ! kill -0 "$service_pid" 2>/dev/null; then
      local code=0
      wait "$service_pid" 2>/dev/null || code=$?
      service_pid=
      if [[ $code == 3 ]]; then  # its state or sessions file is another service's
        echo "run-app: the sample service did not start:" >&2
        cat "$SERVICE_LOG" >&2
        exit 1
      fi
      [[ "$1" != 0 ]] && echo "run-app: port $1 is taken; trying another"
      return 1
    fi
    sleep 0.02
  done
  return 1
}

# One port across runs, and the service's sessions kept in a file, so the app's saved sign-in
# (its cookie is kept per host and port) still holds at the next run.
first="${SAMPLE_PORT:-8080}"
candidates=("$first")
if [[ -s "$LAST_PORT_FILE" ]]; then
  last="$(cat "$LAST_PORT_FILE")"
  [[ "$last" =~ ^[0-9]+$ && "$last" != "$first" ]] && candidates+=("$last")
fi
candidates+=(0)
started=false
for candidate in "${candidates[@]}"; do
  if start_service "$candidate"; then
    started=true
    break
  fi
done
if [[ $started != true ]]; then
  echo "run-app: the sample service did not start:" >&2
  cat "$SERVICE_LOG" >&2
  exit 1
fi
port="$(cat "$PORT_FILE")"
echo "$port" >"$LAST_PORT_FILE"
echo "run-app: sample service on http://127.0.0.1:$port/app/ (log: $SERVICE_LOG)"

# Sample photos: each album folder into the library (Pictures/<album>), and all of them into
# the stand-in camera's folder, when those are empty.
LIBRARY="$RUN_DATA/Pictures"
CAMERA="$RUN_DATA/camera"
copy_if_empty() {  # source folder, target folder
  mkdir -p "$2"
  if [[ -z "$(ls -A "$2" 2>/dev/null)" ]]; then
    find "$1" -maxdepth 1 -type f -name '*.jpg' -exec cp -t "$2" {} +
  fi
}
if [[ -d "$PHOTOS" ]]; then
  for album in "$PHOTOS"/*/; do
    copy_if_empty "$album" "$LIBRARY/$(basename "$album")"
  done
  mkdir -p "$CAMERA"
  if [[ -z "$(ls -A "$CAMERA")" ]]; then
    find "$PHOTOS" -mindepth 2 -maxdepth 2 -type f -name '*.jpg' -exec cp -t "$CAMERA" {} +
  fi
fi

# The sample service's own account signs in (unless --signed-out or already set).
account_field() {  # key of "account" in the service's settings
  sed -n "s/.*\"$1\": *\"\([^\"]*\)\".*/\1/p" "$ROOT/resources/sample/sample-service.json" | head -1
}
export ZGB_DEMO_ACCOUNT="${ZGB_DEMO_ACCOUNT:-$(account_field phone)}"
export ZGB_DEMO_PASSWORD="${ZGB_DEMO_PASSWORD:-$(account_field password)}"

# ./dev run's own cost: from its start (ZGB_DEV_STARTED) to the app's, in milliseconds.
overhead=
if [[ -n ${ZGB_DEV_STARTED:-} && -n ${EPOCHREALTIME:-} ]]; then
  now=$EPOCHREALTIME
  overhead=$(( (10#${now//[!0-9]/} - 10#${ZGB_DEV_STARTED//[!0-9]/}) / 1000 ))
fi
# Every address the app may send a request to is this run's service (or none), whatever a
# settings file of the user's says: the environment comes before it.
status=0
timed=()
[[ -n ${RUN_APP_TIME:-} ]] && timed=(/usr/bin/time -v -o "$RUN_APP_TIME")
ZGB_SERVICE_BASE_ADDRESS="http://127.0.0.1:$port/app/" ZGB_WECHAT_OAUTH_ADDRESS="http://127.0.0.1:$port/sns/oauth2/" \
  ZGB_WEB_ALLOWED_HOSTS="" ZGB_AD_PAGE_ADDRESS="" \
  ZGB_DATA_ROOT="$RUN_DATA" ZGB_LIBRARY_FOLDER="$LIBRARY" ZGB_CAMERA_FOLDER="$CAMERA" "${timed[@]}" "$APP" "${args[@]}" || status=$?
if [[ $mode == headless && $status -eq 0 ]]; then
  echo "run-app: screenshots are in $SHOTS"
fi
[[ -n $overhead ]] && echo "run-app: ./dev run took $overhead ms before the app started"
exit "$status"
