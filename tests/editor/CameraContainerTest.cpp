// The camera flow's container: pages, tabs, the album list, routing to the editor, cancel and
// the names it is opened by.
#include "CameraFlowFixture.h"

#include "editor/CameraEditPictureVC.h"
#include "editor/CameraNavigationC.h"
#include "model/HuaTiShouYeCellData.h"
#include "platform/ui/ScreenRegistry.h"

namespace camera_flow_test {
namespace {

// A bare white screen that the flow is presented over.
class Opener : public ui::ViewController {
public:
    void viewDidLoad() override { view()->setBackgroundColor(gfx::Color::white()); }
};

// Each test starts with a single injected 300×400 quadrant frame, so the capture page has a camera
// unless a test clears the frames.
class CameraContainer : public CameraFlowTest {
protected:
    void SetUp() override {
        CameraFlowTest::SetUp();
        media::CameraFrames::setInjectedFrames({mediatest::quadrants(300, 400)});
    }
    // The flow presented over an opener, as every opener does.
    std::shared_ptr<CameraContainerVC> open(test::UiDriver& d) {
        // The topic (id "31", name 猫片) is set before the container is wrapped and presented.
        // settle plus 0.5 s lets the animated presentation finish, and the fields keep each piece
        // reachable.
        opener = std::make_shared<Opener>();
        d.show(opener);
        container = std::make_shared<CameraContainerVC>();
        auto topic = std::make_shared<HuaTiShouYeCellData>();
        topic->strID = "31";
        topic->strName = "猫片";
        container->setHuaTiData(topic);
        nav = std::make_shared<CameraNavigationC>(container);
        opener->presentViewController(nav, true);
        d.settle();
        d.advance(0.5);
        return container;
    }
    // Switches to the capture tab and lets 0.31 s pass before pressing the shutter, then waits for
    // the editor to be pushed.
    void takePhoto(test::UiDriver& d) {
        d.tap("拍照");
        d.advance(0.31);
        d.tap(*container->cameraVC()->cameraTakePictureBtn());
        d.settle();
        d.advance(0.5);
    }
    // Crops the library photo that is selected, which opens the editor.
    void cropOnLibrary(test::UiDriver& d) {
        d.tap("相簿");
        d.tap(*container->nextBtn());
        d.settle();
        d.advance(0.5);
    }
    std::shared_ptr<Opener> opener;
    std::shared_ptr<CameraContainerVC> container;
    std::shared_ptr<CameraNavigationC> nav;
};

// The album expected is 旅行, the fixture album whose only photo has the latest date.
TEST_F(CameraContainer, StartsOnTheLibraryWithTheAlbumNamedAndTheTabsSwitchPages) {
    test::UiDriver d;
    open(d);
    EXPECT_TRUE(nav->isNavigationBarHidden());
    EXPECT_EQ(container->currentPageIndex(), 0);
    EXPECT_FALSE(container->selectLibraryGroupBtn()->isHidden());
    EXPECT_EQ(container->selectLibraryGroupBtn()->nameLabel()->text(), "旅行");
    EXPECT_TRUE(d.findText("下一步"));
    d.tap("拍照");
    EXPECT_EQ(container->currentPageIndex(), 1);
    // The pages sit 375 apart: index 1 gives x = 1 × 375, and index 0 gives x = 0.
    EXPECT_EQ(container->containerScrollView()->contentOffset().x, 375);
    EXPECT_TRUE(container->libraryTopControlView()->isHidden());
    EXPECT_FALSE(container->bottomRightView()->viewWithTag(2)->isHidden());
    EXPECT_TRUE(container->bottomLeftView()->viewWithTag(2)->isHidden());
    // The tab of the page shown changes nothing.
    container->switchToCamera();
    EXPECT_EQ(container->containerScrollView()->contentOffset().x, 375);
    d.tap("相簿");
    EXPECT_EQ(container->currentPageIndex(), 0);
    EXPECT_EQ(container->containerScrollView()->contentOffset().x, 0);
    EXPECT_FALSE(container->libraryTopControlView()->isHidden());
    container->switchToLibrary();
    EXPECT_EQ(container->currentPageIndex(), 0);
}

TEST_F(CameraContainer, OpenedOnTheCapturePageTheLibraryTabStillSwitches) {
    test::UiDriver d;
    opener = std::make_shared<Opener>();
    d.show(opener);
    container = std::make_shared<CameraContainerVC>();
    // The key is set before presenting, so the container loads straight onto the capture page. No
    // topic is set here.
    ASSERT_TRUE(container->setValueForKey("currentPageIndex", std::any(int64_t{1})));
    nav = std::make_shared<CameraNavigationC>(container);
    opener->presentViewController(nav, true);
    d.settle();
    d.advance(0.5);
    EXPECT_EQ(container->currentPageIndex(), 1);
    EXPECT_EQ(container->containerScrollView()->contentOffset().x, 375);
    d.tap("相簿");
    EXPECT_EQ(container->currentPageIndex(), 0);
    EXPECT_EQ(container->containerScrollView()->contentOffset().x, 0);
    EXPECT_FALSE(container->libraryTopControlView()->isHidden());
    EXPECT_FALSE(container->bottomLeftView()->viewWithTag(2)->isHidden());
    d.tap("拍照");
    EXPECT_EQ(container->currentPageIndex(), 1);
}

// Right after the tap, cancel is still shown; both buttons hide only once 0.2 s has passed.
TEST_F(CameraContainer, TheAlbumListHidesCancelAndNextAfter02SecondsAndAChoiceBringsThemBack) {
    test::UiDriver d;
    open(d);
    d.tap(*container->selectLibraryGroupBtn());
    ASSERT_TRUE(container->groupsVC());
    EXPECT_EQ(container->groupsVC()->view()->frame().y(), 50);
    EXPECT_FALSE(container->cancelBtn()->isHidden());
    d.advance(0.2);
    EXPECT_TRUE(container->cancelBtn()->isHidden());
    EXPECT_TRUE(container->nextBtn()->isHidden());
    d.tapRow({0, 0});  // Camera Roll
    // The choice updates the title and the library page at once, while the list itself goes away
    // only after another 0.2 s.
    EXPECT_EQ(container->selectLibraryGroupBtn()->nameLabel()->text(), "Camera Roll");
    EXPECT_EQ(container->libraryVC()->currentLibraryGroup()->name(), "Camera Roll");
    d.advance(0.2);
    EXPECT_FALSE(container->groupsVC());
    EXPECT_FALSE(container->cancelBtn()->isHidden());
    EXPECT_FALSE(container->nextBtn()->isHidden());
    EXPECT_EQ(container->nextBtn()->alpha(), 1);
    // The title again closes it too.
    d.tap(*container->selectLibraryGroupBtn());
    d.advance(0.2);
    d.tap(*container->selectLibraryGroupBtn());
    d.advance(0.2);
    EXPECT_FALSE(container->groupsVC());
    EXPECT_FALSE(container->cancelBtn()->isHidden());
}

TEST_F(CameraContainer, ALibraryCropAfterChangePhotoGoesToTheSameEditorACaptureStartsANewOne) {
    test::UiDriver d;
    open(d);
    takePhoto(d);
    auto first = container->editVC();
    ASSERT_TRUE(first);
    EXPECT_EQ(d.topScreen(), first);
    EXPECT_EQ(first->huaTiData()->strName.value_or(""), "猫片");
    // The topic from open() reaches the editor unchanged.
    EXPECT_EQ(first->pictureImage().size(), (gfx::Size{1200, 1200}));
    // "更换照片" back to the container, then a crop on the library page: the same editor.
    first->clickedButtonAtIndex(*std::make_shared<ui::ActionSheet>(), 0);
    d.advance(0.5);
    EXPECT_EQ(d.topScreen(), container);
    cropOnLibrary(d);
    EXPECT_EQ(container->editVC(), first);
    EXPECT_EQ(d.topScreen(), first);
    // Back again, a capture: a new editor.
    first->clickedButtonAtIndex(*std::make_shared<ui::ActionSheet>(), 0);
    d.advance(0.5);
    takePhoto(d);
    // Unlike a library crop, a capture replaces the kept editor.
    EXPECT_NE(container->editVC(), first);
    EXPECT_EQ(d.topScreen(), container->editVC());
}

TEST_F(CameraContainer, AfterTheDiscardConfirmationTheNextCropStartsANewEditor) {
    test::UiDriver d;
    open(d);
    cropOnLibrary(d);
    auto first = container->editVC();
    ASSERT_TRUE(first);
    // finish asks for confirmation; "是" discards, and the editor is not reused afterwards.
    first->finish();
    d.tapAlertButton("是");
    d.advance(0.5);
    EXPECT_EQ(d.topScreen(), container);
    cropOnLibrary(d);
    EXPECT_NE(container->editVC(), first);
}

TEST_F(CameraContainer, CancelZeroesTheStickerStateKeepsTheThemeAndEndsTheWholeFlow) {
    test::UiDriver d;
    auto& state = AppState::shared();
    // The theme value is set before the flow opens, and TearDown clears this dictionary again.
    state.dictionaryForThemeCamera()["AppTopicExp"] = 12;
    open(d);
    takePhoto(d);
    state.downloadedExpCatId = 5;
    state.downloadedExpKindId = 6;
    state.setExpKindId = 2.0;
    // Cancel must zero the three sticker fields, keep the theme value 12, and dismiss the whole
    // navigation, so the opener presents nothing.
    container->finish();
    d.advance(0.5);
    EXPECT_EQ(state.downloadedExpCatId, 0);
    EXPECT_EQ(state.downloadedExpKindId, 0);
    EXPECT_EQ(state.setExpKindId, 0.0);
    EXPECT_EQ(state.dictionaryForThemeCamera()["AppTopicExp"], 12);
    EXPECT_FALSE(opener->presentedViewController());
}

TEST_F(CameraContainer, NextWithoutAPhotoLeavesTheContainerAsItIs) {
    // With access denied, an alert appears when the flow opens and is closed first with "好的".
    media::AssetsLibrary::setAuthorizationStatus(media::AuthorizationStatus::Denied);
    test::UiDriver d;
    open(d);
    d.tapAlertButton("好的");
    d.tap(*container->nextBtn());
    EXPECT_EQ(d.hudText(), "没有照片");
    d.settle();
    d.advance(1.5);
    EXPECT_FALSE(container->editVC());
    EXPECT_EQ(d.topScreen(), container);
}

// An installed desktop app has no camera folder: the capture page says so instead of a
// black preview and a shutter that fails, and its button takes the person to the library.
TEST_F(CameraContainer, WithoutACameraTheCapturePageSaysSoAndOffersTheLibrary) {
    // An empty frame list and a camera folder this test never creates leave no camera. The page
    // must say so without raising any alert and must leave the recorder stopped.
    media::CameraFrames::setInjectedFrames({});
    base::Settings::shared().setString("cameraFolder", (test::tempDir() / "no-camera").string());
    test::UiDriver d;
    open(d);
    d.tap("拍照");
    EXPECT_EQ(container->currentPageIndex(), 1);
    EXPECT_TRUE(d.findText("没有可用的相机"));
    auto camera = container->cameraVC();
    ASSERT_TRUE(camera);
    EXPECT_TRUE(camera->showsNoCamera());
    EXPECT_FALSE(camera->recorder()->isRunning());
    EXPECT_TRUE(d.alerts().empty());
    d.tap("从相簿选择照片");
    EXPECT_EQ(container->currentPageIndex(), 0);
    EXPECT_EQ(container->containerScrollView()->contentOffset().x, 0);
    EXPECT_FALSE(container->libraryTopControlView()->isHidden());
}

TEST_F(CameraContainer, WithACameraThereIsNoSuchMessage) {
    test::UiDriver d;
    open(d);
    d.tap("拍照");
    EXPECT_FALSE(d.findText("没有可用的相机"));
    EXPECT_FALSE(container->cameraVC()->showsNoCamera());
    // With the fixture's injected frame, the recorder runs.
    EXPECT_TRUE(container->cameraVC()->recorder()->isRunning());
}

TEST_F(CameraContainer, EveryRegisteredNameMakesTheContainerAndTheFlowNavigation) {
    auto& registry = ui::ScreenRegistry::shared();
    // Both storyboard names must build the container and accept a topic given by value.
    for (auto [storyboard, id] : {std::pair{"Camera", "CameraContainerVC"}, std::pair{"cameraTool", "CameraContainerVC"}}) {
        auto screen = registry.make(storyboard, id);
        ASSERT_TRUE(std::dynamic_pointer_cast<CameraContainerVC>(screen)) << storyboard;
        // The second field is the name and the fourth the id, as the strID check below confirms.
        EXPECT_TRUE(ui::setValueForKey(screen.get(), "huaTiData", std::any{HuaTiShouYeCellData{{}, std::string("猫片"), {}, std::string("31")}}));
        EXPECT_EQ(std::static_pointer_cast<CameraContainerVC>(screen)->huaTiData()->strID.value_or(""), "31");
    }
    EXPECT_TRUE(registry.lastTopLevelObject<CameraContainerVC>("CameraContainerVC"));
    auto container = registry.make("Camera", "CameraContainerVC");
    auto nav = registry.make("Camera", "CameraNavigationC");
    ASSERT_TRUE(std::dynamic_pointer_cast<CameraNavigationC>(nav));
    // A navigation built from the registry takes the container as its only controller, and it
    // refuses a value of the wrong type.
    ASSERT_TRUE(ui::setValueForKey(nav.get(), "rootViewController", container));
    EXPECT_EQ(std::static_pointer_cast<ui::NavigationController>(nav)->viewControllers(),
              (std::vector<std::shared_ptr<ui::ViewController>>{container}));
    EXPECT_FALSE(ui::setValueForKey(nav.get(), "rootViewController", std::string("x")));
}

}  // namespace
}  // namespace camera_flow_test
