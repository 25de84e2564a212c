/*
 * Drives ShareUtil::manyPictureUpload and preparePicture against the scripted service to pin the
 * add_mult_article request: the multipart form's field order and exact bytes, the Cookie it
 * carries, how the first encoding's size class picks a downscale tier, how the quality loop steps
 * down, and how replies route to success or failure. ShareUploadRequestTest signs a user in and
 * wraps the asynchronous upload so each test reads one UploadOutcome after the run loop settles.
 * paddedJpeg scripts encoder output sizes while keeping the bytes decodable. The last tests cover
 * saveArticleRecordSuccess and the Cookie header of plain requests.
 */
#include <nlohmann/json.hpp>

#include "model/ZpUser.h"
#include "platform/gfx/Jpeg.h"
#include "platform/net/CookieJar.h"
#include "publish/ShareUtil.h"
#include "service/RequestShape.h"
#include "service/ServiceTestFixture.h"

namespace {

using json = nlohmann::json;

// Filled by the callbacks: reply by success, failed and error by failure; error stays empty when
// failure is called with nothing.
struct UploadOutcome {
    std::optional<ShareUtil::Published> reply;
    bool failed = false;
    std::optional<base::Error> error;
};

class ShareUploadRequestTest : public ServiceTest {
protected:
    // Signs in user 7 under the given nick; the cookie can be a value, an empty string or nothing,
    // which the cookie test expects as a valued, empty and empty header.
    static void signInAs(const char* nick, std::optional<std::string> cookie = "sid=abc") {
        auto user = ZpUser::user();
        user->user_id = 7;
        user->user_nick = nick;
        user->user_cookie = std::move(cookie);
        user->synchronize();
    }

    UploadOutcome upload(const std::string& description, int64_t count, int64_t theme, std::vector<gfx::Image> pictures,
                         bool shuiYin = false, int64_t hd = 0, bool withFailure = true) {
        auto out = std::make_shared<UploadOutcome>();
        // Counts callbacks of either kind, so the test can check that exactly one arrived, or none
        // when no failure callback is passed.
        auto calls = std::make_shared<int>(0);
        ShareUtil::Failure failure;
        if (withFailure) failure = [out, calls](const std::optional<base::Error>& e) { ++*calls, out->failed = true, out->error = e; };
        ShareUtil::manyPictureUpload(description, count, theme, pictures, shuiYin, hd,
                                     [out, calls](ShareUtil::Published published) { ++*calls, out->reply = std::move(published); },
                                     failure);
        // With a failure callback one callback must come; without it a refusal calls nothing, so
        // reaching the service is the only point there is to wait for.
        if (withFailure) {
            EXPECT_TRUE(base::RunLoop::main().runUntil([&] { return *calls > 0; }));
        } else {
            EXPECT_TRUE(service.waitForRequests(1));
        }
        // Draining the run loop afterwards lets any second callback show up before the count is
        // checked.
        EXPECT_TRUE(base::RunLoop::main().runUntilIdle());
        EXPECT_EQ(*calls, withFailure ? 1 : 0);
        return *out;
    }
};

// A real JPEG of the picture at that quality, padded to `length` bytes when it is shorter, so
// sizes can be scripted and the picture still decodes.
std::vector<std::uint8_t> paddedJpeg(const gfx::Image& image, float quality, std::size_t length) {
    // Zero padding after the JPEG's end leaves it decodable; a length of 0, or one below the
    // encoding's size, leaves the bytes as encoded.
    auto bytes = gfx::Jpeg::encode(image, quality);
    if (bytes.size() < length) bytes.resize(length, 0);
    return bytes;
}

TEST_F(ShareUploadRequestTest, FormCarriesTheFourFieldsByNameThenOnePartPerPicture) {
    signInAs("阿猫");
    net::CookieJar::shared().storeSetCookieHeaders({"sid=jar-cookie; Path=/"}, service.baseUrl());
    service.reply("add_mult_article", test::FakeReply::text(R"({"status":true,"result":88})"));
    auto out = upload("一只\"猫\"", 2, 31, {gfx::Image::filled(30, 20, gfx::Color::red()), gfx::Image::filled(20, 30, gfx::Color::blue())},
                      false, 6);
    ASSERT_TRUE(out.reply);
    EXPECT_EQ(out.reply->articleId, 88);
    // The excerpt is the reply re-serialised with its keys in sorted order, not the body as
    // received.
    EXPECT_EQ(out.reply->excerpt, R"({"result":88,"status":true})");
    auto sent = service.lastRequest();
    EXPECT_EQ(sent.method, "POST");
    EXPECT_EQ(sent.action, "add_mult_article");
    EXPECT_FALSE(sent.valueText);
    // No Cookie of its own: the jar's cookie for the service host goes.
    EXPECT_EQ(sent.cookie, test::CookieHeader::Valued);
    EXPECT_EQ(sent.cookieValue, "sid=jar-cookie");
    ASSERT_EQ(sent.parts.size(), 6u);
    struct Want {
        const char* name;
        const char* filename;
        const char* type;
        const char* bytes;
    } want[] = {{"description", "", "", "一只\"猫\""}, {"file_count", "", "", "2"},       {"hd_id", "", "", "6"},
                {"theme_id", "", "", "31"},         {"uploadfile1", "uploadfile1.jpeg", "image/jpeg", nullptr},
                {"uploadfile2", "uploadfile2.jpeg", "image/jpeg", nullptr}};
    // Text fields are checked by their bytes, picture parts by content type, since their bytes are
    // a JPEG checked by decoding below.
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(sent.parts[i].name, want[i].name);
        EXPECT_EQ(sent.parts[i].filename, want[i].filename);
        if (want[i].bytes) {
            EXPECT_EQ(sent.parts[i].bytes, want[i].bytes);
        } else {
            EXPECT_EQ(sent.parts[i].contentType, want[i].type);
        }
    }
    // The first picture decodes at its own 30 × 20: without the watermark a picture this small is
    // sent unscaled.
    auto first = gfx::Image::fromData(sent.parts[4].bytes);
    EXPECT_EQ(first.pixelWidth(), 30);
    EXPECT_EQ(first.pixelHeight(), 20);
}

// The form as it goes over the wire, byte for byte: the boundary of the Content-Type header,
// each part's headers, the four fields in their order before the picture, CRLF line ends, the
// closing boundary.
TEST_F(ShareUploadRequestTest, TheUploadsBodyByteForByte) {
    signInAs("阿猫");
    service.reply("add_mult_article", test::FakeReply::text(R"({"status":true,"result":88})"));
    auto out = upload("一只\"猫\"\n第二行", 1, 31, {gfx::Image::filled(8, 6, gfx::Color::red())}, false, 6);
    ASSERT_TRUE(out.reply);
    const auto sent = service.lastRequest();
    const std::string type = sent.header("Content-Type").value_or("");
    const std::string prefix = "multipart/form-data; boundary=";
    // rfind from position 0 matches only at the start, so this checks the prefix.
    ASSERT_EQ(type.rfind(prefix, 0), 0u) << type;
    const std::string boundary = type.substr(prefix.size());
    ASSERT_FALSE(boundary.empty());
    ASSERT_EQ(sent.parts.size(), 5u);
    const std::string& jpeg = sent.parts[4].bytes;
    ASSERT_EQ(gfx::Image::fromData(jpeg).pixelWidth(), 8) << "the picture's part is the picture's JPEG";

    // The description's bare newline goes through unchanged; only the framing lines end in CRLF.
    const std::string expected = "--" + boundary + "\r\n"
                                 "Content-Disposition: form-data; name=\"description\"\r\n"
                                 "\r\n"
                                 "一只\"猫\"\n第二行\r\n"
                                 "--" + boundary + "\r\n"
                                 "Content-Disposition: form-data; name=\"file_count\"\r\n"
                                 "\r\n"
                                 "1\r\n"
                                 "--" + boundary + "\r\n"
                                 "Content-Disposition: form-data; name=\"hd_id\"\r\n"
                                 "\r\n"
                                 "6\r\n"
                                 "--" + boundary + "\r\n"
                                 "Content-Disposition: form-data; name=\"theme_id\"\r\n"
                                 "\r\n"
                                 "31\r\n"
                                 "--" + boundary + "\r\n"
                                 "Content-Disposition: form-data; name=\"uploadfile1\"; filename=\"uploadfile1.jpeg\"\r\n"
                                 "Content-Type: image/jpeg\r\n"
                                 "\r\n" + jpeg + "\r\n"
                                 "--" + boundary + "--\r\n";
    EXPECT_EQ(sent.rawBody, expected);
    EXPECT_EQ(sent.header("Content-Length"), std::to_string(expected.size()));
    // The boundary never occurs inside the parts.
    EXPECT_EQ(jpeg.find(boundary), std::string::npos);
}

// A count of 0 sends no picture parts even when two pictures are passed, so the count, not the
// list's length, sets how many go.
TEST_F(ShareUploadRequestTest, TextOnlyAndZeroCountSendOnlyTheFourFields) {
    service.reply("add_mult_article", test::FakeReply::text(R"({"status":true,"result":1})"));
    struct Case {
        const char* name;
        int64_t count;
        size_t pictures;
    } cases[] = {{"text only", 0, 0}, {"count 0 with pictures", 0, 2}};
    for (const auto& c : cases) {
        service.clearRequests();
        upload("", c.count, 111, std::vector<gfx::Image>(c.pictures, gfx::Image::filled(8, 8, gfx::Color::red())));
        auto sent = service.lastRequest();
        ASSERT_EQ(sent.parts.size(), 4u) << c.name;
        EXPECT_EQ(sent.parts[0].bytes, "") << c.name;
        EXPECT_EQ(sent.parts[1].bytes, "0") << c.name;
        EXPECT_EQ(sent.parts[3].bytes, "111") << c.name;
        // Nobody signed in and an empty jar: no Cookie at all.
        EXPECT_EQ(sent.cookie, test::CookieHeader::Absent) << c.name;
    }
}

// A 300 × 200 picture comes back 600 × 400 with the watermark and unchanged without it: adding the
// text doubles each side.
TEST_F(ShareUploadRequestTest, WatermarkDoublesThePixelsOfTheScaledPicture) {
    signInAs("阿猫");
    service.reply("add_mult_article", test::FakeReply::text(R"({"status":true,"result":1})"));
    struct Case {
        bool shuiYin;
        int width, height;
    } cases[] = {{true, 600, 400}, {false, 300, 200}};
    for (const auto& c : cases) {
        service.clearRequests();
        upload("d", 1, 3, {gfx::Image::filled(300, 200, gfx::Color::green())}, c.shuiYin);
        auto sent = service.lastRequest();
        ASSERT_EQ(sent.parts.size(), 5u);
        auto picture = gfx::Image::fromData(sent.parts[4].bytes);
        EXPECT_EQ(picture.pixelWidth(), c.width) << c.shuiYin;
        EXPECT_EQ(picture.pixelHeight(), c.height) << c.shuiYin;
    }
}

// The size class is the first encoding's bytes divided by 1024: 513023 gives 500 and keeps 240,
// 513024 gives 501 and 1/1.5 (160), 2000 stays at 1/2 (120), 2001 drops to 1/4 (60), 6000 gives
// 1/6 (40), 8000 gives 1/8 (30) and 8001 gives 1/10 (24).
TEST_F(ShareUploadRequestTest, SizeClassPicksTheTierAndTheBoundaryBelongsToTheLowerTier) {
    struct Case {
        std::size_t firstBytes;
        int width;  // of 240 × 240 after the tier
    } cases[] = {{513023, 240}, {513024, 160}, {2000 * 1024 + 1023, 120}, {2001 * 1024, 60}, {6000 * 1024, 40},
                 {8000 * 1024, 30}, {8000 * 1024 + 1023, 30}, {8001 * 1024, 24}};
    const auto picture = gfx::Image::filled(240, 240, gfx::Color::red());
    for (const auto& c : cases) {
        // Only the first encode, the one the size class is read from, is padded; later ones keep
        // their real size, so the loop fits at once and compressEncodes is 1.
        int calls = 0;
        auto prepared = ShareUtil::preparePicture(picture, false, "", [&](const gfx::Image& image, float quality) {
            return paddedJpeg(image, quality, calls++ == 0 ? c.firstBytes : 0);
        });
        ASSERT_TRUE(prepared) << c.firstBytes;
        EXPECT_EQ(gfx::Image::fromData(std::string(prepared->jpeg.begin(), prepared->jpeg.end())).pixelWidth(), c.width)
            << c.firstBytes;
        EXPECT_EQ(prepared->compressEncodes, 1) << c.firstBytes;
    }
}

TEST_F(ShareUploadRequestTest, CompressionStepsDownToZeroAndEveryPictureStartsAgainAtOne) {
    service.reply("add_mult_article", test::FakeReply::text(R"({"status":true,"result":1})"));
    // Picture 1 (red) stays above 500 KB at every quality; picture 2 (blue) fits at once.
    std::vector<std::pair<bool, float>> asked;  // (red, quality)
    std::mutex mutex;
    // The lock guards asked because the two pictures' preparations may call the encoder at the
    // same time.
    ShareUtil::setPictureEncoderForTesting([&](const gfx::Image& image, float quality) {
        std::lock_guard lock(mutex);
        // Red is told apart by its first pixel; padding to 600 KB keeps it above the 500 KB limit
        // at every quality.
        const bool red = image.colorAt(0, 0).r > 0.5f;
        asked.push_back({red, quality});
        return paddedJpeg(image, quality, red ? 600 * 1024 : 0);
    });
    upload("d", 2, 3,
           {gfx::Image::filled(16, 16, gfx::Color::red()), gfx::Image::filled(16, 16, gfx::Color::blue())});
    std::vector<float> red, blue;
    // Split by colour, since the two pictures' encodes may interleave in asked.
    for (auto& [isRed, q] : asked) (isRed ? red : blue).push_back(q);
    // Red: size class, 21 loop steps from 1.0 to 0, the final encoding.
    ASSERT_EQ(red.size(), 23u);
    // red[0] is the size-class encode, so the loop's first step is red[1], then 0.05 lower each
    // step down to 0 at red[21].
    EXPECT_EQ(red[1], 1.0f);
    EXPECT_FLOAT_EQ(red[2], 0.95f);
    EXPECT_NEAR(red[21], 0.0f, 1e-6);
    EXPECT_EQ(red[22], 1.0f);
    // Blue's loop starts again at 1.0 whatever red reached: size class, one loop step that fits,
    // the final encoding.
    EXPECT_EQ(blue, (std::vector<float>{1.0f, 1.0f, 1.0f}));
    // The last encoding still went.
    EXPECT_EQ(service.lastRequest().parts.size(), 6u);
}

TEST_F(ShareUploadRequestTest, RepliesRouteToSuccessOrFailure) {
    struct Case {
        const char* name;
        test::FakeReply reply;
        bool success;
        std::optional<long> code;  // failure's error code; nothing: failure with nothing
        const char* message;
    } cases[] = {
        {"true", test::FakeReply::text(R"({"status":true,"result":9})"), true, {}, ""},
        {"false with errno", test::FakeReply::text(R"({"status":false,"error":{"errno":5,"message":"太快了"}})"), false, 5,
         "太快了"},
        {"false without error", test::FakeReply::text(R"({"status":false})"), false, {}, ""},
        {"json content type", test::FakeReply::json(R"({"status":true,"result":9})"), false, -1, ""},
        {"not json", test::FakeReply::text("<html>"), false, -1, ""},
        {"not an object", test::FakeReply::text("[1]"), false, -1, ""},
    };
    // No count and no pictures keep preparation out, so only the reply's handling is tested.
    for (const auto& c : cases) {
        service.reply("add_mult_article", c.reply);
        auto out = upload("d", 0, 3, {});
        EXPECT_EQ(out.reply.has_value(), c.success) << c.name;
        EXPECT_EQ(out.failed, !c.success) << c.name;
        if (c.success) continue;
        if (!c.code) {
            EXPECT_FALSE(out.error) << c.name;
        } else if (*c.code == -1) {
            EXPECT_TRUE(out.error) << c.name;
        } else {
            ASSERT_TRUE(out.error) << c.name;
            EXPECT_EQ(out.error->code(), *c.code);
            EXPECT_EQ(out.error->localizedDescriptionEntry(), c.message);
        }
    }
    // Without a failure callback a refusal ends silently.
    service.reply("add_mult_article", test::FakeReply::text(R"({"status":false})"));
    upload("d", 0, 3, {}, false, 0, false);
}

// An empty image cannot be prepared, so failure comes with a ShareUtil error and no request
// reaches the service.
TEST_F(ShareUploadRequestTest, PictureThatCannotBePreparedFailsBeforeSending) {
    auto out = upload("d", 1, 3, {gfx::Image()});
    ASSERT_TRUE(out.error);
    EXPECT_EQ(out.error->domain(), "ShareUtil");
    EXPECT_EQ(service.requestCount(), 0u);
}

test::Outcome<bool> saveRecord() {
    return test::runOperation<bool>([](auto s, auto f) { ShareUtil::saveArticleRecordSuccess(s, f); });
}

// The value is true only when status and result are both true; a body that is not a JSON object
// fails with no error, while a 500 reply fails with one.
TEST_F(ShareUploadRequestTest, SaveRecordAnswersThroughSuccessUnlessTheReplyIsNotJson) {
    struct Case {
        const char* body;
        std::optional<bool> value;  // nothing: failure with nothing
    } cases[] = {{R"({"status":true,"result":true})", true},
                 {R"({"status":true,"result":false})", false},
                 {R"({"status":false,"result":true})", false},
                 {"saved", {}},
                 {"[true]", {}}};
    for (const auto& c : cases) {
        service.reply("save_article_record", test::FakeReply::text(c.body));
        auto out = saveRecord();
        EXPECT_EQ(out.value, c.value) << c.body;
        if (!c.value) {
            EXPECT_TRUE(out.failed) << c.body;
            EXPECT_FALSE(out.error) << c.body;
        }
    }
    service.reply("save_article_record", test::FakeReply::text("x", "text/html", 500));
    auto out = saveRecord();
    EXPECT_TRUE(out.error);
}

TEST_F(ShareUploadRequestTest, PlainRequestsSendTheUsersCookieInItsThreeStates) {
    service.reply("save_article_record", test::FakeReply::json(R"({"status":true,"result":true})"));
    service.reply("show_theme", test::FakeReply::json(R"({"status":true,"result":{"x":1}})"));
    struct Case {
        bool signedIn;
        std::optional<std::string> cookie;
        test::CookieHeader header;
    } cases[] = {{false, {}, test::CookieHeader::Absent},
                 {true, {}, test::CookieHeader::Empty},
                 {true, "", test::CookieHeader::Empty},
                 {true, "sid=1", test::CookieHeader::Valued}};
    for (const auto& c : cases) {
        // Logging out first makes each case start from no user, so the unsigned case really has
        // none.
        ZpUser::logout();
        if (c.signedIn) signInAs("n", c.cookie);
        saveRecord();
        EXPECT_EQ(service.lastRequest().cookie, c.header);
        auto themes = test::runOperation<std::vector<std::shared_ptr<ThemeList>>>(
            [](auto s, auto f) { ShareUtil::addThemeWithShareWays(42, s, f); });
        ASSERT_TRUE(themes.value);
        // A result that is an object rather than an array gives an empty theme list.
        EXPECT_TRUE(themes.value->empty());
        auto sent = service.lastRequest();
        EXPECT_EQ(sent.cookie, c.header);
        // The theme id goes as a JSON body, unlike the theme list's GET with no body.
        EXPECT_EQ(sent.valueText, R"({"theme_id":42})");
    }
}

}  // namespace
