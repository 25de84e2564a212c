#!/usr/bin/env bash
# Checks, at a fraction of a build's cost, that the fuzz build compiles: every translation unit
# that the fuzz targets and the libraries they link are made of (the unity batches as the fuzz
# build makes them) goes through clang with -fsyntax-only, with the fuzz build's own flags. GCC
# builds everything else, so code that only clang refuses (a C++20 form clang 14 lacks) would
# otherwise go unseen until someone fuzzes. Errors only: the GCC builds judge warnings.
#   fuzz/syntax-check.sh [BUILD_DIR]   (build-fuzz-check by default; JOBS units at a time)
# Configures BUILD_DIR when it is not configured yet (nothing is built in it but the generated
# unity sources). Prints each failing unit's diagnostics and exits 1 when one fails.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-$root/build-fuzz-check}
jobs=${JOBS:-$(nproc)}
targets=(jpeg_decode_fuzz png_decode_fuzz gif_decode_fuzz reply_values_fuzz sticker_info_fuzz
         zip_unpack_fuzz html_document_fuzz)

if ! command -v clang++ >/dev/null 2>&1; then
  echo "fuzz/syntax-check.sh: clang++ is missing (./dev setup installs it)" >&2
  exit 1
fi
# The options of the fuzz build (fuzz/README.md): the same macros and code paths.
if [[ ! -f $dir/build.ninja ]]; then
  cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
        -DZGB_FUZZ=ON -DZGB_SANITIZE=ON -DZGB_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug \
        -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" >/dev/null
fi
# Brought up to date as a build would (CMake runs again when a CMakeLists.txt or a globbed
# folder changed, and writes the unity sources); then ninja's list of every compile the
# targets need, one a line.
ninja -C "$dir" build.ninja >/dev/null
commands=$(ninja -C "$dir" -t commands "${targets[@]}")
# A file compiled several times over (FuzzMain.cpp, once per target, naming another entry) is
# checked once; the precompiled header's empty anchor is left out, since every unit that uses
# the header reads it.
units=$(grep -- ' -c ' <<<"$commands" | grep -v -e '-emit-pch' -e 'pch_anchor\.cpp$' |
  sed -E -e 's/ -Xclang -include-pch -Xclang [^ ]+//' -e 's/ -MD -MT [^ ]+ -MF [^ ]+//' \
         -e 's/ -o [^ ]+ -c / -fsyntax-only -w -c /' |
  awk '{ if (!seen[$NF]++) print }')
count=$(grep -c . <<<"$units")
log=$(mktemp -d)
trap 'rm -rf "$log"' EXIT
# One unit a line; each keeps its diagnostics in a file of its own, shown only when it fails.
n=0
while IFS= read -r unit; do
  n=$((n + 1))
  printf '%s\n' "$unit" >"$log/$n.cmd"
done <<<"$units"
cd "$dir"
failed=0
printf '%s\n' "$log"/*.cmd | xargs -P "$jobs" -I{} sh -c 'sh "$1" >"$1.out" 2>&1 || echo "$1" >>"$1.failed"' _ {} || true
for f in "$log"/*.cmd.failed; do
  [[ -e $f ]] || continue
  failed=$((failed + 1))
  cmd=${f%.failed}
  echo "fuzz/syntax-check.sh: clang refuses $(grep -o -- '-c [^ ]*' "$cmd" | cut -c4-):"
  cat "$cmd.out"
done
if ((failed > 0)); then
  echo "fuzz/syntax-check.sh: $failed of $count units of the fuzz build do not compile with clang" >&2
  exit 1
fi
echo "fuzz/syntax-check.sh: the $count units of the fuzz build compile with $(clang++ --version | head -1)"
