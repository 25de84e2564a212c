#include <gtest/gtest.h>

#include <filesystem>

#include "ZipTestArchive.h"
#include "support/TestEnv.h"
#include "platform/base/SourceTree.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace fs = std::filesystem;
using storetest::makeZip;
using storetest::ZipItem;

namespace {

// The fuzz target's own checks abort on a broken invariant; here it runs over the committed
// seed archives, archives made now, and every single-byte corruption of a small package.
TEST(ZipUnpackFuzzEntry, HoldsItsInvariantsOverSeedsAndCorruptions) {
    std::vector<std::vector<std::uint8_t>> inputs;
    for (const auto& seed : fs::directory_iterator(base::sourceTreeRoot() / "fuzz" / "corpus" / "zip_unpack")) {
        inputs.push_back(storetest::readBytes(seed.path()));
    }
    ASSERT_GE(inputs.size(), 3u);
    auto package = makeZip({{"info.json", R"({"entries":[]})"}, {"images/", "", ZipItem::Kind::Folder},
                            {"images/1.png", "one"}},
                           test::tempDir());
    inputs.push_back(package);
    inputs.push_back(makeZip({{"a", "1"}, {"/abs", "2"}}, test::tempDir()));
    inputs.push_back(makeZip({{"a", "1"}, {"a/b", "2"}}, test::tempDir()));  // a file where a folder is needed
    // Two entries of one name (libzip's writer will not make that, so rename one in place).
    auto twice = makeZip({{"same", "1"}, {"samf", "2"}}, test::tempDir());
    for (std::size_t i = 0; i + 4 <= twice.size(); ++i) {
        if (std::string(twice.begin() + static_cast<long>(i), twice.begin() + static_cast<long>(i) + 4) == "samf") twice[i + 3] = 'e';
    }
    inputs.push_back(twice);
    inputs.push_back({});
    for (std::size_t i = 0; i < package.size(); ++i) {
        auto corrupt = package;
        corrupt[i] ^= 0xFF;
        inputs.push_back(std::move(corrupt));
        inputs.emplace_back(package.begin(), package.begin() + static_cast<long>(i));
    }
    for (const auto& input : inputs) {
        EXPECT_EQ(LLVMFuzzerTestOneInput(input.data(), input.size()), 0);
    }
}

}  // namespace
