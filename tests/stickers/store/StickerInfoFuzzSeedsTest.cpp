// The "info.json" import's fuzz entry point, run over its committed seeds and corruptions of
// them in the normal build: the entry aborts on a broken invariant.
#include <gtest/gtest.h>

#include "fuzz/FuzzEntries.h"
#include "fuzz/FuzzSeeds.h"
#include "platform/base/Log.h"
#include "stickers/store/JCoreDataManager.h"
#include "stickers/store/JExpressionPackageFetcher.h"

namespace {

bool stickerFuzzPackageKept() {
    auto context = JCoreDataManager::sharedManager()->defaultManagedObjectContext();
    return JExpressionPackageFetcher::expressionPackageWithPackageID(7, context) != nullptr;
}

TEST(StickerInfoFuzzEntry, WellFormedSeedsImportAndBrokenOnesDoNot) {
    base::LogCapture quiet;
    const auto seeds = fuzzseeds::read("sticker_info");
    ASSERT_GE(seeds.size(), 8u);
    for (const auto& seed : seeds) {
        const bool wellFormed = seed.name.starts_with("ok-");
        ASSERT_TRUE(wellFormed || seed.name.starts_with("bad-")) << seed.name;
        ASSERT_EQ(zgbFuzzStickerInfoImport(seed.bytes.data(), seed.bytes.size()), 0) << seed.name;
        EXPECT_EQ(stickerFuzzPackageKept(), wellFormed) << seed.name;
    }
}

TEST(StickerInfoFuzzEntry, HoldsItsInvariantsOverCorruptions) {
    base::LogCapture quiet;
    for (const auto& input : fuzzseeds::corruptions(fuzzseeds::read("sticker_info"), 20)) {
        EXPECT_EQ(zgbFuzzStickerInfoImport(input.data(), input.size()), 0);
    }
}

}  // namespace
