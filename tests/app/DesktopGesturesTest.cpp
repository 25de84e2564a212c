// The desktop window's gestures on the app's own screens, sent as the window host gets them:
// Ctrl + wheel zooms the crop drawer's photo before the cut and a viewer's picture, and a
// double click zooms a viewer page.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "editor/CameraFlowFixture.h"
#include "editor/CameraLibraryVC.h"
#include "editor/QVTImageCropViewController.h"
#include "model/VidoraAndShareData.h"
#include "platform/ui/DesktopHost.h"
#include "platform/ui/Device.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ScrollView.h"
#include "posts/AllScreenPictureVC.h"
#include "support/UiDriver.h"

namespace desktop_gestures_test {

using ui::DesktopHost;
using ui::HostEvent;
using Type = HostEvent::Type;

// The window host without a window system: the events of a test go straight to it.
struct Host {
    DesktopHost host{ui::Device::screenSize(), nullptr, nullptr};
    void send(const HostEvent& e) { host.handleEvent(e); }
    void click(gfx::Point at) {
        send(HostEvent::pointer(Type::PointerDown, at));
        send(HostEvent::pointer(Type::PointerUp, at));
    }
    // Ctrl + wheel, `notches` away from the person (towards: negative).
    void controlWheel(gfx::Point at, int notches) {
        for (int i = 0; i < std::abs(notches); ++i) {
            send(HostEvent::pinch(at, notches > 0 ? DesktopHost::kPinchStep : 1 / DesktopHost::kPinchStep));
        }
    }
};

// ---- the crop drawer

// The library page as the camera container holds it, keeping the square a crop hands on.
class DrawerHost : public ui::ViewController, public CameraLibraryGroupDelegate {
public:
    void viewDidLoad() override {
        const gfx::Size s = ui::Device::screenSize();
        page = CameraLibraryVC::initWithFrame({0, 0, s.width, s.height - 94});
        page->setDelegate(std::weak_ptr<CameraLibraryGroupDelegate>(
            std::static_pointer_cast<CameraLibraryGroupDelegate>(std::static_pointer_cast<DrawerHost>(shared_from_this()))));
        addChildViewController(page);
        view()->addSubview(page->view());
        page->didMoveToParentViewController(this);
    }
    void cameracompleteCropPhoto(const gfx::Image& picture) override { cropped = picture; }
    std::shared_ptr<CameraLibraryVC> page;
    gfx::Image cropped;
};

class DesktopCropDrawer : public camera_flow_test::CameraFlowTest {};

bool reddish(std::uint32_t argb) {
    const int r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
    return r > 180 && g < 80 && b < 80;
}

TEST_F(DesktopCropDrawer, ControlWheelZoomsThePhotoAboutThePointerAndTheCutIsTheZoomedSquare) {
    test::UiDriver d;
    auto host = std::make_shared<DrawerHost>();
    d.show(host);
    d.settle();
    auto crop = host->page->cropPictureVC();
    // The newest photo in four colours (red top left), as the screen shows it 750 × 375, its
    // width filling the square.
    ASSERT_DOUBLE_EQ(crop->zoomScale(), 0.5);
    EXPECT_EQ(crop->cropRect(), (gfx::Rect{0, 0, 750, 750}));

    // Over the red quarter: (90, 140) on the screen is (180, 92.5) of the photo.
    Host desktop;
    const gfx::Point pointer{90, 140};
    desktop.controlWheel(pointer, 6);
    d.advance(1);
    const double zoom = 0.5 * std::pow(1.2, 6);
    EXPECT_NEAR(crop->zoomScale(), zoom, 1e-9);
    // The square now holds 375 ÷ 1.49 of the photo's points; sideways the point under the
    // pointer stayed there, and the top can go no higher than the photo's.
    const gfx::Rect cut = crop->cropRect();
    EXPECT_NEAR(cut.width(), 375 / zoom, 1);
    EXPECT_NEAR(cut.x(), 180 - 90 / zoom, 1);
    EXPECT_EQ(cut.y(), 0);

    host->page->cropPictureEvent();
    d.settle();
    d.advance(0.5);
    ASSERT_TRUE(host->cropped);
    const auto bitmap = host->cropped.bitmap();
    const int w = host->cropped.pixelWidth();
    // Red across the top (the zoomed square stops short of the green half), blue at the bottom.
    EXPECT_TRUE(reddish(bitmap->row(w / 10)[w / 10]));
    EXPECT_TRUE(reddish(bitmap->row(w / 10)[w - 1 - w / 10]));
    EXPECT_FALSE(reddish(bitmap->row(w - 1 - w / 20)[w / 2]));

    // Back out: the steps are the same both ways, and out stops where the whole photo fits.
    desktop.controlWheel(pointer, -9);
    d.advance(1);
    EXPECT_NEAR(crop->zoomScale(), 0.5, 1e-9);
}

// ---- the viewers

class DesktopViewer : public ::testing::Test {
protected:
    // A landscape picture (3 × 2) on each of `count` pages; no address, so nothing loads.
    static std::shared_ptr<VidoraAndShareData> post(int64_t type, int64_t count) {
        auto post = std::make_shared<VidoraAndShareData>();
        post->article_id = 88;
        post->type = type;
        post->file_count = count;
        for (int64_t i = 0; i < count; ++i) {
            auto pic = std::make_shared<ThemeSharePicData>();
            pic->width_t = 3;
            pic->height_t = 2;
            post->picList.push_back(pic);
        }
        return post;
    }
    template <class Viewer>
    std::shared_ptr<Viewer> present(const std::shared_ptr<Viewer>& viewer) {
        auto root = std::make_shared<ui::ViewController>();
        d.showInNavigation(root);
        root->presentViewController(viewer, false);
        d.settle();
        return viewer;
    }
    test::UiDriver d;
    Host desktop;
};

TEST_F(DesktopViewer, ControlWheelZoomsAPageAboutThePointerUpToItsLimit) {
    auto viewer = std::make_shared<AllScreenPictureVC>();
    viewer->vidOraOrShareData = post(6, 2);
    viewer->current_picData = viewer->vidOraOrShareData->picList.front();
    present(viewer);
    auto page = viewer->pageAt(0);
    ASSERT_TRUE(page);
    const gfx::Point pointer{120, 330};

    desktop.controlWheel(pointer, 2);
    d.advance(1);
    EXPECT_NEAR(page->zoomScale(), 1.44, 1e-9);
    // Sideways the picture's point under the pointer is still under it (its height still fits
    // the page, so it stays centred that way).
    EXPECT_NEAR(page->contentOffset().x, 120 * 0.44, 1e-6);
    // Past the page's largest zoom it gives a little and settles back.
    desktop.controlWheel(pointer, 2);
    d.advance(1);
    EXPECT_DOUBLE_EQ(page->zoomScale(), AllScreenPictureVC::kMaxZoom);
    desktop.controlWheel(pointer, -5);
    d.advance(1);
    EXPECT_DOUBLE_EQ(page->zoomScale(), 1.0);
    EXPECT_FALSE(d.presented().empty());  // no click closed the viewer
}

TEST_F(DesktopViewer, ADoubleClickZoomsAPageAndASingleClickClosesTheViewer) {
    auto viewer = std::make_shared<AllScreenPictureVC>();
    viewer->vidOraOrShareData = post(6, 2);
    viewer->current_picData = viewer->vidOraOrShareData->picList.front();
    present(viewer);
    auto page = viewer->pageAt(0);
    ASSERT_TRUE(page);
    const gfx::Point pointer{180, 330};

    desktop.click(pointer);
    d.advance(0.15);
    desktop.click(pointer);
    d.advance(1);
    EXPECT_DOUBLE_EQ(page->zoomScale(), AllScreenPictureVC::kMaxZoom);
    EXPECT_FALSE(d.presented().empty());  // the double click is no single click
    desktop.click(pointer);
    d.advance(0.15);
    desktop.click(pointer);
    d.advance(1);
    EXPECT_DOUBLE_EQ(page->zoomScale(), 1.0);

    desktop.click(pointer);
    d.advance(1);
    d.settle();
    EXPECT_TRUE(d.presented().empty());
}

TEST_F(DesktopViewer, TheOlderViewersPictureGrowsByTheStepsOfTheWheel) {
    auto viewer = std::make_shared<PicAllScreenVC>();
    viewer->vidOraOrShareData = post(4, 1);
    viewer->current_picData = viewer->vidOraOrShareData->picList.front();
    present(viewer);
    auto picture = std::dynamic_pointer_cast<ui::ImageView>(viewer->view()->viewWithTag(1000));
    ASSERT_TRUE(picture);
    const gfx::Point centre = picture->convertPointToView({picture->bounds().midX(), picture->bounds().midY()}, nullptr);

    desktop.controlWheel(centre, 2);
    d.advance(1);
    // Each step applied once: 1.2², not the running totals multiplied together.
    EXPECT_NEAR(picture->transform().a, std::pow(1.2, 2), 1e-9);
    desktop.controlWheel(centre, -2);
    d.advance(1);
    EXPECT_NEAR(picture->transform().a, 1.0, 1e-9);
    EXPECT_FALSE(d.presented().empty());
}

// Twenty quick notches either way leave the older viewer's picture between its own size and
// half as large again, as the other viewers hold theirs; the wheel still reaches it and a
// click still closes the viewer.
TEST_F(DesktopViewer, TheOlderViewersZoomStaysBoundedAndAClickStillCloses) {
    auto viewer = std::make_shared<PicAllScreenVC>();
    viewer->vidOraOrShareData = post(4, 1);
    viewer->current_picData = viewer->vidOraOrShareData->picList.front();
    present(viewer);
    auto picture = std::dynamic_pointer_cast<ui::ImageView>(viewer->view()->viewWithTag(1000));
    ASSERT_TRUE(picture);
    const gfx::Point centre = picture->convertPointToView({picture->bounds().midX(), picture->bounds().midY()}, nullptr);

    desktop.controlWheel(centre, -20);
    d.advance(1);
    EXPECT_NEAR(picture->transform().a, 1.0, 1e-9);
    EXPECT_NEAR(picture->transform().d, 1.0, 1e-9);
    desktop.controlWheel(centre, 20);
    d.advance(1);
    EXPECT_NEAR(picture->transform().a, 1.5, 1e-9);
    EXPECT_NEAR(picture->transform().d, 1.5, 1e-9);
    desktop.controlWheel(centre, -1);
    d.advance(1);
    EXPECT_NEAR(picture->transform().a, 1.5 / 1.2, 1e-9);  // back by one notch from the bound
    desktop.controlWheel(centre, -20);
    d.advance(1);
    desktop.click(centre);
    d.advance(1);
    d.settle();
    EXPECT_TRUE(d.presented().empty());
}

// Two fingers pinching in hard, then spreading wide: the picture keeps between 1 and 1.5, and
// a tap on it then closes the viewer.
TEST_F(DesktopViewer, TheOlderViewersPinchesAreBoundedLikeTheWheel) {
    auto viewer = std::make_shared<PicAllScreenVC>();
    viewer->vidOraOrShareData = post(4, 1);
    viewer->current_picData = viewer->vidOraOrShareData->picList.front();
    present(viewer);
    auto picture = std::dynamic_pointer_cast<ui::ImageView>(viewer->view()->viewWithTag(1000));
    ASSERT_TRUE(picture);
    const gfx::Point centre = picture->convertPointToView({picture->bounds().midX(), picture->bounds().midY()}, nullptr);

    for (int i = 0; i < 5; ++i) d.pinch(centre, 200, 20);
    d.advance(1);
    EXPECT_NEAR(picture->transform().a, 1.0, 1e-9);
    d.pinch(centre, 100, 130);
    d.advance(1);
    EXPECT_NEAR(picture->transform().a, 1.3, 1e-6);  // within the bounds a pinch is followed exactly
    for (int i = 0; i < 5; ++i) d.pinch(centre, 20, 300);
    d.advance(1);
    EXPECT_NEAR(picture->transform().a, 1.5, 1e-9);
    EXPECT_NEAR(picture->transform().d, 1.5, 1e-9);
    d.tapAt(centre);
    d.advance(1);
    d.settle();
    EXPECT_TRUE(d.presented().empty());
}

}  // namespace desktop_gestures_test
