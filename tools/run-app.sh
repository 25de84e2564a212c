#!/usr/bin/env bash
# Runs the app against the local sample service: starts the service on a free loopback port,
# points the app at it with a data root under the build folder, opens a window when a display
# exists (else a headless run that writes screenshots), and stops the service when the app
# ends. ./dev run builds first and then calls this.
#
#   tools/run-app.sh [--headless] [--window] [--screenshots DIR]
#
# BUILD_DIR (default build/) names the build to run.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${BUILD_DIR:-$ROOT/build}"
SERVICE="$BUILD/tools/sample-service/sample-service"
APP="$BUILD/src/zgbcomics"
DATA="$BUILD/run-data"
SHOTS="$BUILD/screenshots"

for exe in "$SERVICE" "$APP"; do
  if [[ ! -x "$exe" ]]; then
    echo "run-app: $exe is not built; run ./dev build first" >&2
    exit 1
  fi
done

# The app's own arguments; a headless run without a folder writes into build/screenshots.
args=("$@")
mode=auto
for ((i = 0; i < ${#args[@]}; i++)); do
  case "${args[i]}" in
    --headless) mode=headless ;;
    --window) mode=window ;;
    --screenshots) mode=headless; SHOTS="${args[i+1]:-$SHOTS}"; i=$((i + 1)) ;;
  esac
done
if [[ $mode == auto && -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  echo "run-app: no display (\$DISPLAY, \$WAYLAND_DISPLAY): running headless"
  mode=headless
fi
if [[ $mode == headless ]] && ! printf '%s\n' "${args[@]}" | grep -qx -- --screenshots; then
  args+=(--screenshots "$SHOTS")
fi

mkdir -p "$DATA"
PORT_FILE="$DATA/sample-service.port"
SERVICE_LOG="$DATA/sample-service.log"
rm -f "$PORT_FILE"
"$SERVICE" --port-file "$PORT_FILE" >"$SERVICE_LOG" 2>&1 &
service_pid=$!
stop_service() {
  if kill -0 "$service_pid" 2>/dev/null; then
    kill -TERM "$service_pid" 2>/dev/null || true
    wait "$service_pid" 2>/dev/null || true
  fi
}
trap stop_service EXIT
trap 'exit 130' INT TERM

# The service writes its port once it listens.
for _ in $(seq 100); do
  [[ -s "$PORT_FILE" ]] && break
  if ! kill -0 "$service_pid" 2>/dev/null; then
    echo "run-app: the sample service did not start:" >&2
    cat "$SERVICE_LOG" >&2
    exit 1
  fi
  sleep 0.1
done
if [[ ! -s "$PORT_FILE" ]]; then
  echo "run-app: the sample service did not report its port within 10 s" >&2
  exit 1
fi
port="$(cat "$PORT_FILE")"
echo "run-app: sample service on http://127.0.0.1:$port/app/ (log: $SERVICE_LOG)"

status=0
ZGB_SERVICE_BASE_ADDRESS="http://127.0.0.1:$port/app/" ZGB_DATA_ROOT="$DATA" "$APP" "${args[@]}" || status=$?
if [[ $mode == headless && $status -eq 0 ]]; then
  echo "run-app: screenshots are in $SHOTS"
fi
exit "$status"
