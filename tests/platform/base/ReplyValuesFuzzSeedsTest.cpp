// The JSON parser's and reply readers' fuzz entry point, run over its committed seeds and
// corruptions of them in the normal build: the entry aborts on a broken invariant.
#include <gtest/gtest.h>

#include <string_view>

#include "fuzz/FuzzEntries.h"
#include "fuzz/FuzzSeeds.h"
#include "platform/base/Json.h"
#include "platform/base/Log.h"
#include "support/TestEnv.h"

namespace {

TEST(ReplyValuesFuzzEntry, WellFormedSeedsParseAndBrokenOnesAreRefused) {
    const auto seeds = fuzzseeds::read("reply_values");
    ASSERT_GE(seeds.size(), 10u);
    for (const auto& seed : seeds) {
        const bool wellFormed = seed.name.starts_with("ok-");
        ASSERT_TRUE(wellFormed || seed.name.starts_with("bad-")) << seed.name;
        const std::string_view text(reinterpret_cast<const char*>(seed.bytes.data()), seed.bytes.size());
        EXPECT_EQ(base::parseJson(text, nullptr, base::JsonTopLevel::Any).has_value(), wellFormed) << seed.name;
    }
}

TEST(ReplyValuesFuzzEntry, HoldsItsInvariantsOverSeedsAndCorruptions) {
    test::allowJsonOnMainThread();  // the readers themselves, on the test's thread

    base::LogCapture quiet;  // the readers' console lines about non-objects
    const auto seeds = fuzzseeds::read("reply_values");
    for (const auto& seed : seeds) EXPECT_EQ(zgbFuzzReplyValues(seed.bytes.data(), seed.bytes.size()), 0) << seed.name;
    for (const auto& input : fuzzseeds::corruptions(seeds, 30)) EXPECT_EQ(zgbFuzzReplyValues(input.data(), input.size()), 0);
}

}  // namespace
