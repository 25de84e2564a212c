// What "add_mult_article" sends for a picture, byte for byte: the table was recorded from the
// preparation that encoded every picture at 1.0 to learn its size class, decoded every JPEG it
// was handed on its own and went one picture after another. Every tier is met (noise pictures
// up to 2100 x 2100 reach the last one), flat and half-transparent pictures, turned ones and
// pictures at scale 2 and 3, with and without the watermark.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <random>

#include <nlohmann/json.hpp>

#include "kit/Utility.h"
#include "platform/base/RunLoop.h"
#include "platform/gfx/DecodeBudget.h"
#include "platform/gfx/Jpeg.h"
#include "publish/ShareUtil.h"
#include "service/ServiceTestFixture.h"
#include "support/TestEnv.h"

namespace {

// Pictures of every kind the tiers meet: flat, photo-like (colour fields with grain), noise
// (per pixel or in square cells) and half transparent.
enum class Kind { Flat, Photo, Noise, Alpha };

gfx::Image preparedFixture(Kind kind, int w, int h, unsigned seed, int block = 1) {
    auto bitmap = gfx::Bitmap::create(w, h);
    std::mt19937 rng(seed);
    std::vector<std::uint32_t> cells(static_cast<std::size_t>((w + block - 1) / block) * ((h + block - 1) / block));
    for (auto& c : cells) c = static_cast<std::uint32_t>(rng());
    const int cellsPerRow = (w + block - 1) / block;
    for (int y = 0; y < h; ++y) {
        std::uint32_t* row = bitmap->row(y);
        for (int x = 0; x < w; ++x) {
            std::uint32_t r = 0, g = 0, b = 0, a = 255;
            const std::uint32_t cell = cells[static_cast<std::size_t>(y / block) * cellsPerRow + x / block];
            const double fx = double(x) / w, fy = double(y) / h;
            switch (kind) {
                case Kind::Flat: r = 40 + seed % 200, g = 120, b = 200 - seed % 100; break;
                case Kind::Noise: r = cell & 0xFF, g = (cell >> 8) & 0xFF, b = (cell >> 16) & 0xFF; break;
                case Kind::Photo:
                case Kind::Alpha: {
                    const int grain = int(cell % 17) - 8;
                    auto ch = [&](double v) { return std::uint32_t(std::clamp(int(v) + grain, 0, 255)); };
                    r = ch(128 + 100 * std::sin(fx * 7 + fy * 3 + seed));
                    g = ch(128 + 90 * std::cos(fy * 5 - fx * 2 + seed));
                    b = ch(110 + 80 * std::sin((fx + fy) * 9 + seed));
                    if (kind == Kind::Alpha) {
                        a = std::uint32_t(255 * fx);
                        r = r * a / 255, g = g * a / 255, b = b * a / 255;
                    }
                    break;
                }
            }
            row[x] = a << 24 | r << 16 | g << 8 | b;
        }
    }
    return gfx::Image(std::move(bitmap));
}

std::uint64_t preparedFnv1a(const std::vector<std::uint8_t>& bytes) {
    std::uint64_t h = 1469598103934665603ull;
    for (auto c : bytes) h = (h ^ c) * 1099511628211ull;
    return h;
}

std::uint64_t preparedFnv1a(const std::string& bytes) { return preparedFnv1a(std::vector<std::uint8_t>(bytes.begin(), bytes.end())); }

// The preparation step by step as the service's description reads.
std::vector<std::uint8_t> preparedReference(const gfx::Image& picture, bool shuiYin, std::string_view nickname) {
    const std::size_t sizeClass = gfx::Jpeg::encode(picture, 1.0).size() / 1024;
    const double factor = ShareUtil::scaleFactorForSizeClass(sizeClass);
    const gfx::Image scaled = picture.scaledToSize({picture.size().width * factor, picture.size().height * factor}, 1);
    gfx::JpegFitOptions fit;
    fit.fits = [](std::size_t bytes) { return bytes / 1024 <= 500; };
    gfx::JpegDecodeOptions options;
    options.use = gfx::PictureUse::LibraryPhoto;
    gfx::Image decoded = gfx::Jpeg::decode(gfx::Jpeg::encodeToFit(scaled, fit).data, options);
    if (shuiYin) decoded = Utility::addText(decoded, nickname);
    return gfx::Jpeg::encode(decoded, 1.0);
}

enum Orient { Up = 0, Turned = 1, TurnedMirrored = 2 };

struct PreparedBytesCase {
    const char* name;
    Kind kind;
    int w, h;
    unsigned seed;
    int block;
    double scale;
    Orient orient;
    bool shuiYin;
    std::size_t length;
    std::uint64_t hash;
    int encodes;  // every encode of the preparation (three before: size class, loop, final)
    int sizeClassEncodes;
};

// clang-format off
const PreparedBytesCase kPreparedBytesCases[] = {
    // Size class at most 500: the quality-1.0 encoding counted for it is the loop's one too,
    // unless the picture is redrawn (turned, or not at scale 1); a small one needs no encode.
    {"flat 300x200, watermark", Kind::Flat, 300, 200, 1, 1, 1, Up, true, 10450, 0x7095e437e2be47b1ull, 2, 1},
    {"photo 640x480", Kind::Photo, 640, 480, 2, 1, 1, Up, false, 233550, 0x1e7819fbcb681cfeull, 2, 1},
    {"photo 641x479 turned", Kind::Photo, 641, 479, 3, 1, 1, Turned, false, 235119, 0xea7d730b1869c487ull, 3, 1},
    {"half transparent 500x500, watermark", Kind::Alpha, 500, 500, 4, 1, 1, Up, true, 371364, 0x4afb7183967d16b2ull, 2, 1},
    {"noise 300x300 at scale 2", Kind::Noise, 300, 300, 5, 1, 2, Up, false, 36656, 0xd341745ce14b680cull, 3, 1},
    {"noise 180x140", Kind::Noise, 180, 140, 6, 1, 1, Up, false, 50968, 0x5e2976c986ceef85ull, 2, 0},
    {"noise 220x160 at scale 3", Kind::Noise, 220, 160, 16, 1, 3, Up, false, 6682, 0x9297e05d55643961ull, 2, 0},
    {"photo 201x149 turned, watermark", Kind::Photo, 201, 149, 17, 1, 1, TurnedMirrored, true, 69065, 0x8a40c64ec2eca522ull, 2, 0},
    {"16-pixel blocks 1200x1200", Kind::Noise, 1200, 1200, 7, 16, 1, Up, false, 305543, 0xeb72976df181bb86ull, 2, 1},
    // The tiers: 1/1.5 (one of them twice round the loop), 1/2, 1/4, 1/6, 1/8, 1/10.
    {"noise 600x600, watermark", Kind::Noise, 600, 600, 8, 1, 1, Up, true, 621063, 0x399556512883da23ull, 3, 1},
    {"8-pixel blocks 1200x1200", Kind::Noise, 1200, 1200, 9, 8, 1, Up, false, 704917, 0xbb45700be3c91c70ull, 4, 1},
    {"photo 1000x800, watermark", Kind::Photo, 1000, 800, 10, 1, 1, Up, true, 593347, 0xebb9ad3626290cafull, 3, 1},
    {"noise 803x797", Kind::Noise, 803, 797, 11, 1, 1, Up, false, 249600, 0x52d2b383d015bb42ull, 3, 1},
    {"noise 1101x1003", Kind::Noise, 1101, 1003, 12, 1, 1, Up, false, 86665, 0x68de7686da2fad5cull, 3, 1},
    {"noise 1500x1500", Kind::Noise, 1500, 1500, 13, 1, 1, Up, false, 67403, 0xf0b5ae9060868e0aull, 3, 1},
    {"noise 1850x1850, watermark", Kind::Noise, 1850, 1850, 14, 1, 1, Up, true, 127286, 0xbc899a0392fc2b56ull, 3, 1},
    {"noise 2100x2100", Kind::Noise, 2100, 2100, 15, 1, 1, Up, false, 39648, 0xacbed0db8763db94ull, 3, 1},
};
// clang-format on

gfx::Image preparedFixture(const PreparedBytesCase& c) {
    const gfx::ImageOrientation orientation = c.orient == Turned           ? gfx::ImageOrientation::Right
                                              : c.orient == TurnedMirrored ? gfx::ImageOrientation::LeftMirrored
                                                                           : gfx::ImageOrientation::Up;
    return preparedFixture(c.kind, c.w, c.h, c.seed, c.block).withScale(c.scale, orientation);
}

TEST(PreparedPicture, EveryTierSendsTheBytesItSentBeforeWithFewerEncodes) {
    for (const auto& c : kPreparedBytesCases) {
        const gfx::Image picture = preparedFixture(c);
        const auto prepared = ShareUtil::preparePicture(picture, c.shuiYin, "漫画家");
        ASSERT_TRUE(prepared) << c.name;
        EXPECT_EQ(prepared->jpeg.size(), c.length) << c.name;
        EXPECT_EQ(preparedFnv1a(prepared->jpeg), c.hash) << c.name;
        EXPECT_TRUE(prepared->jpeg == preparedReference(picture, c.shuiYin, "漫画家")) << c.name;
        EXPECT_EQ(prepared->encodes, c.encodes) << c.name;
        EXPECT_EQ(prepared->sizeClassEncodes, c.sizeClassEncodes) << c.name;
    }
}

TEST(PreparedPicture, TheSizeClassIsCountedOnlyAsFarAsTheTiersNeedIt) {
    // A quality-1.0 encoding of 8,558 KB: counting stops a little past 8000 KB.
    const auto last = ShareUtil::preparePicture(preparedFixture(Kind::Noise, 2100, 2100, 15), false, "");
    ASSERT_TRUE(last);
    EXPECT_GT(last->sizeClass, 8000u);
    EXPECT_LT(last->sizeClass, 8100u);
    EXPECT_EQ(last->factor, 0.1);
    // One of 226 KB, at scale 1 and upright: its encoding went on as the loop's.
    const auto kept = ShareUtil::preparePicture(preparedFixture(Kind::Photo, 640, 480, 2), false, "");
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->sizeClass, 226u);
    EXPECT_TRUE(kept->sizeClassEncodingKept);
    EXPECT_EQ(kept->compressEncodes, 1);
    EXPECT_EQ(kept->compressedBytes, gfx::Jpeg::encode(preparedFixture(Kind::Photo, 640, 480, 2), 1.0).size());
}

// A JPEG handed in (what a merge leaves) is prepared from its one decode: the same bytes as the
// picture decoded beforehand.
TEST(PreparedPicture, AJpegHandedInGivesTheBytesOfItsPicture) {
    for (double quality : {0.7, 1.0}) {
        const auto jpeg = std::make_shared<const std::vector<std::uint8_t>>(
            gfx::Jpeg::encode(preparedFixture(Kind::Photo, 900, 700, 21), quality));
        gfx::JpegDecodeOptions options;
        options.use = gfx::PictureUse::LibraryPhoto;
        const auto fromJpeg = ShareUtil::preparePicture(ShareUtil::PostPicture{gfx::Image(), jpeg}, true, "阿猫");
        const auto fromPicture = ShareUtil::preparePicture(gfx::Jpeg::decode(*jpeg, options), true, "阿猫");
        ASSERT_TRUE(fromJpeg) << quality;
        ASSERT_TRUE(fromPicture) << quality;
        EXPECT_TRUE(fromJpeg->jpeg == fromPicture->jpeg) << quality;
    }
    // Not a JPEG: no picture.
    const auto broken = std::make_shared<const std::vector<std::uint8_t>>(std::vector<std::uint8_t>{0xFF, 0xD8, 0xFF, 0x00, 1, 2});
    EXPECT_FALSE(ShareUtil::preparePicture(ShareUtil::PostPicture{gfx::Image::filled(8, 8, gfx::Color::red()), broken}, false, ""));
}

struct PreparedBudgetCapacity {
    explicit PreparedBudgetCapacity(std::size_t bytes) { gfx::DecodeBudget::shared().setCapacity(bytes); }
    ~PreparedBudgetCapacity() { gfx::DecodeBudget::shared().setCapacity(gfx::DecodeBudget::kDefaultCapacity); }
};

class PreparedUploadTest : public ServiceTest {
protected:
    void SetUp() override {
        ServiceTest::SetUp();
        auto user = ZpUser::user();
        user->user_id = 7;
        user->user_nick = "阿猫";
        user->synchronize();
        service.reply("add_mult_article", test::FakeReply::text(R"({"status":true,"result":1})"));
    }

    static std::shared_ptr<const std::vector<std::uint8_t>> jpegOf(const gfx::Image& picture, double quality) {
        return std::make_shared<const std::vector<std::uint8_t>>(gfx::Jpeg::encode(picture, quality));
    }

    // Five pictures as the form holds them: three JPEGs of merges (with a small picture to
    // show), a picture at scale 1 and one at scale 2.
    static std::vector<ShareUtil::PostPicture> fivePictures() {
        const gfx::Image shown = gfx::Image::filled(10, 10, gfx::Color::red());
        return {{shown, jpegOf(preparedFixture(Kind::Photo, 900, 700, 21), 0.7)},
                {preparedFixture(Kind::Noise, 600, 600, 22), nullptr},
                {shown, jpegOf(preparedFixture(Kind::Noise, 1101, 1003, 23), 0.9)},
                {preparedFixture(Kind::Photo, 400, 300, 24).withScale(2, gfx::ImageOrientation::Up), nullptr},
                {shown, jpegOf(preparedFixture(Kind::Noise, 200, 150, 25), 1.0)}};
    }

    struct Outcome {
        bool succeeded = false;
        std::optional<base::Error> error;
    };
    Outcome upload(std::vector<ShareUtil::PostPicture> pictures) {
        auto out = std::make_shared<Outcome>();
        auto calls = std::make_shared<int>(0);
        const auto count = static_cast<int64_t>(pictures.size());
        ShareUtil::manyPictureUpload(
            "d", count, 3, std::move(pictures), true, 0, [out, calls](ShareUtil::Published) { ++*calls, out->succeeded = true; },
            [out, calls](const std::optional<base::Error>& error) { ++*calls, out->error = error; });
        EXPECT_TRUE(base::RunLoop::main().runUntil([&] { return *calls > 0; }));
        EXPECT_TRUE(base::RunLoop::main().runUntilIdle());
        EXPECT_EQ(*calls, 1);
        return *out;
    }

    void expectTheFiveParts() {
        const auto sent = service.lastRequest();
        const struct {
            const char* name;
            std::size_t length;
            std::uint64_t hash;
        } want[] = {{"uploadfile1", 932246, 0xbe5c494cb34bc91eull},
                    {"uploadfile2", 620676, 0x21f255c13c65fa76ull},
                    {"uploadfile3", 203552, 0xf7bda198b04b631dull},
                    {"uploadfile4", 59537, 0xc9a660e6f64ad99bull},
                    {"uploadfile5", 135394, 0x9789e46dcfb16417ull}};
        ASSERT_EQ(sent.parts.size(), 9u);
        for (std::size_t i = 0; i < 5; ++i) {
            const auto& part = sent.parts[4 + i];
            EXPECT_EQ(part.name, want[i].name);
            EXPECT_EQ(part.filename, std::string(want[i].name) + ".jpeg");
            EXPECT_EQ(part.bytes.size(), want[i].length) << want[i].name;
            EXPECT_EQ(preparedFnv1a(part.bytes), want[i].hash) << want[i].name;
        }
    }
};

TEST_F(PreparedUploadTest, PicturesPreparedSideBySideGoInListOrderAsBefore) {
    gfx::DecodeBudget::shared().resetHighWater();
    const auto out = upload(fivePictures());
    EXPECT_TRUE(out.succeeded);
    expectTheFiveParts();
    // Picture 3's decode (1101 x 1003 and the decoder's rows, 5.7 MB) and its redraw at 1/1.5
    // were held together.
    EXPECT_GE(gfx::DecodeBudget::shared().highWater(), 7'700'000u);
    EXPECT_EQ(gfx::DecodeBudget::shared().inUse(), 0u);
}

// However little room the decode budget has, the pictures go as they did: side by side while
// they fit, one at a time holding the whole budget when one alone needs more, the budget never
// passed, and no preparation waiting for room while it holds some (the watermark's icon is
// read before).
TEST_F(PreparedUploadTest, TheDecodeBudgetBoundsThePreparationsWithoutChangingWhatGoes) {
    // The largest decode, 1101 x 1003, needs 5.7 MB, 7.7 MB with its redraw. The watermark's
    // icon is read afresh, while the pictures fill the budget.
    for (std::size_t capacity : {std::size_t{12} << 20, std::size_t{6} << 20}) {
        gfx::Image::clearNamedCache();
        PreparedBudgetCapacity budget(capacity);
        gfx::DecodeBudget::shared().resetHighWater();
        service.clearRequests();
        const auto out = upload(fivePictures());
        EXPECT_TRUE(out.succeeded) << capacity;
        expectTheFiveParts();
        EXPECT_LE(gfx::DecodeBudget::shared().highWater(), capacity);
        EXPECT_EQ(gfx::DecodeBudget::shared().inUse(), 0u);
    }
}

TEST_F(PreparedUploadTest, TheFirstPictureInTheListThatFailsIsTheOneReported) {
    // Picture 2 fails last of all (its watermark would be 40,000 pixels wide), picture 4 at once
    // (no picture); 1 and 3 are fine.
    const gfx::Image wide = gfx::Image::filled(20000, 2, gfx::Color::blue());
    std::vector<ShareUtil::PostPicture> pictures = {{preparedFixture(Kind::Photo, 300, 200, 1), nullptr},
                                                    {wide, nullptr},
                                                    {preparedFixture(Kind::Noise, 400, 300, 2), nullptr},
                                                    {gfx::Image(), nullptr}};
    const auto out = upload(std::move(pictures));
    EXPECT_FALSE(out.succeeded);
    ASSERT_TRUE(out.error);
    EXPECT_EQ(out.error->domain(), "ShareUtil");
    EXPECT_EQ(out.error->userInfo().value("index", 0), 2);
    EXPECT_EQ(service.requestCount(), 0u);
}

TEST_F(PreparedUploadTest, PicturesArePreparedSideBySide) {
    // Each picture's first encode waits until another picture's has started too.
    std::mutex mutex;
    std::condition_variable changed;
    int inside = 0, most = 0;
    bool alone = false;
    ShareUtil::setPictureEncoderForTesting([&](const gfx::Image& image, float quality) {
        {
            std::unique_lock lock(mutex);
            most = std::max(most, ++inside);
            changed.notify_all();
            // A safety stop only: pictures prepared one after another would wait here for ever.
            if (!changed.wait_for(lock, std::chrono::duration<double>(test::kHangSeconds),
                                  [&] { return most >= 2 || alone; })) {
                alone = true;
            }
            --inside;
        }
        return gfx::Jpeg::encode(image, quality);
    });
    const auto out = upload({{gfx::Image::filled(64, 48, gfx::Color::red()), nullptr},
                             {gfx::Image::filled(48, 64, gfx::Color::blue()), nullptr},
                             {gfx::Image::filled(32, 32, gfx::Color::green()), nullptr}});
    ShareUtil::setPictureEncoderForTesting(nullptr);
    EXPECT_TRUE(out.succeeded);
    EXPECT_GE(most, 2) << "the pictures were prepared one after another: the first waited " << test::kHangSeconds
                       << " s for another to start (a hang)";
}

}  // namespace
