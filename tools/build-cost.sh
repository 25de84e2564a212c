#!/usr/bin/env bash
# What a clean build costs, this checkout's commit beside another, built side by side in one run
# (the same load on both): each build folder the README's test command compiles (build/ and
# build-asan/, with their options from each commit's ./dev), without the compiler cache, every
# compile and link timed. Prints, per kind, the CPU (user + sys) and wall time of each side and
# the CPU ratio, then the whole.
#
#   tools/build-cost.sh [BEFORE_REV] [KIND...]   (default: the first parent of HEAD; build build-asan)
#
# Each side is a detached worktree under $BUILD_COST_DIR (default /tmp/zgb-build-cost), removed
# at the end; a kind's two builds run at once with JOBS/2 jobs each (JOBS: nproc).
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BEFORE="${1:-HEAD~1}"
shift || true
kinds=("$@")
[[ ${#kinds[@]} -eq 0 ]] && kinds=(build build-asan)
DIR="${BUILD_COST_DIR:-/tmp/zgb-build-cost}"
JOBS="${JOBS:-$(nproc)}"
half=$(( JOBS / 2 > 0 ? JOBS / 2 : 1 ))

mkdir -p "$DIR"
sides=(before after)
revs=("$(git -C "$ROOT" rev-parse "$BEFORE")" "$(git -C "$ROOT" rev-parse HEAD)")
cleanup() {
  for s in "${sides[@]}"; do git -C "$ROOT" worktree remove --force "$DIR/$s" >/dev/null 2>&1 || true; done
}
trap cleanup EXIT

# A launcher that appends each command's user, sys and wall seconds to the build folder's log.
cat > "$DIR/timed" <<'EOF'
#!/bin/bash
exec /usr/bin/time -a -o "$PWD/.cost" -f "%U %S %e" "$@"
EOF
chmod +x "$DIR/timed"

cleanup
for i in 0 1; do git -C "$ROOT" worktree add -q --detach "$DIR/${sides[$i]}" "${revs[$i]}"; done

configure() { # tree kind
  local tree=$1 kind=$2
  local common=(-G Ninja "-DCMAKE_CXX_COMPILER_LAUNCHER=$DIR/timed" "-DCMAKE_C_COMPILER_LAUNCHER=$DIR/timed"
                "-DCMAKE_CXX_LINKER_LAUNCHER=$DIR/timed" -DZGB_WERROR=ON)
  if [[ $kind == build ]]; then
    cmake -S "$tree" -B "$tree/cost-build" "${common[@]}" >/dev/null
  else
    # The sanitizer build's flags as that commit's ./dev gives them.
    local opt
    opt=$(grep -o 'CMAKE_CXX_FLAGS_DEBUG="[^"]*"' "$tree/dev" | head -1 | sed 's/.*="\(.*\)"/\1/')
    cmake -S "$tree" -B "$tree/cost-build-asan" "${common[@]}" -DZGB_SANITIZE=ON -DZGB_BENCH=OFF \
      -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=$opt" >/dev/null
  fi
}

total=(0 0)
for kind in "${kinds[@]}"; do
  for i in 0 1; do configure "$DIR/${sides[$i]}" "$kind"; done
  for i in 0 1; do
    d="$DIR/${sides[$i]}/cost-$kind"
    rm -f "$d/.cost"
    ( start=$(date +%s.%N)
      CCACHE_DISABLE=1 ninja -C "$d" -j "$half" > "$d/.ninja.log" 2>&1
      echo "$(date +%s.%N) - $start" | bc > "$d/.wall" ) &
  done
  wait
  line="$kind:"
  cpus=()
  for i in 0 1; do
    d="$DIR/${sides[$i]}/cost-$kind"
    cpu=$(awk '{ c += $1 + $2 } END { printf "%.0f", c }' "$d/.cost")
    cpus+=("$cpu")
    total[$i]=$(( total[i] + cpu ))
    line+=" ${sides[$i]} ${cpu} s CPU, $(printf '%.0f' "$(cat "$d/.wall")") s wall;"
  done
  echo "$line CPU ratio $(echo "scale=2; ${cpus[1]} / ${cpus[0]}" | bc)"
done
echo "whole: before ${total[0]} s CPU, after ${total[1]} s CPU, ratio $(echo "scale=2; ${total[1]} / ${total[0]}" | bc)"
