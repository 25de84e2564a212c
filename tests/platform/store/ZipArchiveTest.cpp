/*
 * Covers reading and unpacking ZipArchive from an ordinary package, replacing an installed
 * package, and refusing hostile, oversized and broken archives. Each case states which ZipErrc
 * code it expects and checks that nothing was written. Archives are built in memory with makeZip
 * and, through downloaded, saved as JResources/x.zip and then opened from that file. The last test
 * checks the entry-name rule on its own through isSafeEntryName.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "ZipTestArchive.h"
#include "platform/store/ZipArchive.h"
#include "support/TestEnv.h"

namespace fs = std::filesystem;
using store::ZipArchive;
using store::ZipErrc;
using store::ZipLimits;
using storetest::listTree;
using storetest::makeZip;
using storetest::ZipItem;

namespace {

// A realistic info.json with a non-ASCII name, used to compare contents byte for byte after
// reading and unpacking.
const std::string kInfo = R"({"order_index":3,"name":"小猫","icon":"images/icon.png","version":"2","entries":[]})";

std::string zipText(const std::vector<std::uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

class ZipArchiveTest : public ::testing::Test {
protected:
    fs::path work = test::tempDir() / "work";
    fs::path resources = test::tempDir() / "Documents" / "JResources";

    void SetUp() override {
        fs::create_directories(work);
        fs::create_directories(resources);
    }

    // Writes the archive as JResources/x.zip and opens it from the file.
    ZipArchive downloaded(const std::vector<std::uint8_t>& bytes) {
        storetest::writeBytes(resources / "x.zip", bytes);
        auto zip = ZipArchive::open(resources / "x.zip");
        EXPECT_TRUE(zip.ok()) << (zip.ok() ? "" : zip.error().message);
        // A failed open has already been reported by the EXPECT above, with the library's message.
        return std::move(zip).value();
    }
};

TEST_F(ZipArchiveTest, APackageUnpacksUnderItsFolderAndTheArchiveStays) {
    // 3000 identical bytes compress well, so the unpacked file has to be inflated back to its full
    // size.
    std::string png(3000, '\x89');
    auto bytes = makeZip({{"info.json", kInfo},
                          {"images/", "", ZipItem::Kind::Folder},
                          {"images/icon.png", png},
                          {"images/贴纸 1.png", "one", ZipItem::Kind::File, true}},
                         work);
    auto zip = downloaded(bytes);

    auto entries = zip.entries();
    ASSERT_TRUE(entries.ok());
    // entries() includes the "images/" folder entry, so it lists four items while unpack reports
    // only three.
    ASSERT_EQ(entries->size(), 4u);
    EXPECT_EQ(entries.value()[0].name, "info.json");
    EXPECT_EQ(zipText(entries.value()[0].data), kInfo);
    EXPECT_TRUE(entries.value()[1].isDirectory);
    EXPECT_EQ(entries.value()[3].name, "images/贴纸 1.png");
    EXPECT_EQ(zipText(zip.read("info.json").value()), kInfo);
    EXPECT_EQ(zip.read("missing.json").error().code, ZipErrc::NotFound);

    auto written = zip.unpack(resources / "x");
    ASSERT_TRUE(written.ok()) << written.error().message;
    // unpack returns only the files it wrote, in archive order; the folder entry is left out.
    EXPECT_EQ(written.value(), (std::vector<std::string>{"info.json", "images/icon.png", "images/贴纸 1.png"}));
    EXPECT_EQ(listTree(resources), (std::vector<std::string>{"x", "x.zip", "x/images", "x/images/icon.png",
                                                             "x/images/贴纸 1.png", "x/info.json"}));
    EXPECT_EQ(storetest::fileText(resources / "x" / "info.json"), kInfo);
    EXPECT_EQ(storetest::fileText(resources / "x" / "images" / "icon.png"), png);
    // The downloaded archive must stay in place, unchanged, beside the unpacked folder.
    EXPECT_EQ(storetest::readBytes(resources / "x.zip"), bytes);
}

TEST_F(ZipArchiveTest, UnpackingAgainReplacesTheFolderWhole) {
    fs::create_directories(resources / "x" / "images");
    std::ofstream(resources / "x" / "images" / "old.png") << "old";
    auto zip = downloaded(makeZip({{"info.json", kInfo}, {"images/new.png", "new"}}, work));
    ASSERT_TRUE(zip.unpack(resources / "x").ok());
    // old.png is gone: the new folder replaces the old one instead of being merged into it.
    EXPECT_EQ(listTree(resources / "x"), (std::vector<std::string>{"images", "images/new.png", "info.json"}));
    // No staging or old-copy folder may be left beside x.
    EXPECT_EQ(listTree(resources), (std::vector<std::string>{"x", "x.zip", "x/images", "x/images/new.png", "x/info.json"}));
}

TEST_F(ZipArchiveTest, HostileArchivesAreRefusedWholeAndWriteNothing) {
    std::string big(5000, 'a');
    struct Case {
        const char* what;
        ZipItem hostile;
        ZipErrc code;
    } cases[] = {
        {"parent folder", {"../x", "evil"}, ZipErrc::UnsafeName},
        {"parent inside", {"images/../../x", "evil"}, ZipErrc::UnsafeName},
        {"absolute", {"/tmp/zgb-evil", "evil"}, ZipErrc::UnsafeName},
        {"backslash", {"..\\x", "evil"}, ZipErrc::UnsafeName},
        {"empty component", {"images//x", "evil"}, ZipErrc::UnsafeName},
        {"control character", {"images/a\x01.png", "evil"}, ZipErrc::UnsafeName},
        {"not UTF-8", {"images/\xff\xfe.png", "evil"}, ZipErrc::UnsafeName},
        {"symlink", {"images/link", "/etc/passwd", ZipItem::Kind::Symlink}, ZipErrc::Link},
        {"hostile folder", {"../up/", "", ZipItem::Kind::Folder}, ZipErrc::UnsafeName},
        {"oversized entry", {"images/big.png", big}, ZipErrc::TooLarge},
    };
    ZipLimits limits;
    // 4096 is below the 5000-byte "oversized entry", so that case fails on size while every other
    // entry stays within the limit.
    limits.maxEntryBytes = 4096;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(resources);
        fs::create_directories(resources);
        // A good entry first: an unpacker that wrote as it went would leave it behind.
        auto zip = downloaded(makeZip({{"info.json", kInfo}, {"images/1.png", "one"}, c.hostile}, work));
        auto r = zip.unpack(resources / "x", limits);
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error().code, c.code) << r.error().message;
        EXPECT_FALSE(r.error().message.empty());
        EXPECT_EQ(listTree(resources), (std::vector<std::string>{"x.zip"}));
        // The whole temp tree is checked, so an escaping name cannot write anywhere else under it
        // either.
        EXPECT_EQ(listTree(test::tempDir()), (std::vector<std::string>{"Documents", "Documents/JResources",
                                                                       "Documents/JResources/x.zip", "work"}));
    }
    // The absolute-name case must not have written outside the temp tree.
    EXPECT_FALSE(fs::exists("/tmp/zgb-evil"));
}

TEST_F(ZipArchiveTest, InflatedBytesAreCountedNotTrusted) {
    ZipLimits limits;
    limits.maxEntryBytes = 64 * 1024;
    // The limits are chosen so each case trips a different one: the bomb entry inflates to 1 MB
    // against a 64 KB per-entry limit, and 60 KB plus 60 KB is 120 KB, which is within the
    // per-entry limit but over the 100 KB total.
    limits.maxTotalBytes = 100 * 1024;
    fs::create_directories(resources / "x");
    std::ofstream(resources / "x" / "info.json") << "previous";

    // Declares 100 bytes, inflates to 1 MB.
    auto liar = makeZip({{"info.json", kInfo}, {"images/bomb.png", std::string(1 << 20, '\0')}}, work);
    // Both headers now claim 100 bytes, so the limit has to be enforced on the bytes actually
    // inflated, not on the declared size.
    storetest::patchDeclaredSize(liar, "images/bomb.png", 100);
    // Each entry within the limit, together beyond it.
    auto many = makeZip({{"a.png", std::string(60 * 1024, 'a')}, {"b.png", std::string(60 * 1024, 'b')}}, work);

    for (const auto* bytes : {&liar, &many}) {
        auto zip = downloaded(*bytes);
        auto r = zip.unpack(resources / "x", limits);
        ASSERT_FALSE(r.ok());
        // Either code is accepted, since a declared-size mismatch can surface as damage before the
        // limit is reached.
        EXPECT_TRUE(r.error().code == ZipErrc::TooLarge || r.error().code == ZipErrc::Damaged) << r.error().message;
        EXPECT_EQ(listTree(resources), (std::vector<std::string>{"x", "x.zip", "x/info.json"}));
        EXPECT_EQ(storetest::fileText(resources / "x" / "info.json"), "previous");  // the installed package is untouched
        // Reading all entries into memory must honour the same limits as unpacking.
        EXPECT_FALSE(zip.entries(limits).ok());
    }
}

TEST_F(ZipArchiveTest, BrokenArchivesReportACodeAndADescription) {
    auto good = makeZip({{"info.json", kInfo}, {"images/1.png", std::string(20000, 'q')}}, work);
    // Cutting the archive in half drops the central directory at its end, so it cannot be opened
    // as an archive at all.
    auto truncated = std::vector<std::uint8_t>(good.begin(), good.begin() + static_cast<long>(good.size() / 2));
    std::string notZip = "<html>502 Bad Gateway</html>";
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        ZipErrc code;
    } cases[] = {
        {"empty", {}, ZipErrc::NotAnArchive},
        {"an error page", {notZip.begin(), notZip.end()}, ZipErrc::NotAnArchive},
        {"truncated", truncated, ZipErrc::NotAnArchive},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto zip = ZipArchive::open(c.bytes);
        ASSERT_FALSE(zip.ok());
        EXPECT_EQ(zip.error().code, c.code) << zip.error().message;
        // A broken open must carry libzip's own nonzero error code as well as the ZipErrc code.
        EXPECT_NE(zip.error().libzipCode, 0);
        EXPECT_FALSE(zip.error().message.empty());
    }

    // Damage inside the compressed data only shows when inflating.
    auto flipped = good;
    // The first match is in the entry's local header, because that header precedes the central
    // directory, and the archive's data is all 'q' bytes.
    auto at = std::search(flipped.begin(), flipped.end(), std::begin("images/1.png"), std::end("images/1.png") - 1);
    ASSERT_NE(at, flipped.end());
    auto header = at - 30;  // the entry's local header, then its name and extra field, then its data
    std::size_t extra = header[28] | (header[29] << 8);
    // at points to the 12-byte name; 12 plus the extra-field length reaches the start of the
    // compressed data, and 10 more flips a byte inside it. The central directory stays intact, so
    // open succeeds and only inflating fails.
    at[12 + static_cast<long>(extra) + 10] ^= 0x55;
    auto zip = downloaded(flipped);
    auto r = zip.unpack(resources / "x");
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().code, ZipErrc::Damaged) << r.error().message;
    EXPECT_FALSE(r.error().message.empty());
    EXPECT_EQ(listTree(resources), (std::vector<std::string>{"x.zip"}));

    auto missing = ZipArchive::open(resources / "absent.zip");
    ASSERT_FALSE(missing.ok());
    // A missing file is an I/O failure, not a bad archive.
    EXPECT_EQ(missing.error().code, ZipErrc::Io);
}

TEST(ZipEntryNames, OnlyPlainRelativeNamesAreSafe) {
    // A trailing slash (folder entry), dots that are not a whole component, and hidden names are
    // all allowed.
    for (const char* ok : {"info.json", "images/1.png", "images/", "a/b/c.d", "贴纸/小猫.png", "..a", "a..", ".hidden"}) {
        EXPECT_TRUE(ZipArchive::isSafeEntryName(ok)) << ok;
    }
    // Every "." or ".." component, any leading, doubled or back slash, control characters, and the
    // escaped byte sequences must all be refused.
    for (const char* bad : {"", "/", "..", "../a", "a/../b", "a/..", "./a", "a/./b", "/etc/passwd", "a\\b", "a//b",
                            "a\tb", "a\x7f", "\xc0\xaf", "\xed\xa0\x80", "\xc2\x85"}) {
        EXPECT_FALSE(ZipArchive::isSafeEntryName(bad)) << bad;
    }
    // A 2000-character name is refused, so a length cap must apply somewhere below that.
    EXPECT_FALSE(ZipArchive::isSafeEntryName(std::string(2000, 'a')));
}

}  // namespace
