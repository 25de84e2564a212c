#include "EditorFixture.h"
#include "stickers/picker/ExpressionVC.h"
#include "stickers/store/ExpCatInfo.h"
#include "stickers/store/ExpItemsInfo.h"
#include "stickers/store/ExpressionDataBaseHelper.h"
#include "platform/base/SourceTree.h"

namespace {

using editor_test::EditorTest;

TEST_F(EditorTest, ThePictureIsRedrawnThenTheFilterStripOpensByItself) {
    test::UiDriver d;
    open(d, red, false);
    EXPECT_FALSE(editor->enterFilterBtn()->isEnabled());
    EXPECT_EQ(editor->pictureImage().pixelWidth(), 300);
    EXPECT_EQ(editor->selectedBottomMode(), 0);
    d.settle();
    d.advance(0.3);
    EXPECT_TRUE(editor->enterFilterBtn()->isEnabled());
    EXPECT_EQ(editor->pictureImage().pixelWidth(), 1200);
    EXPECT_EQ(editor->pictureImage().pixelHeight(), 1200);
    EXPECT_EQ(editor->selectedBottomMode(), 2);
    ASSERT_TRUE(editor->filterPictureVC());
    EXPECT_FALSE(editor->screenTooSmall());
    EXPECT_EQ(editor->belowVidOraViewFrame(), gfx::Rect(0, 375, 375, 178));
    EXPECT_EQ(editor->filterPictureVC()->view()->frame(), gfx::Rect(0, 375, 375, 178));
    EXPECT_TRUE(d.findText("下一步"));
    EXPECT_TRUE(d.findText("对话框"));
}

TEST_F(EditorTest, OnASmallScreenNoStripOpensAndPanelsAre120High) {
    test::UiDriver d({320, 480});
    open(d, red);
    EXPECT_TRUE(editor->screenTooSmall());
    EXPECT_TRUE(editor->enterFilterBtn()->isEnabled());
    EXPECT_EQ(editor->selectedBottomMode(), 0);
    EXPECT_FALSE(editor->filterPictureVC());
    d.tap(*editor->enterRahmenBtn());
    d.advance(0.3);
    ASSERT_TRUE(editor->rahmenVC());
    EXPECT_EQ(editor->rahmenVC()->view()->frame(), gfx::Rect(0, 366 - 120, 320, 120));
}

TEST_F(EditorTest, ButtonsToggleOnePanelAtATime) {
    test::UiDriver d;
    open(d, red);
    struct Step {
        const char* button;
        int64_t mode;
        bool filter, frame, bubble;
    };
    // Starts with the filter strip open.
    const Step steps[] = {
        {"相框", 1, false, true, false}, {"相框", 0, false, false, false}, {"对话框", 3, false, false, true},
        {"滤镜", 2, true, false, false}, {"滤镜", 0, false, false, false}, {"对话框", 3, false, false, true},
        {"更多", 0, false, false, false},
    };
    for (const Step& s : steps) {
        d.tap(s.button);
        d.advance(0.3);
        if (!d.sheets().empty()) d.tapSheetButton("取消");
        d.advance(0.3);
        EXPECT_EQ(editor->selectedBottomMode(), s.mode) << s.button;
        EXPECT_EQ(static_cast<bool>(editor->filterPictureVC()), s.filter) << s.button;
        EXPECT_EQ(static_cast<bool>(editor->rahmenVC()), s.frame) << s.button;
        EXPECT_EQ(static_cast<bool>(editor->textDialogVC()), s.bubble) << s.button;
        EXPECT_EQ(editor->childViewControllers().size(), s.filter + s.frame + s.bubble) << s.button;
    }
}

TEST_F(EditorTest, FilterFrameAndBubblesReachTheCanvasAndClearControlsTakesThemAway) {
    test::UiDriver d;
    open(d, red);
    auto& canvas = *editor->backEditView();
    d.tapItem(*editor->filterPictureVC()->filterCollectionView(), 0, 2);  // 灰灰哒
    EXPECT_EQ(editor->filterSelectedIndex(), 2);
    ASSERT_TRUE(editor->filteredImage());
    const gfx::Color grey = canvas.backPictureImageView()->image().colorAt(600, 600);
    EXPECT_NEAR(grey.r, grey.b, 0.02);

    d.tap("相框");
    d.advance(0.3);
    d.tapItem(*editor->rahmenVC()->rahmenCollectionView(), 0, 1);
    EXPECT_EQ(editor->rahmenSelectedIndex(), 1);
    EXPECT_EQ(canvas.rahmenImageView()->image().pixelWidth(), 1200);  // frame_16.png
    d.tapItem(*editor->rahmenVC()->rahmenCollectionView(), 0, 0);
    EXPECT_FALSE(canvas.rahmenImageView()->image());
    d.tapItem(*editor->rahmenVC()->rahmenCollectionView(), 0, 3);

    d.tap("对话框");
    d.advance(0.3);
    for (int i = 0; i < 3; ++i) d.tapItem(*editor->textDialogVC()->textDialogCollectionView(), 0, 5);
    EXPECT_EQ(layers(), 3u);
    editor->addExpressionToVidOra(editor_test::solid(40, gfx::Color::fromRGB255(0, 0, 255)));
    editor->addExpressionToVidOra({});
    EXPECT_EQ(layers(), 4u);

    d.tap("更多");
    d.advance(0.3);
    EXPECT_EQ(editor->selectedBottomMode(), 0);
    d.tapSheetButton("清除控件");
    d.advance(0.3);
    EXPECT_EQ(layers(), 0u);
    EXPECT_FALSE(canvas.rahmenImageView()->image());
    EXPECT_EQ(editor->rahmenSelectedIndex(), 0);
    EXPECT_EQ(editor->filterSelectedIndex(), 0);
    EXPECT_FALSE(editor->filteredImage());
    EXPECT_EQ(canvas.backPictureImageView()->image().pixelARGB(600, 600), editor->pictureImage().pixelARGB(600, 600));
}

TEST_F(EditorTest, AReopenedFramePickerMarksTheLastFrameAndShowsTheCurrentPicture) {
    test::UiDriver d;
    open(d, red);
    d.tap("相框");
    d.advance(0.3);
    d.tapItem(*editor->rahmenVC()->rahmenCollectionView(), 0, 3);
    EXPECT_EQ(editor->backEditView()->rahmenImageView()->image().pixelWidth(), 1200);  // frame_11.png
    d.tap("相框");
    d.advance(0.3);
    EXPECT_FALSE(editor->rahmenVC());
    editor->changeBackImage(editor_test::solid(200, gfx::Color::fromRGB255(20, 160, 20)));
    d.settle();
    d.advance(0.3);
    d.tap("相框");
    d.advance(0.3);
    ASSERT_TRUE(editor->rahmenVC());
    EXPECT_EQ(editor->rahmenVC()->selectedRahmenIndex().item(), 3);
    const gfx::Image thumb = editor->rahmenVC()->thumb();
    EXPECT_EQ(thumb.pixelWidth(), 150);
    EXPECT_GT(thumb.colorAt(75, 75).g, 0.5f);  // the new picture
    EXPECT_EQ(editor->backEditView()->rahmenImageView()->image().pixelWidth(), 1200);  // kept
}

TEST_F(EditorTest, ClearControlsKeepsTheFilterChoiceWhenNoFilteredPictureExists) {
    test::UiDriver d;
    open(d, red);
    d.tap("滤镜");  // the strip closed: a choice arrives without filtering
    d.advance(0.3);
    ASSERT_FALSE(editor->filterPictureVC());
    editor->CameraDidSelectedFilter(4);
    EXPECT_EQ(editor->filterSelectedIndex(), 4);
    EXPECT_FALSE(editor->filteredImage());
    editor->clickedButtonAtIndex(*std::make_shared<ui::ActionSheet>(), 1);
    EXPECT_EQ(editor->filterSelectedIndex(), 4);
}

TEST_F(EditorTest, APanelReopenedWhileTheOldOneSlidesOutStaysKnown) {
    test::UiDriver d;
    open(d, red);
    d.tap("滤镜");  // closes the strip that opened by itself
    d.advance(0.1);
    d.tap("滤镜");  // a new one, before the old one has finished
    d.advance(0.3);
    ASSERT_TRUE(editor->filterPictureVC());
    EXPECT_EQ(editor->selectedBottomMode(), 2);
    d.tapItem(*editor->filterPictureVC()->filterCollectionView(), 0, 2);
    EXPECT_TRUE(editor->filteredImage());
}

TEST_F(EditorTest, ChangePhotoPopsAndTheNextPictureKeepsTheLayers) {
    test::UiDriver d;
    open(d, red);
    editor->CameraDidSelectedTextDialog(1);
    d.tap("更多");
    d.advance(0.3);
    d.tapSheetButton("更换照片");
    d.advance(0.5);
    EXPECT_TRUE(editor->isChangeBackImage());
    EXPECT_EQ(d.stack().size(), 1u);
    editor->changeBackImage(editor_test::solid(200, gfx::Color::fromRGB255(20, 160, 20)));
    EXPECT_FALSE(editor->isChangeBackImage());
    nav->pushViewController(editor, false);
    d.settle();
    d.advance(0.3);
    EXPECT_EQ(layers(), 1u);
    EXPECT_EQ(editor->pictureImage().pixelWidth(), 1200);
    EXPECT_GT(editor->pictureImage().colorAt(600, 600).g, 0.5f);
}

// Another photo drops the filtered picture of the old one: the canvas and the merge show the new
// photo, and the filter tool waits for the new picture to be prepared.
TEST_F(EditorTest, AnotherPhotoDropsTheOldFilteredPicture) {
    test::UiDriver d;
    open(d, red);
    ASSERT_TRUE(editor->filterPictureVC());
    d.tapItem(*editor->filterPictureVC()->filterCollectionView(), 0, 2);
    ASSERT_TRUE(editor->filteredImage());
    editor->changeBackImage(editor_test::solid(200, gfx::Color::fromRGB255(20, 160, 20)));
    EXPECT_FALSE(editor->filteredImage());
    EXPECT_FALSE(editor->enterFilterBtn()->isEnabled());
    d.settle();
    d.advance(0.3);
    EXPECT_TRUE(editor->enterFilterBtn()->isEnabled());
    const gfx::Image merged = CameraEditPictureVC::decodeComic(CameraEditPictureVC::comicJpeg(*editor->backEditView()));
    ASSERT_TRUE(merged);
    EXPECT_GT(merged.colorAt(600, 600).g, 0.5f) << "the new photo, not the old one filtered";
}

TEST_F(EditorTest, DiscardAsksFirst) {
    struct Case {
        const char* answer;
        size_t stack;
    };
    for (const Case& c : {Case{"否", 2}, Case{"是", 1}}) {
        test::UiDriver d;
        open(d, red);
        d.tapAt({25, 25});
        d.advance(0.3);
        ASSERT_EQ(d.alerts().size(), 1u);
        EXPECT_EQ(d.alerts().front()->title(), "是否放弃编辑");
        d.tapAlertButton(c.answer);
        d.advance(0.5);
        EXPECT_EQ(d.stack().size(), c.stack) << c.answer;
    }
}

TEST_F(EditorTest, NextStepMergesAt1200AndPushesTheForm) {
    test::UiDriver d;
    open(d, red);
    d.tapItem(*editor->filterPictureVC()->filterCollectionView(), 0, 2);  // grey
    d.tap("相框");
    d.advance(0.3);
    d.tapItem(*editor->rahmenVC()->rahmenCollectionView(), 0, 1);  // frame_16: a white band
    editor->addExpressionToVidOra(editor_test::solid(40, gfx::Color::fromRGB255(0, 0, 255)));
    d.tap("下一步");
    d.advance(0.1);
    EXPECT_EQ(d.stack().size(), 2u);
    d.advance(0.15);
    d.settle();
    d.advance(0.5);
    ASSERT_EQ(d.stack().size(), 3u);
    auto form = std::dynamic_pointer_cast<CameraUploadVC>(d.stack().back());
    ASSERT_TRUE(form);
    const gfx::Image comic = form->toUploadImage;
    ASSERT_TRUE(comic);
    EXPECT_EQ(comic.pixelWidth(), 1200);
    EXPECT_EQ(comic.pixelHeight(), 1200);
    ASSERT_TRUE(form->huaTiData);
    EXPECT_EQ(form->huaTiData->strName, "猫片");
    const gfx::Color band = comic.colorAt(20, 20), photo = comic.colorAt(300, 300), sticker = comic.colorAt(600, 600);
    EXPECT_GT(band.r, 0.9f);
    EXPECT_GT(band.b, 0.9f);
    EXPECT_NEAR(photo.r, photo.b, 0.05);  // the filtered picture
    EXPECT_LT(photo.r, 0.6f);
    EXPECT_GT(sticker.b, 0.8f);
    EXPECT_LT(sticker.r, 0.2f);
    // The editor below keeps its layers.
    EXPECT_EQ(layers(), 1u);
    EXPECT_TRUE(editor->backEditView()->rahmenImageView()->image());
}

TEST_F(EditorTest, AMergeBeforeTheRedrawIsStill1200) {
    test::UiDriver d;
    open(d, red, false);
    editor->combineVidOra();
    d.advance(0.5);
    auto form = std::dynamic_pointer_cast<CameraUploadVC>(d.stack().back());
    ASSERT_TRUE(form);
    EXPECT_EQ(form->toUploadImage.pixelWidth(), 1200);
    EXPECT_GT(form->toUploadImage.colorAt(1150, 1150).r, 0.7f);  // the photo fills it
    d.settle();
}

TEST_F(EditorTest, BottomButtonsCountTouchesUpTo60PointsOutside) {
    struct Case {
        double dy;
        bool fires;
    };
    for (const Case& c : {Case{-59, true}, Case{-61, false}}) {
        test::UiDriver d;
        open(d, red);
        const gfx::Point centre{375.0 / 5 * 2.5, 667 - 32};
        const gfx::Point top{centre.x, 667 - 64.0};
        d.touchDown(centre);
        d.touchMove({centre.x, top.y + c.dy});
        d.touchUp({centre.x, top.y + c.dy});
        d.advance(0.3);
        EXPECT_EQ(editor->selectedBottomMode() == 1, c.fires) << c.dy;
    }
    // The last touch decides: out and back in still fires.
    test::UiDriver d;
    open(d, red);
    const gfx::Point centre{375.0 / 5 * 3.5, 667 - 32};
    d.touchDown(centre);
    d.touchMove({centre.x, 400});
    EXPECT_TRUE(editor->enterDialogBtn()->isTouchOutside());
    d.touchMove({centre.x, 620});
    d.touchUp({centre.x, 620});
    d.advance(0.3);
    EXPECT_EQ(editor->selectedBottomMode(), 3);
}

// ---- stickers

class EditorStickerTest : public EditorTest {
protected:
    void theme(const nlohmann::json& exp, const nlohmann::json& kind) {
        auto& dict = AppState::shared().dictionaryForThemeCamera();
        dict = nlohmann::json::object();
        if (!exp.is_null()) dict["AppTopicExp"] = exp;
        if (!kind.is_null()) dict["AppTopicExpKind"] = kind;
    }
    void storePackage(int64_t id) {
        auto db = ExpressionDataBaseHelper::initWithCreateTable();
        ExpCatInfo cat;
        cat.exp_cat_id = id;
        auto item = std::make_shared<ExpItemsInfo>();
        item->exp_id = 1;
        item->exp_cat_id = id;
        db->addEntireExpCatAndItems(cat, {item});
    }
    std::vector<std::string> presentedTypes(test::UiDriver& d) {
        std::vector<std::string> out;
        auto presentedNav = std::dynamic_pointer_cast<ui::NavigationController>(editor->presentedViewController());
        if (!presentedNav) return out;
        for (auto& c : presentedNav->viewControllers()) out.emplace_back(c->typeName());
        return out;
    }
};

TEST_F(EditorStickerTest, TheThemePackageDecidesWhatOpensOnce) {
    struct Case {
        nlohmann::json exp;
        bool stored;
        std::vector<std::string> stack;
        bool keysRemoved;
    };
    const Case cases[] = {
        {nullptr, false, {"ExpressionVC"}, false},
        {0, false, {"ExpressionVC"}, false},
        {"45", true, {"ExpressionVC"}, true},
        {46, false, {"ExpressionVC", "GRExpressionDetailCollectionViewController"}, true},
    };
    for (const Case& c : cases) {
        test::UiDriver d;
        open(d, red);
        AppState::shared().downloadedExpCatId = 0;
        if (c.stored) storePackage(45);
        theme(c.exp, 3);
        d.tap("贴纸");
        d.advance(0.5);
        EXPECT_EQ(presentedTypes(d), c.stack) << c.exp.dump();
        auto& dict = AppState::shared().dictionaryForThemeCamera();
        EXPECT_EQ(!dict.contains("AppTopicExpKind"), c.keysRemoved) << c.exp.dump();
        if (c.stored) {
            EXPECT_EQ(AppState::shared().downloadedExpCatId, 45);
            EXPECT_EQ(AppState::shared().downloadedExpKindId, 3);
        }
        editor->dismissViewControllerAnimated(false);
        d.settle();
    }
}

TEST_F(EditorStickerTest, ThePickerIsKeptUntilCloseExpression) {
    struct Case {
        nlohmann::json info;
        bool closes;
    };
    for (const Case& c : {Case{{{"open", "close"}}, true}, Case{{{"close", 1}}, true}, Case{{{"open", "open"}}, false}}) {
        test::UiDriver d;
        open(d, red);
        theme(nullptr, nullptr);
        d.tap("贴纸");
        d.advance(0.5);
        auto first = editor->expVC();
        ASSERT_TRUE(first);
        base::NotificationCenter::defaultCenter().post("closeExpression", nullptr, c.info);
        d.advance(0.5);
        EXPECT_EQ(editor->presentedViewController() == nullptr, c.closes) << c.info.dump();
        EXPECT_EQ(editor->expVC() == nullptr, c.closes) << c.info.dump();
        if (!c.closes) {
            editor->dismissViewControllerAnimated(false);
            d.settle();
            d.tap("贴纸");
            d.advance(0.5);
            EXPECT_EQ(editor->expVC(), first);  // kept between openings
        }
        editor->shouldGetExpression(editor_test::solid(20, gfx::Color::black()));
        EXPECT_EQ(layers(), 1u);
        editor->dismissViewControllerAnimated(false);
        d.settle();
    }
}

TEST_F(EditorStickerTest, AStickerFromThePackageDetailReachesTheCanvasWhileThePickerIsUp) {
    test::UiDriver d;
    open(d, red);
    const gfx::Image sticker = editor_test::solid(20, gfx::Color::black());
    base::NotificationCenter::defaultCenter().post("NOTICE_TIE_TIE_ZHAO_PIAN", nullptr, nlohmann::json::object(), sticker);
    EXPECT_EQ(layers(), 0u);  // no picker of this editor is up
    theme(47, nullptr);
    d.tap("贴纸");
    d.advance(0.5);
    base::NotificationCenter::defaultCenter().post("NOTICE_TIE_TIE_ZHAO_PIAN", nullptr, nlohmann::json::object(), sticker);
    EXPECT_EQ(layers(), 1u);
    editor->dismissViewControllerAnimated(false);
    d.settle();
}

TEST_F(EditorTest, Screenshot) {
    test::UiDriver d;
    const gfx::Image photo =
        gfx::Image::fromFile(base::sourceTreeRoot() / "resources/sample-photos/Camera Roll/IMG_0103.jpg");
    open(d, photo ? photo : editor_test::solid(600, gfx::Color::fromRGB255(120, 180, 230)));
    d.tapItem(*editor->filterPictureVC()->filterCollectionView(), 0, 1);
    d.tap("相框");
    d.advance(0.3);
    d.tapItem(*editor->rahmenVC()->rahmenCollectionView(), 0, 2);
    editor->addExpressionToVidOra(editor_test::solid(60, gfx::Color::fromRGB255(250, 200, 60)));
    editor->addExpressionToVidOra(editor_test::solid(40, gfx::Color::fromRGB255(90, 200, 120)));
    editor->backEditView()->jEditView()->subviews().front()->setCenter({270, 280});
    d.tap("对话框");
    d.advance(0.3);
    d.tapItem(*editor->textDialogVC()->textDialogCollectionView(), 0, 3);
    d.tapItem(*editor->textDialogVC()->textDialogCollectionView(), 0, 5);
    d.advance(0.3);
    const gfx::Image shot = d.screenshot(shotPath("editor.png"));
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot.pixelWidth(), 750);
}

}  // namespace
