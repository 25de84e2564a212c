#!/bin/sh
# One fuzz run: fuzz/run.sh TARGET [SECONDS [libFuzzer options]]   (e.g. fuzz/run.sh html_document_fuzz 300)
# Configures and builds build-fuzz (clang, libFuzzer, address and undefined-behaviour sanitizers)
# when needed, then runs TARGET for SECONDS (300 by default) over its committed seeds with the
# options it wants. New inputs go to /tmp/corpus/<seed folder>; crash-, timeout- and oom- files
# to the current folder. Options given after SECONDS come last and win (-timeout=30 on a busy
# machine). JOBS (3) limits the build.
set -eu
target=${1:?usage: fuzz/run.sh TARGET [SECONDS]}
seconds=${2:-300}
shift $(( $# < 2 ? $# : 2 ))
extra="$*"
root=$(cd "$(dirname "$0")/.." && pwd)
seeds=${target%_fuzz}
if [ ! -f "$root/build-fuzz/build.ninja" ]; then
  cmake -S "$root" -B "$root/build-fuzz" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
        -DZGB_FUZZ=ON -DZGB_SANITIZE=ON -DZGB_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1"
fi
cmake --build "$root/build-fuzz" -j "${JOBS:-3}" --target "$target"
set -- -max_total_time="$seconds" -timeout=10
case "$target" in
  zip_unpack_fuzz) set -- "$@" -max_len=65536; export TMPDIR=/dev/shm ;;
  sticker_info_fuzz) set -- "$@" -max_len=4096; export TMPDIR=/dev/shm ;;
  # Pages allocate a great deal: without filling each new block or holding 256 MB of freed
  # ones the target runs about twice as fast, and a freed block still waits 32 MB to be reused.
  html_document_fuzz) set -- "$@" -max_len=4096 -dict="$root/fuzz/html_document.dict"
                      export ASAN_OPTIONS="max_malloc_fill_size=0:quarantine_size_mb=32${ASAN_OPTIONS:+:$ASAN_OPTIONS}" ;;
  *) set -- "$@" -max_len=4096 ;;
esac
mkdir -p "/tmp/corpus/$seeds"
LSAN_OPTIONS="suppressions=$root/fuzz/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}" \
  "$root/build-fuzz/fuzz/$target" "$@" $extra "/tmp/corpus/$seeds" "$root/fuzz/corpus/$seeds"
