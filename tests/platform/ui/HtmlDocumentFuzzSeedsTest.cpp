// The web page fuzz entry point, run over its committed seeds and corruptions of them in the
// normal build: the entry aborts on a broken invariant.
#include <gtest/gtest.h>

#include <string_view>

#include "fuzz/FuzzEntries.h"
#include "fuzz/FuzzSeeds.h"
#include "platform/ui/HtmlDocument.h"

namespace {

// The seeds reach the document's paths: the well-formed pages parse, the others are refused.
TEST(HtmlDocumentFuzzEntry, WellFormedSeedsParseAndRefusedOnesGiveNothing) {
    const auto seeds = fuzzseeds::read("html_document");
    ASSERT_GE(seeds.size(), 10u);
    for (const auto& seed : seeds) {
        const bool wellFormed = seed.name.starts_with("ok-");
        ASSERT_TRUE(wellFormed || seed.name.starts_with("bad-")) << seed.name;
        std::string why;
        const std::string_view text(reinterpret_cast<const char*>(seed.bytes.data()), seed.bytes.size());
        EXPECT_EQ(ui::HtmlDocument::parse(text, "http://127.0.0.1/p.html", &why) != nullptr, wellFormed)
            << seed.name << ": " << why;
    }
}

TEST(HtmlDocumentFuzzEntry, HoldsItsInvariantsOverSeedsAndCorruptions) {
    const auto seeds = fuzzseeds::read("html_document");
    for (const auto& seed : seeds) EXPECT_EQ(zgbFuzzHtmlDocument(seed.bytes.data(), seed.bytes.size()), 0) << seed.name;
    for (const auto& input : fuzzseeds::corruptions(seeds, 25)) EXPECT_EQ(zgbFuzzHtmlDocument(input.data(), input.size()), 0);
    EXPECT_EQ(zgbFuzzHtmlDocument(nullptr, 0), 0);
}

// Every seed and one corruption of each (cut halfway, a bit flipped, a byte cleared or set, one
// copied from its neighbour, a few random bytes, in turn): what runs under valgrind's memcheck
// too (HtmlDocumentFuzzEntry.UnderMemcheck, fuzz/README.md), where the page engine's own reads
// and writes outside its arrays show, at some twenty-five times the cost.
TEST(HtmlDocumentFuzzEntry, HoldsItsInvariantsOverSeedsAndOneCorruptionEach) {
    const auto seeds = fuzzseeds::read("html_document");
    for (const auto& seed : seeds) EXPECT_EQ(zgbFuzzHtmlDocument(seed.bytes.data(), seed.bytes.size()), 0) << seed.name;
    for (const auto& input : fuzzseeds::oneCorruptionEach(seeds)) EXPECT_EQ(zgbFuzzHtmlDocument(input.data(), input.size()), 0);
}

}  // namespace
