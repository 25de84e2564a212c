/*
 * Starts a SampleService over a temporary folder of canned JSON replies and drives it with a
 * cpp-httplib client. The tests check how the service picks a reply file from the action and the
 * request's fields, issues and keeps session cookies, and patches later replies after likes,
 * follows and comments. They also check that it draws pictures, builds sticker zip packages and
 * binds only a loopback port that nothing else holds. SetUp writes the folder, and tests add their
 * own files before calling start(), which launches the service on a system-chosen port. get, post
 * and answer turn each exchange into an Answer whose reply is the parsed body or null. TearDown
 * destroys the client before the service, whose threads may append to logLines until it is gone.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <mutex>
#include <regex>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include "platform/gfx/Image.h"
#include "platform/gfx/ScaledPicture.h"
#include "platform/store/ZipArchive.h"
#include "sample-service/SampleService.h"
#include "support/FakeService.h"
#include "support/TestEnv.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The account password written into the service config; the logging test checks that no log line
// ever contains it.
constexpr const char* kPassword = "secret-pass-42";

// Creates missing parent folders first, so callers can name nested paths such as "admin/…" or
// "packages/bear/…". The temporary stream truncates any existing file and is closed at the end of
// the statement, so the file is complete before the next line runs.
void writeText(const fs::path& file, std::string_view text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

// Binary counterpart of writeText, for pictures the service should hand out byte for byte.
void writeBytes(const fs::path& file, const std::vector<std::uint8_t>& bytes) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// One HTTP exchange reduced to what the tests compare; every field keeps its default when no
// response arrived.
struct Answer {
    // Stays 0 when the request failed, since answer() returns early on an empty result.
    int http = 0;
    std::string body;
    std::string contentType;
    std::string setCookie;
    json reply;  // null when the body is not JSON
};

class SampleServiceTest : public ::testing::Test {
protected:
    // Writes the sample folder: the service config with the account, canned action replies, an
    // admin reply in a subfolder, and a sticker package description. "{{base}}" in a URL is
    // expected back as the service's own root address. The page-2 list stores its fields as text,
    // which the like test relies on. The package's second entry has a thumbnail path that leaves
    // its folder, which the package test expects to be left out.
    void SetUp() override {
        root = test::tempDir() / "sample";
        writeText(root / "sample-service.json",
                  std::string(R"({"account":{"phone":"13800000000","password":")") + kPassword +
                      R"(","uid":10001,"nickname":"漫画小新"}})");
        writeText(root / "login.json", R"({"status":true,"result":{"uid":10001,"nickname":"漫画小新","avatar_path":"upload/avatar/10001.jpg"},"error":null})");
        writeText(root / "get_current_user_info.json", R"({"status":true,"result":{"uid":10001,"finished_register":1},"error":null})");
        writeText(root / "list_recommend_article.json", R"({"status":true,"result":[
            {"article_id":501,"user_id":77,"nickname":"七七","is_friend":0,"is_liked":0,"like_count":3,"comment_count":1,
             "thumb_image":"{{base}}/pictures/post_501.jpg"},
            {"article_id":502,"user_id":78,"nickname":"八八","is_friend":0,"is_liked":1,"like_count":9,"comment_count":0}],"error":null})");
        writeText(root / "list_recommend_article.page2.json",
                  R"({"status":true,"result":[{"article_id":"601","has_liked":"0","like_count":"7"}],"error":null})");
        // This reply names its post by "id" rather than "article_id" and has one comment, so
        // patches from likes and comments can be checked here as well as in the list.
        writeText(root / "show_article.json", R"({"status":true,"result":{"id":501,"liked":false,"like_count":3,"comment_list":[{"comment_id":1,"content":"旧评论"}]},"error":null})");
        writeText(root / "admin/show_theme_admin.json", R"({"status":true,"result":"admin","error":null})");
        writeText(root / "packages/bear/info.json",
                  R"({"name":"熊","icon":"images/icon.png","version":2,"entries":[
                      {"order":1,"path":"images/1.png","path_thumb":"images/1_t.png"},
                      {"order":2,"path":"images/extra.png","path_thumb":"../../outside.png"}]})");
    }

    // Port 0 lets the system choose a free port, so parallel runs do not collide. The log callback
    // can run on the service's threads, hence the lock. An empty sessionsFile keeps sessions in
    // memory only.
    void start() {
        service = std::make_unique<sample::SampleService>(sample::ServiceOptions{root, {}, "127.0.0.1", 0, [this](const std::string& line) {
                                                              std::lock_guard lock(logMutex);
                                                              logLines.push_back(line);
                                                          }, sessionsFile});
        auto result = service->start();
        ASSERT_TRUE(result.ok()) << result.message;
        // The client can be built only after start(), because port() gives the chosen port only
        // once the service is listening.
        client = std::make_unique<httplib::Client>("127.0.0.1", service->port());
    }

    // Parsing with exceptions off yields a discarded value for bodies that are not JSON, such as
    // pictures or zips. That value is replaced by null so tests can compare it or index into it
    // without throwing.
    static Answer answer(const httplib::Result& result) {
        Answer a;
        if (!result) return a;
        a.http = result->status;
        a.body = result->body;
        a.contentType = result->get_header_value("Content-Type");
        a.setCookie = result->get_header_value("Set-Cookie");
        a.reply = json::parse(a.body, nullptr, false);
        if (a.reply.is_discarded()) a.reply = nullptr;
        return a;
    }

    // The value travels as its JSON text in a "value" query parameter and is omitted when null.
    // For example, {"page":2} is sent URL-encoded as value={"page":2}. The Cookie header is sent
    // only when one is given.
    Answer get(const std::string& path, const json& value = nullptr, const std::string& cookie = {}) {
        httplib::Headers headers;
        if (!cookie.empty()) headers.emplace("Cookie", cookie);
        httplib::Params params;
        if (!value.is_null()) params.emplace("value", value.dump());
        return answer(client->Get(path, params, headers));
    }

    // Unlike get, the value is always sent, as the url-encoded form field "value"; json::object()
    // goes as "{}".
    Answer post(const std::string& path, const json& value, const std::string& cookie = {}) {
        httplib::Headers headers;
        if (!cookie.empty()) headers.emplace("Cookie", cookie);
        return answer(client->Post(path, headers, httplib::Params{{"value", value.dump()}}));
    }

    // Sends the config's phone number with the given password, plus the os_type and j_token fields
    // the app sends.
    Answer login(const std::string& password) {
        return post("/app/login", json{{"username", "13800000000"}, {"password", password}, {"os_type", "1"}, {"j_token", ""}});
    }

    // The first recommended post as the given cookie's session sees it; with no cookie, the
    // signed-out view.
    json firstPost(const std::string& cookie = {}) { return get("/app/list_recommend_article", nullptr, cookie).reply["result"][0]; }

    // The client goes first, then the service, whose destructor ends its threads and therefore the
    // log callback's writes into logLines.
    void TearDown() override {
        client.reset();
        service.reset();  // its threads log into logLines until then
    }

    fs::path root;
    fs::path sessionsFile;  // empty: sessions in memory only
    // Guards logLines between the service's threads and the test body, which reads the lines only
    // after stop().
    std::mutex logMutex;
    std::vector<std::string> logLines;
    std::unique_ptr<sample::SampleService> service;
    std::unique_ptr<httplib::Client> client;
};

// The page number may come from the query, from a text value, from a form body or from a multipart
// field. A value that is not JSON counts as no value.
TEST_F(SampleServiceTest, AnswersActionsFromTheFolderWithPageVariantsAndItsOwnAddress) {
    start();
    // Checked by the first post's id: 501 from the plain file, 601 from the page-2 variant,
    // none on a page past the last file (never the first page again).
    struct Case {
        const char* name;
        std::function<Answer()> send;
        std::string firstId;
    };
    const json page2 = {{"page", 2}};
    const std::vector<Case> cases = {
        {"no value", [&] { return get("/app/list_recommend_article"); }, "501"},
        {"page 2 in the query", [&] { return get("/app/list_recommend_article", page2); }, "601"},
        {"page as text", [&] { return get("/app/list_recommend_article", json{{"page", "2"}}); }, "601"},
        {"a page past the last file", [&] { return get("/app/list_recommend_article", json{{"page", 3}}); }, ""},
        {"page 2 in a form body", [&] { return post("/app/list_recommend_article", page2); }, "601"},
        {"page 2 in a multipart field", [&] {
             // A multipart item named "value" with an empty file name and content type, carrying
             // the same JSON text as the form case.
             return answer(client->Post("/app/list_recommend_article",
                                        httplib::MultipartFormDataItems{{"value", page2.dump(), "", ""}}));
         }, "601"},
        {"value that is not JSON", [&] { return answer(client->Get("/app/list_recommend_article?value=%7Bpage")); }, "501"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Answer a = c.send();
        EXPECT_EQ(a.http, 200);
        EXPECT_EQ(a.contentType, "text/html; charset=utf-8");
        // An empty firstId marks the page past the last file, which must give an empty result list
        // rather than page 1 again.
        if (c.firstId.empty()) {
            EXPECT_EQ(a.reply["result"], json::array());
            continue;
        }
        // The page-2 file stores article_id as text and the plain file as a number, so comparing
        // the dumps also checks that the type came through: "\"601\"" against 501.
        EXPECT_EQ(a.reply["result"][0]["article_id"].dump(), c.firstId == "601" ? "\"601\"" : "501");
    }

    // The "{{base}}" placeholder in the canned reply comes back as the service's own address.
    EXPECT_EQ(firstPost()["thumb_image"], service->rootAddress() + "/pictures/post_501.jpg");
    // An action path with a slash maps to a file in a subfolder of the sample folder.
    EXPECT_EQ(get("/app/admin/show_theme_admin").reply["result"], "admin");

    // Unknown actions still get HTTP 200, with status false and errno 404 inside the JSON.
    const json unknown = {{"status", false}, {"result", nullptr}, {"error", {{"errno", 404}, {"message", "未知的请求"}}}};
    // Covers a missing action, the config's own name, an encoded step out of the folder, a name
    // ending in ".json" and a path nested too deep. Each must get the unknown reply instead of a
    // file.
    for (const char* path : {"/app/no_such_action", "/app/sample-service", "/app/..%2Fsample-service", "/app/login.json", "/app/a/b/c/d"}) {
        SCOPED_TRACE(path);
        Answer a = get(path);
        EXPECT_EQ(a.http, 200);
        EXPECT_EQ(a.reply, unknown);
    }
    // The config is not served as a static file either.
    EXPECT_EQ(get("/sample-service.json").http, 404);

    // An upload the service has no answer for is refused, not pretended.
    Answer upload = answer(client->Post("/app/post_unknown_pictures",
                                        httplib::MultipartFormDataItems{{"uploadfile", "\xFF\xD8 jpeg", "uploadfile.jpeg", "file"}}));
    EXPECT_EQ(upload.reply, unknown);
    EXPECT_EQ(upload.contentType, "text/html; charset=utf-8");
    // Stopping first makes sure every request's log line is written before the lines are read
    // under the lock.
    service->stop();
    std::lock_guard lock(logMutex);
    for (const char* line : {"sample-service: no answer for the action \"no_such_action\"",
                             "sample-service: no answer for the action \"post_unknown_pictures\""}) {
        EXPECT_NE(std::find(logLines.begin(), logLines.end(), line), logLines.end()) << line;
    }
}

// Variant files name their fields and values after the action, joined by dots, with the fields in
// alphabetical order (article_id, page, user_id). The cases expect the fullest matching variant.
// An extra field such as os_type is ignored. A page with no file for that user falls back to the
// user's variant, and a user with no file falls back to the page's variant. last_id 0 takes the
// plain file. Text "80" matches last_id80. For list_my_article, only the one-element type list [4]
// picks the type4 file.
TEST_F(SampleServiceTest, VariantsOfSeveralFieldsAndListsPagedByTheLastId) {
    const char* replies[][2] = {
        {"list_user_article.json", "plain"},
        {"list_user_article.page2.json", "page 2"},
        {"list_user_article.user_id77.json", "user 77"},
        {"list_user_article.page2.user_id77.json", "page 2 of user 77"},
        {"list_user_article.article_id5.page2.user_id77.json", "the post 5 on page 2 of user 77"},
        {"get_message.json", "newest messages"},
        {"get_message.last_id120.json", "messages after 120"},
        {"get_message.last_id80.json", "messages after 80"},
        {"get_message.last_id40.json", "no more"},
        {"list_my_article.json", "own and friends"},
        {"list_my_article.type4.json", "own works"},
    };
    // Each reply's result is a short text naming its variant, so each case can be checked by that
    // text alone.
    for (const auto& [file, text] : replies) {
        writeText(root / file, std::string(R"({"status":true,"result":")") + text + R"(","error":null})");
    }
    // Started only after the variant files exist.
    start();
    struct Case {
        const char* action;
        json value;
        const char* answer;
    };
    const Case cases[] = {
        {"list_user_article", json::object(), "plain"},
        {"list_user_article", {{"page", 2}}, "page 2"},
        {"list_user_article", {{"user_id", 77}}, "user 77"},
        {"list_user_article", {{"user_id", "77"}, {"page", 2}}, "page 2 of user 77"},
        {"list_user_article", {{"page", 2}, {"user_id", 77}, {"os_type", "1"}}, "page 2 of user 77"},
        {"list_user_article", {{"page", 3}, {"user_id", 77}}, "user 77"},
        {"list_user_article", {{"page", 2}, {"user_id", 78}}, "page 2"},
        {"list_user_article", {{"article_id", 5}, {"page", 2}, {"user_id", 77}}, "the post 5 on page 2 of user 77"},
        {"list_user_article", {{"article_id", 5}, {"page", 1}, {"user_id", 77}}, "user 77"},
        {"get_message", {{"last_id", 0}}, "newest messages"},
        {"get_message", {{"last_id", 120}}, "messages after 120"},
        {"get_message", {{"last_id", "80"}}, "messages after 80"},
        {"get_message", {{"last_id", 40}}, "no more"},
        {"list_my_article", {{"page", 0}, {"type", json::array({4})}, {"mine", 0}}, "own works"},
        {"list_my_article", {{"page", 0}, {"type", json::array({2})}, {"mine", 0}}, "own and friends"},
        {"list_my_article", {{"page", 0}, {"type", json::array({4, 2})}, {"mine", 0}}, "own and friends"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.action) + " " + c.value.dump());
        EXPECT_EQ(post(std::string("/app/") + c.action, c.value).reply["result"], c.answer);
    }
}

// The list reply declares sizes as text ("900") or as numbers, with width_t and height_t for the
// path_t thumbnail. A picture is found with or without the "/app" prefix, and by a relative upload
// path without "{{base}}". A name declared nowhere gets the size its name gives: 600 by 600 for
// post_999.
TEST_F(SampleServiceTest, DrawnPicturesHaveTheSizesTheRepliesDeclare) {
    writeText(root / "list_recommend_article.page1.json", R"({"status":true,"result":[{"article_id":511,"article_img":[
        {"path":"{{base}}/pictures/post_511_2.jpg","width":"900","height":"1200",
         "path_t":"{{base}}/pictures/post_511_2_t.jpg","width_t":640,"height_t":1280},
        {"path":"upload/avatar/10001.jpg","width":120,"height":90}]}],"error":null})");
    start();
    struct Case {
        const char* path;
        int width, height;
    };
    const Case cases[] = {
        {"/pictures/post_511_2_t.jpg", 640, 1280},
        {"/app/pictures/post_511_2.jpg", 900, 1200},
        {"/app/upload/avatar/10001.jpg", 120, 90},
        {"/pictures/post_999.jpg", 600, 600},  // declared nowhere: by its name
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const gfx::Image image = gfx::Image::fromData(get(c.path).body);
        EXPECT_EQ(image.pixelWidth(), c.width);
        EXPECT_EQ(image.pixelHeight(), c.height);
    }
}

// Mean difference of two pictures of one size, in levels (0-255) of the premultiplied
// channels: under one level for one picture through two encodings, ten and more for two
// pictures (less where much of both is a clear ground).
double sampleMeanDifference(const gfx::Image& a, const gfx::Image& b) {
    // Pictures of different sizes get the largest possible value, 255, so a size mismatch fails
    // every "less than" check here.
    if (a.pixelWidth() != b.pixelWidth() || a.pixelHeight() != b.pixelHeight()) return 255;
    double sum = 0;
    for (int y = 0; y < a.pixelHeight(); ++y) {
        for (int x = 0; x < a.pixelWidth(); ++x) {
            const std::uint32_t p = a.pixelARGB(x, y), q = b.pixelARGB(x, y);
            // Adds the absolute difference of each of the four 8-bit channels, taken from the
            // packed ARGB value by shifts of 0, 8, 16 and 24.
            for (int shift = 0; shift < 32; shift += 8) sum += std::abs(int((p >> shift) & 0xFF) - int((q >> shift) & 0xFF));
        }
    }
    // Averages over four channels per pixel. For example, two 2-by-1 pictures that differ by 10 in
    // one channel of one pixel give 10 / 8 = 1.25.
    return sum / (4.0 * a.pixelWidth() * a.pixelHeight());
}

// A thumbnail ("<name>_t") is its picture made smaller, never a drawing of its own: the
// picture scaled down to the thumbnail's size is the thumbnail, within what the encodings
// change; the picture is twice its thumbnail where a reply sizes the thumbnail alone.
TEST_F(SampleServiceTest, AThumbnailIsItsPictureMadeSmaller) {
    // post_501_1 and post_501_2 size only their thumbnails, so their pictures are expected at
    // twice that: 1280 by 1280 and 640 by 1280. post_511_2 sizes both. exp_12_1 is sized by
    // neither.
    writeText(root / "list_recommend_article.page1.json", R"({"status":true,"result":[{"article_id":501,"pic_list":[
        {"path":"{{base}}/pictures/post_501_1.jpg","path_t":"{{base}}/pictures/post_501_1_t.jpg","width_t":640,"height_t":640},
        {"path":"{{base}}/pictures/post_501_2.jpg","path_t":"{{base}}/pictures/post_501_2_t.jpg","width_t":320,"height_t":640},
        {"path":"{{base}}/pictures/post_511_2.jpg","width":"900","height":"1200",
         "path_t":"{{base}}/pictures/post_511_2_t.jpg","width_t":600,"height_t":800}]}],"error":null})");
    start();
    struct Case {
        const char* picture;
        const char* thumbnail;
        int width, height;            // the picture's
        int thumbWidth, thumbHeight;  // the thumbnail's
    } cases[] = {
        {"/pictures/post_501_1.jpg", "/pictures/post_501_1_t.jpg", 1280, 1280, 640, 640},
        {"/pictures/post_501_2.jpg", "/app/pictures/post_501_2_t.jpg", 640, 1280, 320, 640},
        {"/app/pictures/post_511_2.jpg", "/pictures/post_511_2_t.jpg", 900, 1200, 600, 800},
        {"/pictures/exp_12_1.png", "/pictures/exp_12_1_t.png", 240, 240, 120, 120},  // sized by neither: half
    };
    // A different picture drawn from its name, used as the reference that must stay far from every
    // thumbnail.
    const gfx::Image other = gfx::Image::fromData(get("/pictures/post_502_1.jpg").body);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.thumbnail);
        const gfx::Image picture = gfx::Image::fromData(get(c.picture).body);
        const gfx::Image thumbnail = gfx::Image::fromData(get(c.thumbnail).body);
        ASSERT_EQ(picture.pixelWidth(), c.width);
        ASSERT_EQ(picture.pixelHeight(), c.height);
        ASSERT_EQ(thumbnail.pixelWidth(), c.thumbWidth);
        ASSERT_EQ(thumbnail.pixelHeight(), c.thumbHeight);
        // Scaling the picture down to the thumbnail's size must reproduce the thumbnail within 2
        // levels, which leaves room for the lossy encodings.
        const gfx::Image smaller = gfx::scalePicture(picture, c.thumbWidth, c.thumbHeight);
        EXPECT_LT(sampleMeanDifference(smaller, thumbnail), 2.0);
        // More than 8 levels apart shows the closeness above comes from the same picture and not
        // from similar drawings.
        EXPECT_GT(sampleMeanDifference(gfx::scalePicture(other, c.thumbWidth, c.thumbHeight), thumbnail), 8.0)
            << "another picture is far from it";
    }

    // A package's thumbnails are its stickers made smaller, too.
    auto archive = store::ZipArchive::open([&] {
        // The zip body comes from the service as a string and is copied into bytes for the archive
        // reader.
        const std::string body = get("/packages/bear.zip").body;
        return std::vector<std::uint8_t>(body.begin(), body.end());
    }());
    ASSERT_TRUE(archive.ok()) << archive.error().message;
    // A missing entry gives a default Image instead of throwing, so the size and difference checks
    // below fail on their own.
    auto png = [&](const char* name) {
        auto bytes = archive.value().read(name);
        return bytes.ok() ? gfx::Image::fromData(std::span<const std::uint8_t>(bytes.value())) : gfx::Image();
    };
    const gfx::Image sticker = png("images/1.png"), stickerThumbnail = png("images/1_t.png");
    // Stickers are drawn 240 wide, as the package test checks, so a 120-wide thumbnail is half the
    // sticker.
    ASSERT_EQ(stickerThumbnail.pixelWidth(), 120);
    EXPECT_LT(sampleMeanDifference(gfx::scalePicture(sticker, 120, 120), stickerThumbnail), 2.0);
    // The package icon serves as the other picture the thumbnail must not resemble.
    EXPECT_GT(sampleMeanDifference(gfx::scalePicture(png("images/icon.png"), 120, 120), stickerThumbnail), 8.0);
}

// A wrong password gets errno 1001 and no cookie. A right one gets a ZGBSESSION cookie of 32 hex
// digits, new for each login, which later requests carry until logout.
TEST_F(SampleServiceTest, LoginGivesASessionCookieThatLaterRequestsCarryUntilLogout) {
    start();
    // check_login answers -1 when signed out and 1 when signed in.
    EXPECT_EQ(get("/app/check_login").reply["result"], -1);

    Answer refused = login("wrong-password");
    EXPECT_EQ(refused.reply["status"], false);
    EXPECT_EQ(refused.reply["error"]["errno"], 1001);
    EXPECT_TRUE(refused.setCookie.empty());

    Answer signedIn = login(kPassword);
    ASSERT_EQ(signedIn.reply["status"], true);
    EXPECT_EQ(signedIn.reply["result"]["uid"], 10001);
    std::smatch match;
    // The whole Set-Cookie text must match, so the token is the only variable part. The capture
    // keeps it for the checks on the log below.
    ASSERT_TRUE(std::regex_match(signedIn.setCookie, match, std::regex("ZGBSESSION=([0-9a-f]{32}); Path=/; HttpOnly")))
        << signedIn.setCookie;
    const std::string token = match[1];
    EXPECT_NE(login(kPassword).setCookie, signedIn.setCookie) << "every login gets its own token";

    // The app sends back the raw Set-Cookie text; a cookie store sends only the pair.
    for (const std::string& cookie : {signedIn.setCookie, "other=1; ZGBSESSION=" + token}) {
        SCOPED_TRACE(cookie);
        EXPECT_EQ(get("/app/check_login", nullptr, cookie).reply["result"], 1);
        EXPECT_EQ(get("/app/get_current_user_info", nullptr, cookie).reply["status"], true);
    }
    // A well-formed token that no login issued is treated as signed out.
    EXPECT_EQ(get("/app/check_login", nullptr, "ZGBSESSION=0123456789abcdef0123456789abcdef").reply["result"], -1);
    EXPECT_EQ(get("/app/get_current_user_info").reply["status"], false);

    // Logout needs no body, only the session cookie.
    Answer out = answer(client->Post("/app/logout", httplib::Headers{{"Cookie", signedIn.setCookie}}));
    EXPECT_EQ(out.reply["result"], 1);
    EXPECT_EQ(get("/app/check_login", nullptr, signedIn.setCookie).reply["result"], -1);

    service->stop();  // a request's line is written after its reply: stopping waits for them all
    std::lock_guard lock(logMutex);
    // A request's log line is its method, path and HTTP status.
    EXPECT_NE(std::find(logLines.begin(), logLines.end(), "POST /app/login 200"), logLines.end());
    for (const auto& line : logLines) {
        // No line may hold the password or the session token.
        EXPECT_EQ(line.find(kPassword), std::string::npos) << line;
        EXPECT_EQ(line.find(token), std::string::npos) << line;
    }
}

// Sessions written to a file survive the service being destroyed and started again. Damaged lines
// are skipped, and a logout removes its session from the file.
TEST_F(SampleServiceTest, KeptSessionsOutlastARestart) {
    // Setting sessionsFile before start() makes every service in this test use the same file.
    const fs::path sessions = sessionsFile = test::tempDir() / "sessions";
    std::string cookie;
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        start();
        if (run == 0) {
            const std::string setCookie = login(kPassword).setCookie;
            // Keeps only the "ZGBSESSION=<token>" pair, as a cookie store would send it.
            cookie = setCookie.substr(0, setCookie.find(';'));
        }
        EXPECT_EQ(post("/app/check_login", json::object(), cookie).reply["result"], 1);
        // Destroying both ends the run, so the second pass starts a fresh service that can know
        // the session only from the file.
        client.reset();
        service.reset();
    }
    // Neither group read, write nor execute may be set on the file that holds the tokens.
    EXPECT_EQ((fs::status(sessions).permissions() & fs::perms::group_all), fs::perms::none) << "the tokens are the owner's";
    // Damaged lines are skipped; a logout takes the session out of the file too.
    std::ofstream(sessions, std::ios::app) << "not a session\n" << std::string(32, 'z') << " 1\n";
    // The file now ends with a line without a token and one with a 32-character token that is not
    // hex; the earlier session must still be read.
    start();
    EXPECT_EQ(post("/app/check_login", json::object(), cookie).reply["result"], 1);
    // After logout, a restart must not bring the session back from the file.
    post("/app/logout", json::object(), cookie);
    service.reset();
    start();
    EXPECT_EQ(post("/app/check_login", json::object(), cookie).reply["result"], -1);
}

// Liking needs a session. add_like's reply carries the signed-in uid as text, remove_like's reply
// has no uid, and a signed-out like gets errno 401 and leaves the canned count of 3 unchanged.
TEST_F(SampleServiceTest, ALikeNamesTheSignedInLikerAndNeedsASession) {
    start();
    const std::string cookie = login(kPassword).setCookie;
    EXPECT_EQ(post("/app/add_like", json{{"article_id", 501}}, cookie).reply["uid"], "10001");
    EXPECT_FALSE(post("/app/remove_like", json{{"article_id", 501}}, cookie).reply.contains("uid"));
    const Answer signedOut = post("/app/add_like", json{{"article_id", 502}});
    EXPECT_EQ(signedOut.reply["error"]["errno"], 401);
    EXPECT_EQ(signedOut.reply["error"]["message"], "用户未登录");
    EXPECT_EQ(firstPost()["like_count"], 3) << "a refused like counts nothing";
}

// Likes, follows and comments change what later replies show. The canned counts are 3 likes and 1
// comment on post 501, 9 likes on post 502, and 7 likes as text on post 601.
TEST_F(SampleServiceTest, LikesFollowsAndCommentsShowInLaterReplies) {
    start();
    const std::string cookie = login(kPassword).setCookie;
    // article_id may be given as text; the count goes from the canned 3 to 4.
    EXPECT_EQ(post("/app/add_like", json{{"article_id", "501"}}, cookie).reply["result"], 4);
    json liked = firstPost(cookie);
    EXPECT_EQ(liked["is_liked"], 1);
    EXPECT_EQ(liked["like_count"], 4);
    EXPECT_EQ(firstPost()["like_count"], 4) << "everyone sees the count";
    // Post 502 keeps its canned 9 likes.
    EXPECT_EQ(get("/app/list_recommend_article", nullptr, cookie).reply["result"][1]["like_count"], 9) << "another post is left alone";
    // The patch also applies to show_article, whose post is named by "id".
    EXPECT_EQ(get("/app/show_article", nullptr, cookie).reply["result"]["liked"], true) << "a post named by \"id\" is patched too";

    // A second like by the same session leaves the count at 4.
    EXPECT_EQ(post("/app/add_like", json{{"article_id", 501}}, cookie).reply["result"], 4) << "liking twice counts once";
    EXPECT_EQ(post("/app/remove_like", json{{"article_id", 501}}, cookie).reply["result"], 3);
    EXPECT_EQ(firstPost(cookie)["is_liked"], 0);
    EXPECT_EQ(firstPost(cookie)["like_count"], 3);

    // Fields given as text stay text.
    EXPECT_EQ(post("/app/add_like", json{{"article_id", 601}}, cookie).reply["result"], 8);
    // Post 601's fields were text in the canned file, so after the like they stay text: has_liked
    // "1" and like_count "8", up from "7".
    json textual = get("/app/list_recommend_article", json{{"page", 2}}, cookie).reply["result"][0];
    EXPECT_EQ(textual["has_liked"], "1");
    EXPECT_EQ(textual["like_count"], "8");

    // Following user 77 marks the posts by user 77 with is_friend 1, and add "0" clears it again.
    EXPECT_EQ(post("/app/add_friend", json{{"user_id", "77"}, {"add", "1"}}, cookie).reply["result"], true);
    EXPECT_EQ(firstPost(cookie)["is_friend"], 1);
    post("/app/add_friend", json{{"user_id", "77"}, {"add", "0"}}, cookie);
    EXPECT_EQ(firstPost(cookie)["is_friend"], 0);

    // The content keeps its quote and markup unchanged, and the author is the signed-in uid.
    Answer comment = post("/app/add_comment", json{{"article_id", "501"}, {"content", "好看！\"<b>"}}, cookie);
    ASSERT_EQ(comment.reply["status"], true);
    EXPECT_EQ(comment.reply["result"]["content"], "好看！\"<b>");
    EXPECT_EQ(comment.reply["result"]["author_id"], 10001);
    // The comment count rises from the canned 1 to 2.
    EXPECT_EQ(firstPost(cookie)["comment_count"], 2);
    json list = get("/app/show_article", nullptr, cookie).reply["result"]["comment_list"];
    ASSERT_EQ(list.size(), 2u);
    // The new comment comes first in show_article, ahead of the canned one.
    EXPECT_EQ(list[0]["comment_id"], comment.reply["result"]["comment_id"]);
    EXPECT_EQ(list[1]["content"], "旧评论");

    // A like with no article_id gets errno 404.
    EXPECT_EQ(post("/app/add_like", json{{"page", 1}}, cookie).reply["error"]["errno"], 404) << "no post named";
    // A comment of only spaces gets errno 400, and one of 5000 characters gets errno 413.
    EXPECT_EQ(post("/app/add_comment", json{{"article_id", 501}, {"content", "  "}}, cookie).reply["error"]["errno"], 400) << "no text";
    EXPECT_EQ(post("/app/add_comment", json{{"article_id", 501}, {"content", std::string(5000, 'a')}}, cookie).reply["error"]["errno"], 413);
}

TEST(SampleServiceBind, RefusesEveryAddressButLoopback) {
    const fs::path root = test::tempDir();
    writeText(root / "sample-service.json", R"({"account":{"phone":"1","password":"p"}})");
    for (const char* host : {"0.0.0.0", "::", "192.168.1.20", "example.com", "127.0.0.1 ", "", "::1"}) {
        SCOPED_TRACE(host);
        sample::SampleService service(sample::ServiceOptions{root, {}, host, 0, [](const std::string&) {}});
        auto result = service.start();
        EXPECT_EQ(result.status, sample::StartStatus::NotLoopback);
        EXPECT_NE(result.message.find("127.0.0.1 only"), std::string::npos) << result.message;
        EXPECT_EQ(service.port(), 0);
    }
    sample::SampleService local(sample::ServiceOptions{root, {}, "localhost", 0, [](const std::string&) {}});
    ASSERT_TRUE(local.start().ok());
    EXPECT_GT(local.port(), 0);
    EXPECT_EQ(local.rootAddress(), "http://127.0.0.1:" + std::to_string(local.port()));
}

// A listening socket on 127.0.0.1 bound as cpp-httplib binds by default (SO_REUSEPORT, as
// another checkout's service or a raw test server would); -1 when the bind is refused.
int listenSharing(int port) {
    // SOCK_CLOEXEC keeps the descriptor from leaking into child processes.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The options are set before bind, so they apply to it. With port 0 the kernel picks a free
    // port.
    int yes = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEPORT, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    // A backlog of 8 is enough for a socket that only holds the port. On failure the descriptor is
    // closed before returning -1.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 8) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Reads back the port a socket is bound to, converted from network byte order; used after binding
// to port 0.
int portOf(int fd) {
    sockaddr_in address{};
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    return ntohs(address.sin_port);
}

// A port something else listens on is refused, whoever came first and however it bound, so the
// kernel never splits one port's connections between two services (a run's requests reaching
// another checkout's service).
TEST(SampleServiceBind, APortAnotherServiceListensOnIsRefusedBothWays) {
    const fs::path root = test::tempDir();
    writeText(root / "sample-service.json", R"({"account":{"phone":"1","password":"p"}})");
    // Each service gets its own root folder and a log callback that drops the lines.
    auto sampleOn = [&](int port) { return std::make_unique<sample::SampleService>(sample::ServiceOptions{root, {}, "127.0.0.1", port, [](const std::string&) {}}); };

    // First something else, then a sample service asked for its port.
    struct Holder {
        const char* what;
        std::function<int()> listen;  // gives the port held
    };
    // Keeps each holder's listener open until the test ends. For the raw socket, a shared_ptr
    // built from nullptr with a deleter still runs that deleter, which closes the descriptor.
    std::vector<std::shared_ptr<void>> keep;
    const Holder holders[] = {
        {"another sample service", [&] {
             auto service = sampleOn(0);
             EXPECT_TRUE(service->start().ok());
             const int port = service->port();
             keep.emplace_back(std::move(service));
             return port;
         }},
        {"a cpp-httplib server with its default socket options", [&] {
             auto server = std::make_shared<httplib::Server>();
             // bind_to_any_port returns the port the system picked.
             const int port = server->bind_to_any_port("127.0.0.1");
             keep.emplace_back(server);
             return port;
         }},
        {"a socket sharing its port", [&] {
             const int fd = listenSharing(0);
             keep.emplace_back(std::shared_ptr<void>(nullptr, [fd](void*) { ::close(fd); }));
             return portOf(fd);
         }},
    };
    for (const Holder& holder : holders) {
        SCOPED_TRACE(holder.what);
        // The port is held when the second service starts, which must fail with CannotBind and a
        // message about the port being in use.
        const int port = holder.listen();
        ASSERT_GT(port, 0);
        auto second = sampleOn(port);
        const auto result = second->start();
        EXPECT_EQ(result.status, sample::StartStatus::CannotBind);
        EXPECT_NE(result.message.find("is another program using the port?"), std::string::npos) << result.message;
    }

    // First a sample service or the tests' fake service, then a socket that would share it.
    auto service = sampleOn(0);
    // Now the sample service listens first; the test's fake service holds a port of its own.
    ASSERT_TRUE(service->start().ok());
    test::FakeService fake;
    for (const int port : {service->port(), fake.port()}) {
        SCOPED_TRACE(port);
        // A listener with SO_REUSEPORT on either port must be refused, so the two never share
        // connections.
        const int fd = listenSharing(port);
        EXPECT_EQ(fd, -1) << "a second listener shares the port";
        if (fd >= 0) ::close(fd);
    }
}

// Pictures are drawn from their names, and a file in the sample folder is served unchanged. Sizes
// come from the name: a banner is 750 by 300, "_square" is 200 by 200, "_640x480" gives those
// sizes, an exp icon is 240 and a theme is 400. The content type follows the extension.
TEST_F(SampleServiceTest, ServesPicturesDrawnFromTheirNameOrFromTheFolder) {
    const auto committed = gfx::Image::filled(3, 2, gfx::Color::red()).pngData();
    writeBytes(root / "pictures/own/logo.png", committed);
    start();

    struct Case {
        const char* path;
        int width, height;
        const char* type;
    };
    const Case cases[] = {
        {"/pictures/banner_home.jpg", 750, 300, "image/jpeg"},
        {"/app/upload/avatar/10001_square.jpg", 200, 200, "image/jpeg"},
        {"/pictures/post_3_640x480.png", 640, 480, "image/png"},
        {"/app/pictures/exp_xiaoxiong_icon.png", 240, 240, "image/png"},
        {"/pictures/theme_31.jpg", 400, 400, "image/jpeg"},
        {"/pictures/own/logo.png", 3, 2, "image/png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        Answer a = get(c.path);
        ASSERT_EQ(a.http, 200);
        EXPECT_EQ(a.contentType, c.type);
        gfx::Image image = gfx::Image::fromData(a.body);
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.pixelWidth(), c.width);
        EXPECT_EQ(image.pixelHeight(), c.height);
        // Drawing from a name must be repeatable, byte for byte.
        EXPECT_EQ(get(c.path).body, a.body) << "the same name draws the same picture";
    }
    EXPECT_EQ(get("/pictures/own/logo.png").body, std::string(committed.begin(), committed.end()));
    // Different names draw different pictures.
    EXPECT_NE(get("/pictures/banner_a.jpg").body, get("/pictures/banner_b.jpg").body);
    // The top-left pixel of a sticker is fully transparent.
    EXPECT_EQ(gfx::Image::fromData(get("/pictures/sticker_1.png").body).colorAt(0, 0).a, 0.0f) << "stickers have a clear ground";
    // A path stepping out of the pictures folder gets HTTP 404.
    EXPECT_EQ(get("/pictures/../sample-service.png").http, 404);
}

// The package's images come from info.json's entries, with missing ones drawn and existing files
// copied. The archive must hold the "images/" folder entry, the sticker, its thumbnail, the icon
// and the folder's own extra.png.
TEST_F(SampleServiceTest, BuildsStickerPackagesThatTheStoreCanUnpack) {
    const auto extra = gfx::Image::filled(4, 4, gfx::Color::blue()).pngData();
    writeBytes(root / "packages/bear/images/extra.png", extra);
    start();

    for (const char* path : {"/packages/bear.zip", "/app/packages/bear.zip"}) {
        SCOPED_TRACE(path);
        Answer a = get(path);
        ASSERT_EQ(a.http, 200);
        EXPECT_EQ(a.contentType, "application/zip");
        auto archive = store::ZipArchive::open(std::vector<std::uint8_t>(a.body.begin(), a.body.end()));
        ASSERT_TRUE(archive.ok()) << archive.error().message;
        auto names = archive.value().names();
        for (const char* name : {"info.json", "images/", "images/1.png", "images/1_t.png", "images/icon.png", "images/extra.png"}) {
            EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
        }
        // The entry whose thumbnail path leaves the folder gets no file of that name.
        EXPECT_EQ(std::find(names.begin(), names.end(), "../../outside.png"), names.end()) << "a name leaving the folder is not drawn";

        auto sticker = archive.value().read("images/1.png");
        ASSERT_TRUE(sticker.ok());
        gfx::Image image = gfx::Image::fromData(std::span<const std::uint8_t>(sticker.value()));
        // Drawn stickers are 240 pixels wide.
        EXPECT_EQ(image.pixelWidth(), 240);
        EXPECT_EQ(archive.value().read("images/extra.png").value(), extra);

        // Unpacking must also work, and info.json must come out readable with its name intact.
        const fs::path unpacked = test::tempDir() / "unpacked";
        ASSERT_TRUE(archive.value().unpack(unpacked).ok());
        auto info = json::parse(std::ifstream(unpacked / "info.json"), nullptr, false);
        EXPECT_EQ(info["name"], "熊");
        EXPECT_TRUE(fs::is_regular_file(unpacked / "images/1_t.png"));
    }
    // An unknown package and an encoded step out of the packages folder both get HTTP 404.
    EXPECT_EQ(get("/packages/missing.zip").http, 404);
    EXPECT_EQ(get("/packages/..%2Fbear.zip").http, 404);
}

}  // namespace
