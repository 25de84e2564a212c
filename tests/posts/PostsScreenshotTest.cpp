/*
 * Screenshot tests of the posts area on the medium screen: post rows of each layout with served
 * photos, the comment editor after typing a bracket code, and the second-generation detail and
 * likers screens fed by sample JSON replies. postsShotPath picks where each PNG goes; photo sets a
 * fake service reply holding a sample image and returns its URL, which shown writes into each
 * picture of a record along with fixed counts and a visible time. Each test waits for the requests
 * or text it needs, advances the driver by 1 and writes a picture, checking that one was made and,
 * for the posts screens, that it is 750 pixels wide.
 */
#include <cstdlib>
#include <filesystem>

#include "PostRowHostSupport.h"
#include "platform/base/FileManager.h"
#include "platform/gfx/Image.h"
#include "support/TestEnv.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenRegistry.h"
#include "posts/CommentTextView.h"
#include "posts/VidOraCommentEditViewController.h"

namespace {

// What people see of the posts area, drawn at 375 x 667. The pictures go to $ZGB_SNAPSHOT_DIR
// when it is set (to look at them), else the case's folder.
std::filesystem::path postsShotPath(const char* name) {
    // When it is unset the picture goes to test::tempDir() instead.
    const char* dir = std::getenv("ZGB_SNAPSHOT_DIR");
    return (dir ? std::filesystem::path(dir) : test::tempDir()) / name;
}

class PostsScreenshotTest : public posts_test::PostsTest {
protected:
    // Serves the sample travel photos under /pics/<n>.jpg.
    std::string photo(int n) {
        // One of four sample files, chosen by n % 4: n = 5 gives TRIP_0202.jpg; an unreadable file
        // yields an empty body.
        const auto file = gfx::Image::resourcesRoot() / "sample-photos" / "旅行" /
                          ("TRIP_020" + std::to_string(1 + n % 4) + ".jpg");
        const std::string path = "/pics/" + std::to_string(n) + ".jpg";
        // Each n gets its own path, so values of n that share a file still make separate requests.
        service.replyAt(path, test::FakeReply::text(base::FileManager::readFile(file).value_or(""), "image/jpeg"));
        return service.url(path);
    }
    std::shared_ptr<VidoraAndShareData> shown(int64_t type, int64_t count, std::vector<int64_t> over = {}) {
        auto d = posts_test::post(type, count, over);
        // Picture i of a record of this type uses photo(i + type), e.g. the first picture of a
        // type 6 post is /pics/6.jpg; the counts and time set here are fixed, so every run draws
        // the same row.
        for (size_t i = 0; i < d->picList.size(); ++i) d->picList[i]->path_t = photo(static_cast<int>(i) + type);
        d->create_time = "2016-03-02 10:20:00";
        d->isTimeShow = true;
        d->like_count = 12;
        d->unLike_count = 1;
        d->comment_count = 5;
        d->share_count = 3;
        return d;
    }
};

TEST_F(PostsScreenshotTest, PostRowsOfEveryLayout) {
    test::UiDriver d(test::UiDriver::kMediumScreen);
    auto host = std::make_shared<posts_test::RecordingHost>();
    auto comic = shown(4, 1);
    comic->description_art = "今天的四格漫画：猫咪和它的纸箱，一个关于坚持的故事。";
    comic->isTopic = true;
    comic->name = "猫咪日常";
    comic->user_privilege = 2;
    comic->is_liked = 1;
    auto wide = shown(6, 1, {1});
    wide->isComment = true;
    wide->nickName = "小明";
    wide->content = "画得真好，期待下一话！这个长图的节奏感太棒了。";
    wide->comment_id = 9;
    auto grid = shown(6, 5, {0, -1, 0, 0, 0});
    grid->description_art = "旅行速写五张";
    grid->user_privilege = 5;
    // Rows appear in this order: the wide picture with a best comment, the five-picture grid, then
    // the comic with a topic.
    host->posts = {wide, grid, comic};
    d.show(host);
    d.settle();
    d.waitFor([&] { return service.requestCount() >= 4; });
    d.advance(1);
    const gfx::Image shot = d.screenshot(postsShotPath("posts-rows.png"));
    ASSERT_TRUE(shot);
    // 750 pixels for the 375-point screen, two pixels per point.
    EXPECT_EQ(shot.pixelWidth(), 750);
}

}  // namespace

namespace {

class EditorScreenshotTest : public posts_test::PostsTest {};

TEST_F(EditorScreenshotTest, TheCommentEditorWithEmoji) {
    test::UiDriver d(test::UiDriver::kMediumScreen);
    auto root = std::make_shared<ui::ViewController>();
    root->setTitle("详情");
    auto nav = d.showInNavigation(root);
    auto editor = ui::ScreenRegistry::shared().lastTopLevelObject<VidOraCommentEditViewController>(
        "VidOraCommentEditViewController");
    editor->setPlaceHolderString("回复:小明");
    nav->pushViewController(editor, true);
    d.advance(1);
    d.type("画得真好[e001]");
    d.advance(1);
    const gfx::Image shot = d.screenshot(postsShotPath("posts-editor.png"));
    ASSERT_TRUE(shot);
    // The typed bracket code stays in the plain text exactly as typed.
    EXPECT_EQ(editor->inputTextView->plainText(), "画得真好[e001]");
}

}  // namespace

namespace {

// Gives "{}" when the sample file can't be read.
std::string postsSampleText(const std::string& name) {
    return base::FileManager::readFile(gfx::Image::resourcesRoot() / "sample" / (name + ".json")).value_or("{}");
}

// The likers list and the second-generation detail with the sample service's replies.
TEST_F(PostsScreenshotTest, LikersAndTheSecondGenerationDetail) {
    posts_test::registerStandIns();
    test::UiDriver d(test::UiDriver::kMediumScreen);
    d.useService(service);
    std::string detail = postsSampleText("show_article.article_id2052");
    const std::string base = service.url("");
    // Rewrites each "{{base}}/" (9 characters) into the fake service's URL, searching again from
    // the start after each replacement so every occurrence is found.
    for (size_t at; (at = detail.find("{{base}}/")) != std::string::npos;) detail.replace(at, 9, base);
    service.reply("show_article", test::FakeReply::json(detail));
    service.reply("show_like_person", test::FakeReply::json(postsSampleText("show_like_person")));
    service.replyAt("/pictures/comic_7001_1_750x750.jpg",
                    test::FakeReply::text(base::FileManager::readFile(gfx::Image::resourcesRoot() / "sample-photos" / "旅行" /
                                                                       "TRIP_0201.jpg")
                                              .value_or(""),
                                          "image/jpeg"));
    auto root = std::make_shared<ui::ViewController>();
    root->setTitle("主题");
    d.showInNavigation(root);
    d.settle();

    auto screen = ui::ScreenRegistry::shared().make("Main", "sbZpVidOraDetailNew");
    ASSERT_TRUE(screen);
    // The detail screen takes vidOra_id as a string, while the likers screen below takes it as
    // int64_t.
    ui::setValueForKey(screen.get(), "vidOra_id", std::string("2052"));
    d.navigation()->pushViewController(screen, false);
    d.waitFor([&] { return d.findText("画画的猫") != nullptr; });
    // Waits both for the post's text and for at least six requests before the shot is taken.
    d.waitFor([&] { return service.requestCount() >= 6; });
    d.advance(1);
    const gfx::Image shot = d.screenshot(postsShotPath("posts-detail-new.png"));
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot.pixelWidth(), 750);

    auto likers = ui::ScreenRegistry::shared().make("Main", "allVidOraLikedUserVC");
    ASSERT_TRUE(likers);
    ui::setValueForKey(likers.get(), "vidOra_id", int64_t{2052});
    d.navigation()->pushViewController(likers, false);
    d.waitFor([&] { return d.findText("土豆君") != nullptr; });
    d.advance(1);
    EXPECT_TRUE(d.screenshot(postsShotPath("posts-likers.png")));
}

}  // namespace
