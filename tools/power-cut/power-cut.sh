#!/usr/bin/env bash
# Power cuts for the stores. Needs root and loop devices; not run in CI.
#
# It drives the kill cases of the test programs (tests/support/WriterChild.h) one stage at a
# time. For every step a case's writer names, and every pass of it:
#   1. the case prepares a fresh data root on an ext4 file system in a loop-mounted image,
#      and that is synced (the preparation is not under test);
#   2. the writer runs there and is stopped at the step, as a kill would stop it;
#   3. the image file is copied at once, without a sync: the copy holds what the writer had
#      made durable and nothing else, which is what a power cut right after the kill leaves;
#   4. the copy is checked with e2fsck, mounted, and the case's own check runs on it: the app's
#      code reopens the store; no acknowledged commit may be lost, no file damaged, no package
#      half there, nothing left over.
# The journal of the live file system commits only on a sync (commit=600), so whatever the
# writer did not sync is lost in the copy.
#
# Usage: sudo tools/power-cut/power-cut.sh [build-dir [case-pattern]]   (default: build, all)
# Prints one line per failed run and a summary line per case; exit status 1 when a run failed.
set -euo pipefail

BUILD=$(cd "${1:-build}" && pwd)
PATTERN=${2:-.}
WORK=$(mktemp -d /tmp/zgb-power-cut.XXXXXX)
LIVE_DEV=""
COPY_DEV=""

cleanup() {
    set +e
    mountpoint -q "$WORK/copy" && umount "$WORK/copy"
    [ -n "$COPY_DEV" ] && losetup -d "$COPY_DEV"
    mountpoint -q "$WORK/live" && umount "$WORK/live"
    [ -n "$LIVE_DEV" ] && losetup -d "$LIVE_DEV"
    rm -rf "$WORK"
}
trap cleanup EXIT

# program, case, extra environment
CASES=(
    "tests/platform/base/test_platform_base|StoreKill.UserDefaultsLoseNoAcknowledgedWriteAndKeepNoTemporaryFile|"
    "tests/platform/net/test_platform_net|CacheKill.ThePictureCacheKeepsEveryAcknowledgedPictureAndNoTemporaryFile|"
    "tests/platform/store/test_platform_store|DatabaseKill.TheObjectStoreLosesNoAcknowledgedSaveAndIsNeverDamaged|"
    "tests/stickers/store/test_stickers_store|StickerStoreKill.TheShopDatabaseLosesNoAcknowledgedWriteAndIsNeverDamaged|"
    "tests/platform/store/test_platform_store|ZipArchiveDurabilityTest.AnInstallStoppedAtAnyStepLeavesTheOldPackageOrTheNewWhole|"
    "tests/platform/store/test_platform_store|ZipArchiveDurabilityTest.AnInstallStoppedAtAnyStepLeavesTheOldPackageOrTheNewWhole|ZGB_TEST_FIRST_INSTALL=1"
    "tests/platform/store/test_platform_store|ZipArchiveDurabilityTest.AnInstallStoppedAtAnyStepLeavesTheOldPackageOrTheNewWhole|ZGB_TEST_NO_EXCHANGE=1"
    "tests/tools/test_tools|SampleStateKill.NoAcknowledgedWriteIsLostAndTheStateIsNeverSetAside|"
)

mkdir -p "$WORK/live" "$WORK/copy"
truncate -s 32M "$WORK/live.img"
mkfs.ext4 -q -F "$WORK/live.img"
LIVE_DEV=$(losetup -f --show "$WORK/live.img")
mount -o commit=600 "$LIVE_DEV" "$WORK/live"

stage() {  # stage program case extra-env [VAR=value...]
    local program=$1 name=$2 extra=$3
    shift 3
    env $extra "$@" "$BUILD/$program" --gtest_filter="$name" >"$WORK/stage.log" 2>&1
}

failed_total=0
for entry in "${CASES[@]}"; do
    IFS='|' read -r program name extra <<<"$entry"
    grep -qE "$PATTERN" <<<"$name" || continue
    stage "$program" "$name" "$extra" ZGB_TEST_STAGE=list ZGB_TEST_LIST_FILE="$WORK/points" || {
        echo "cannot list the steps of $name"; cat "$WORK/stage.log"; exit 1; }
    runs=0 failed=0 fsck_damage=0
    while read -r point passes; do
        for ((pass = 1; pass <= passes; pass++)); do
            runs=$((runs + 1))
            rm -rf "$WORK/live/run"
            stage "$program" "$name" "$extra" ZGB_TEST_STAGE=prepare ZGB_TEST_WRITER_ROOT="$WORK/live/run"
            sync
            set +e
            env $extra ZGB_TEST_STAGE=write ZGB_TEST_WRITER_ROOT="$WORK/live/run" ZGB_TEST_WRITER_POINT="$point" \
                ZGB_TEST_WRITER_PASS="$pass" ZGB_TEST_WRITER_ACK_FD=100 \
                "$BUILD/$program" --gtest_filter="$name" >/dev/null 2>&1 100>"$WORK/acks"
            code=$?
            # The power cut: the image as the disk holds it, no sync.
            cp --sparse=always "$WORK/live.img" "$WORK/copy.img"
            e2fsck -fy "$WORK/copy.img" >"$WORK/fsck.log" 2>&1
            fsck=$?
            set -e
            [ "$fsck" -ge 4 ] && fsck_damage=$((fsck_damage + 1))
            COPY_DEV=$(losetup -f --show "$WORK/copy.img")
            mount "$COPY_DEV" "$WORK/copy"
            if [ "$code" -ne 86 ]; then
                echo "FAIL $name $extra at $point #$pass: the writer ended with $code before the step"
                failed=$((failed + 1))
            elif ! stage "$program" "$name" "$extra" ZGB_TEST_STAGE=check ZGB_TEST_WRITER_ROOT="$WORK/copy/run" \
                    ZGB_TEST_WRITER_POINT="$point" ZGB_TEST_WRITER_PASS="$pass" ZGB_TEST_ACKS_FILE="$WORK/acks"; then
                echo "FAIL $name $extra at $point #$pass (acknowledged: $(tr '\n' ' ' <"$WORK/acks"))"
                grep -E "Failure|Expected|Which is|Value of|Actual|lost" "$WORK/stage.log" | head -8 | sed 's/^/    /'
                failed=$((failed + 1))
            fi
            umount "$WORK/copy"
            losetup -d "$COPY_DEV"
            COPY_DEV=""
        done
    done <"$WORK/points"
    echo "$name ${extra:-}: $runs power cuts, $failed failed checks, $fsck_damage file systems damaged"
    failed_total=$((failed_total + failed))
done
[ "$failed_total" -eq 0 ]
