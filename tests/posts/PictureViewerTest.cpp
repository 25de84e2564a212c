/*
 * Exercises the full-screen picture viewer AllScreenPictureVC. picturePost builds posts whose
 * picture paths point at the fake service. present opens the viewer on a given page, and
 * presentWork opens it the way the contest pager does: by registry name, with key-value inputs.
 * The tests cover the page counter, zooming by double tap, paging by swipe, touchpad and
 * deceleration, pages with no entry, saving to the album, decoding off the main thread, and the
 * share button's count and share data. TearDown clears any forced album failure so later tests can
 * save.
 */
#include <memory>
#include <string>
#include <vector>

#include "PostRowHostSupport.h"
#include "kit/PicAndNumButton.h"
#include "model/WorkDetailData.h"
#include "platform/gfx/DecodeBudget.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/TextMeasurer.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/ui/Button.h"
#include "platform/ui/Device.h"
#include "platform/ui/KeyValueCoding.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "posts/AllScreenPictureVC.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/KeyValueCoding.h"

namespace {

// A post of `count` pictures, each `width` x `height` (proportions), overSize as given.
std::shared_ptr<VidoraAndShareData> picturePost(test::FakeService& service, int64_t type, int64_t count,
                                                int64_t width = 3, int64_t height = 2, int64_t overSize = 0) {
    auto post = std::make_shared<VidoraAndShareData>();
    // article_id 88, share_count 4 and the name are the values the share tests read back, such as
    // the title "4".
    post->article_id = 88;
    post->type = type;
    post->file_count = count;
    post->share_count = 4;
    post->name = "每日一画";
    for (int64_t i = 0; i < count; ++i) {
        auto pic = std::make_shared<ThemeSharePicData>();
        // service.url points each picture at the fake service, so loads and saves get the replies
        // registered with replyAt.
        pic->path = service.url("/pics/" + std::to_string(i) + ".png");
        // Proportions only: the default 3 × 2 is a wide picture, and 0 × 0 exercises the path with
        // no proportions.
        pic->width_t = width;
        pic->height_t = height;
        pic->overSize = overSize;
        post->picList.push_back(pic);
    }
    return post;
}

class PictureViewerTest : public posts_test::RowHostTest {
protected:
    void TearDown() override {
        // Cleared here too, in case a save case fails before its loop resets it.
        media::AssetsLibrary::setWriteFailureForTesting(std::nullopt);
        posts_test::RowHostTest::TearDown();
    }
    void present(const std::shared_ptr<VidoraAndShareData>& post, int64_t page) {
        auto root = std::make_shared<ui::ViewController>();
        driver.showInNavigation(root);
        viewer = std::make_shared<AllScreenPictureVC>();
        viewer->vidOraOrShareData = post;
        // current_picData is set only when there is a first picture to point at.
        if (!post->picList.empty()) viewer->current_picData = post->picList.front();
        viewer->currentPage = page;
        root->presentViewController(viewer, false);
        driver.settle();
    }
    void presentWork(const std::shared_ptr<WorkDetailData>& work) {
        auto root = std::make_shared<ui::ViewController>();
        driver.showInNavigation(root);
        // As the contest pager opens it: by name, with named inputs.
        viewer = std::dynamic_pointer_cast<AllScreenPictureVC>(ui::ScreenRegistry::shared().make("Main", "AllScreenPictureVC"));
        ASSERT_TRUE(viewer);
        ASSERT_TRUE(ui::setValueForKey(viewer.get(), "workDetaildata", std::any{work}));
        ASSERT_TRUE(ui::setValueForKey(viewer.get(), "comeFrom", std::any{std::string("work")}));
        // Page 1 of the work's two pictures, which the test expects to read "2/2".
        ASSERT_TRUE(ui::setValueForKey(viewer.get(), "currentPage", std::any{int64_t{1}}));
        root->presentViewController(viewer, false);
        driver.settle();
    }
    std::shared_ptr<AllScreenPictureVC> viewer;
};

TEST_F(PictureViewerTest, OpensOnTheTappedPageAndCountsWhileSwiping) {
    present(picturePost(service, 6, 6), 2);
    // Page 2 counts from zero and shows "3/6". Each page is one screen wide, so the offset is 2 ×
    // W.
    EXPECT_EQ(viewer->numLabel->text(), "3/6");
    const double W = ui::Device::screenSize().width;
    EXPECT_EQ(viewer->mainScrollView->contentOffset().x, 2 * W);
    // A left swipe moves one page on; advancing the clock lets the scroll animation finish before
    // the counter is read.
    driver.swipe(*viewer->mainScrollView, ui::SwipeLeft);
    driver.advance(1.0);
    driver.settle();
    EXPECT_EQ(viewer->numLabel->text(), "4/6");
    EXPECT_EQ(viewer->currentPage, 3);
}

TEST_F(PictureViewerTest, ASinglePictureStartsAtTheFirstPage) {
    // Page 5 is out of range for one picture, so the viewer falls back to page 0.
    present(picturePost(service, 4, 1), 5);
    EXPECT_EQ(viewer->currentPage, 0);
    EXPECT_EQ(viewer->numLabel->text(), "1/1");
    ASSERT_TRUE(viewer->pageAt(0));
}

TEST_F(PictureViewerTest, DoubleTapZoomsAndASingleTapCloses) {
    present(picturePost(service, 6, 2), 0);
    auto page = viewer->pageAt(0);
    ASSERT_TRUE(page);
    driver.doubleTap(*page);
    driver.advance(1.0);
    // A double tap zooms to 1.5, and a second one goes back to 1.0.
    EXPECT_DOUBLE_EQ(page->zoomScale(), 1.5);
    EXPECT_FALSE(driver.presented().empty());  // the double tap is no single tap
    driver.doubleTap(*page);
    driver.advance(1.0);
    EXPECT_DOUBLE_EQ(page->zoomScale(), 1.0);
    // A single tap closes the viewer, leaving nothing presented.
    driver.tap(*page);
    driver.advance(1.0);
    driver.settle();
    EXPECT_TRUE(driver.presented().empty());
}

TEST_F(PictureViewerTest, ATallPictureDoesNotZoomAndASwipeResetsZoom) {
    // Proportions of 1 × 3 with overSize −1 make a tall picture. Its zoom range must still be
    // valid (minimum ≤ maximum), yet a double tap leaves it at 1.0.
    present(picturePost(service, 6, 2, 1, 3, -1), 0);
    auto tall = viewer->pageAt(0);
    ASSERT_TRUE(tall);
    EXPECT_LE(tall->minimumZoomScale(), tall->maximumZoomScale());
    driver.doubleTap(*tall);
    driver.advance(1.0);
    EXPECT_DOUBLE_EQ(tall->zoomScale(), 1.0);

    // This present replaces the viewer. Calling scrollViewDidEndDecelerating directly stands for
    // the end of a swipe, which must reset the zoomed page.
    present(picturePost(service, 6, 2), 0);
    auto page = viewer->pageAt(0);
    page->setZoomScale(1.5, false);
    viewer->scrollViewDidEndDecelerating(*viewer->mainScrollView);
    EXPECT_DOUBLE_EQ(page->zoomScale(), 1.0);
}

// A touchpad's sideways scroll: it takes a zoomed picture to its edge, then turns the pages;
// after its pause they settle on the next picture and the one left is back at its size, as
// after a swipe.
TEST_F(PictureViewerTest, ATouchpadsSidewaysScrollTurnsThePageAndResetsTheZoom) {
    present(picturePost(service, 6, 2), 0);
    auto page = viewer->pageAt(0);
    ASSERT_TRUE(page);
    page->setZoomScale(1.5, false);
    const double w = viewer->mainScrollView->bounds().width();
    // 480 points: about 190 take the picture to its right edge, the rest turn past half a page.
    driver.wheel({w / 2, 300}, {40, 0}, 12);
    EXPECT_GT(viewer->mainScrollView->contentOffset().x, w / 2);
    EXPECT_LT(viewer->mainScrollView->contentOffset().x, w);
    // After the wheel's pause and the settling animation, the scroll rests exactly one page on, at
    // offset w.
    driver.advance(ui::ScrollView::kWheelPause + ui::ScrollView::kAnimationDuration + 0.05);
    EXPECT_DOUBLE_EQ(viewer->mainScrollView->contentOffset().x, w);
    EXPECT_EQ(viewer->numLabel->text(), "2/2");
    EXPECT_DOUBLE_EQ(page->zoomScale(), 1.0);
}

TEST_F(PictureViewerTest, GuardsMissingEntriesAndPicturesWithoutProportions) {
    // Three pictures are declared but only two entries are given, all with 0 × 0 proportions, and
    // the viewer opens on the missing third page.
    auto post = picturePost(service, 6, 3, 0, 0);
    post->picList.pop_back();  // the third page has no entry
    present(post, 2);
    ASSERT_TRUE(viewer->pageAt(0));
    EXPECT_FALSE(viewer->pageAt(2));
    const double W = ui::Device::screenSize().width;
    // Tag 1 is the picture view inside a page.
    auto picture = viewer->pageAt(0)->viewWithTag(1);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->frame().height(), W);  // no proportions: a square
    driver.settle();
    // Counted after settle, so only requests caused by the two taps would add to it.
    const size_t loads = service.requests().size();
    driver.tap(*viewer->downLoadBtn);
    driver.tap(*viewer->shareImageBtn);
    driver.settle();
    EXPECT_EQ(post->share_count, 4);
    // On the page with no entry, download and share do nothing: the count stays 4 and no request
    // goes out.
    EXPECT_EQ(service.requests().size(), loads);
}

TEST_F(PictureViewerTest, SavesToTheAlbumOrSaysItFailed) {
    // Page 0 serves a real 4 × 4 PNG; page 1 serves bytes that are not a picture.
    const auto png = gfx::Image::filled(4, 4, gfx::Color::red()).pngData();
    service.replyAt("/pics/0.png", test::FakeReply::text(std::string(png.begin(), png.end()), "image/png"));
    service.replyAt("/pics/1.png", test::FakeReply::text("not a picture", "image/png"));
    struct Case {
        const char* name;
        int64_t page;
        bool albumFails;
        const char* text;
    } cases[] = {{"saved", 0, false, "已保存到系统相册"},
                 {"album refuses", 0, true, "保存失败"},
                 {"no picture in the bytes", 1, false, "保存失败"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The forced failure applies to this case only and is cleared at the end of the loop body.
        if (c.albumFails) media::AssetsLibrary::setWriteFailureForTesting(media::Error{media::kErrorWriteFailed, "full"});
        present(picturePost(service, 6, 2), c.page);
        driver.tap(*viewer->downLoadBtn);
        driver.waitFor([&] { return driver.hudText() == c.text; });
        // Lets the notice clear before the next case presents a new viewer.
        driver.advance(1.5);
        media::AssetsLibrary::setWriteFailureForTesting(std::nullopt);
    }
}

TEST_F(PictureViewerTest, APictureSavedFromTheServiceIsDecodedOffTheMainThread) {
    // 1200 x 1200 (5.5 MiB of pixels; the service may send 16 MP): the main thread decodes none.
    const auto png = gfx::Image::filled(1200, 1200, gfx::Color::red()).pngData();
    service.replyAt("/pics/0.png", test::FakeReply::text(std::string(png.begin(), png.end()), "image/png"));
    present(picturePost(service, 6, 2), 0);
    driver.settle();
    // Read after settle, so only decoding done for the save is counted.
    const auto before = gfx::DecodeBudget::bytesAskedOnMainThread();
    driver.tap(*viewer->downLoadBtn);
    driver.waitFor([&] { return driver.hudText() == "已保存到系统相册"; });
    EXPECT_EQ(gfx::DecodeBudget::bytesAskedOnMainThread() - before, 0u);
}

TEST_F(PictureViewerTest, TheShareCountIsDrawnWholeBesideItsPicture) {
    // Counts of 1, 2 and 4 digits. The label must be at least as wide as the measured text, stay
    // inside the button, and sit right of the image.
    for (int64_t count : {int64_t{4}, int64_t{99}, int64_t{1024}}) {
        SCOPED_TRACE(count);
        auto post = picturePost(service, 6, 2);
        post->share_count = count;
        present(post, 0);
        auto& button = *viewer->shareImageBtn;
        button.layoutIfNeeded();
        const auto& label = *button.titleLabel();
        EXPECT_FALSE(label.isHidden());
        EXPECT_EQ(label.text(), std::to_string(count));
        // The label is as wide as its text, inside the button, right of the picture.
        const double needed = gfx::TextMeasurer::current()->singleLineSize(label.text(), label.font()).width;
        // The 0.01 tolerances absorb rounding in layout.
        EXPECT_GE(label.frame().width() + 0.01, needed);
        EXPECT_GE(label.frame().minX(), 0);
        EXPECT_LE(label.frame().maxX(), button.bounds().width() + 0.01);
        ASSERT_FALSE(button.imageView()->isHidden());
        EXPECT_GT(button.imageView()->frame().width(), 0) << "the picture is drawn too";
        EXPECT_LE(button.imageView()->frame().maxX(), label.frame().minX() + 0.01);
    }
}

TEST_F(PictureViewerTest, ShareCountsAtOnceForPostsAndWorks) {
    auto post = picturePost(service, 6, 2);
    present(post, 1);
    EXPECT_EQ(viewer->shareImageBtn->currentTitle(), "4");
    // The count and the title rise as soon as the share button is tapped, before any share
    // completes.
    driver.tap(*viewer->shareImageBtn);
    EXPECT_EQ(post->share_count, 5);
    EXPECT_EQ(viewer->shareImageBtn->currentTitle(), "5");
    auto& data = sharing->data();
    EXPECT_EQ(data.wechatMessageType(), 2);
    ASSERT_TRUE(data.urlResource());
    // The shared URL and the sina text use the current page's picture (page 1), not the first one.
    EXPECT_EQ(data.urlResource()->url, *post->picList[1]->path);
    EXPECT_EQ(data.content("sina").text,
              "#每日一画#@Zingbo漫画APP 生活除了诗和远方，还有脑洞大开的Zingbo！" + *post->picList[1]->path);
    // Closes the share sheet before the work case opens another viewer.
    sharing->cancel();

    auto work = std::make_shared<WorkDetailData>();
    work->type = 6;
    work->file_count = 2;
    work->share_count = 9;
    // The work reuses the post's pictures. Its share_count goes from 9 to 10 on the work itself.
    work->picList = post->picList;
    presentWork(work);
    EXPECT_EQ(viewer->numLabel->text(), "2/2");
    driver.tap(*viewer->shareImageBtn);
    EXPECT_EQ(work->share_count, 10);
    sharing->cancel();
}

}  // namespace
