#include <memory>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "EditorFixture.h"
#include "canvas/JEditView.h"
#include "canvas/VidOraEditView.h"
#include "editor/EditPictureSubViewController.h"
#include "stickers/store/ExpressionDataBaseHelper.h"
#include "support/UiDriver.h"

namespace {

// The multi-picture editor's stand-in: a screen showing the per-picture editors' views and
// presenting the default sticker picker.
class SubEditorHost : public ui::ViewController, public EditPicPresenter {
public:
    void viewDidLoad() override { view()->setBackgroundColor(gfx::Color::white()); }
    void presentStickerPicker(const std::shared_ptr<ui::ViewController>& screen) override {
        ++presented;
        presentViewController(screen, true);
    }
    int presented = 0;
};

class EditPictureSubTest : public editor_test::EditorTest {
protected:
    std::shared_ptr<EditPictureSubViewController> sub(test::UiDriver& d, const gfx::Rect& rect = {0, 45, 320, 320}) {
        if (!host) {
            host = std::make_shared<SubEditorHost>();
            d.show(host);
        }
        auto e = EditPictureSubViewController::creatEditPictureSubViewController();
        e->parentVC = std::static_pointer_cast<EditPicPresenter>(host);
        host->view()->addSubview(e->view());
        e->setBackView(rect);
        d.settle();
        return e;
    }
    void theme(const nlohmann::json& exp) {
        auto& dict = AppState::shared().dictionaryForThemeCamera();
        dict = nlohmann::json::object();
        if (!exp.is_null()) {
            dict["AppTopicExp"] = exp;
            dict["AppTopicExpKind"] = 2;
        }
    }
    static size_t stickers(const EditPictureSubViewController& e) { return e.backEditView()->jEditView()->subviews().size(); }
    std::shared_ptr<SubEditorHost> host;
};

TEST_F(EditPictureSubTest, MergesAtThePicturesOwnSizeWithTheStickerInPlace) {
    test::UiDriver d;
    auto e = sub(d, {0, 0, 320, 320});
    const gfx::Image picture = gfx::Image::filled(3000, 3000, gfx::Color::white());
    e->addExpressionToVidOra(gfx::Image::filled(40, 40, gfx::Color::fromRGB255(0, 0, 255)));
    auto sticker = e->backEditView()->jEditView()->subviews().front();
    sticker->setCenter({80, 240});  // a quarter across, three quarters down
    const gfx::Image merged = e->combineVidOra(picture);
    ASSERT_TRUE(merged);
    EXPECT_EQ(merged.pixelWidth(), 3000);
    EXPECT_EQ(merged.pixelHeight(), 3000);
    auto blue = [](std::uint32_t p) { return (p & 0xFF) > 180 && ((p >> 16) & 0xFF) < 90; };
    EXPECT_TRUE(blue(merged.bitmap()->pixel(750, 2250)));   // the sticker's centre, scaled
    EXPECT_FALSE(blue(merged.bitmap()->pixel(2250, 750)));  // elsewhere the picture
}

TEST_F(EditPictureSubTest, WithoutACanvasTheVeryPictureComesBack) {
    auto e = EditPictureSubViewController::creatEditPictureSubViewController();
    const gfx::Image picture = gfx::Image::filled(50, 80, gfx::Color::white());
    const gfx::Image merged = e->combineVidOra(picture);
    EXPECT_EQ(merged.bitmap(), picture.bitmap());
    e->addExpressionToVidOra(picture);  // ignored, nothing to add it to
    EXPECT_FALSE(e->backEditView());
}

TEST_F(EditPictureSubTest, TheThemePackageDecidesWhereThePickerOpens) {
    {
        auto db = ExpressionDataBaseHelper::initWithCreateTable();
        ExpCatInfo cat;
        cat.exp_cat_id = 45;
        auto item = std::make_shared<ExpItemsInfo>();
        item->exp_id = 1;
        item->exp_cat_id = 45;
        db->addEntireExpCatAndItems(cat, {item});
    }
    struct Case {
        nlohmann::json exp;
        std::vector<std::string> stack;
        bool byParent;
        bool keysKept;
    };
    const Case cases[] = {
        {0, {"ExpressionVC"}, true, true},
        {nullptr, {"ExpressionVC"}, true, false},
        {45, {"ExpressionVC"}, false, false},
        {46, {"ExpressionVC", "GRExpressionDetailCollectionViewController"}, false, false},
    };
    for (const Case& c : cases) {
        test::UiDriver d;
        host = nullptr;
        auto e = sub(d);
        theme(c.exp);
        e->openTieZhiVC();
        d.advance(0.5);
        auto nav = std::dynamic_pointer_cast<ui::NavigationController>(host->presentedViewController());
        ASSERT_TRUE(nav) << c.exp.dump();
        std::vector<std::string> types;
        for (auto& s : nav->viewControllers()) types.emplace_back(s->typeName());
        EXPECT_EQ(types, c.stack) << c.exp.dump();
        EXPECT_EQ(host->presented, c.byParent ? 1 : 0) << c.exp.dump();
        EXPECT_EQ(AppState::shared().dictionaryForThemeCamera().contains("AppTopicExp"), c.keysKept) << c.exp.dump();
        if (c.exp == 45) {
            EXPECT_EQ(AppState::shared().downloadedExpCatId, 45);
        }
        auto first = e->expVC();
        host->dismissViewControllerAnimated(false);
        d.settle();
        // The second opening takes the default path with the same picker.
        e->openTieZhiVC();
        d.advance(0.5);
        EXPECT_EQ(host->presented, c.byParent ? 2 : 1) << c.exp.dump();
        if (c.byParent) {
            EXPECT_EQ(e->expVC(), first);
        }
        host->dismissViewControllerAnimated(false);
        d.settle();
    }
}

TEST_F(EditPictureSubTest, TheTwelfthStickerIsRefused) {
    test::UiDriver d;
    auto e = sub(d);
    for (int i = 0; i < 12; ++i) e->shouldGetExpression(gfx::Image::filled(20, 20, gfx::Color::black()));
    EXPECT_EQ(stickers(*e), 11u);
    EXPECT_TRUE(d.findText("不能再添加了"));
}

TEST_F(EditPictureSubTest, AStickerFromThePackageDetailReachesOnlyTheEditorThatOpenedThePicker) {
    test::UiDriver d;
    auto a = sub(d);
    auto b = sub(d);
    theme(nullptr);
    const gfx::Image sticker = gfx::Image::filled(20, 20, gfx::Color::black());
    auto post = [&] {
        base::NotificationCenter::defaultCenter().post("NOTICE_TIE_TIE_ZHAO_PIAN", nullptr, nlohmann::json::object(),
                                                       sticker);
    };
    post();
    EXPECT_EQ(stickers(*a) + stickers(*b), 0u);  // no picker is up
    b->openTieZhiVC();
    d.advance(0.5);
    post();
    EXPECT_EQ(stickers(*a), 0u);
    EXPECT_EQ(stickers(*b), 1u);
    host->dismissViewControllerAnimated(false);
    d.settle();
    post();
    EXPECT_EQ(stickers(*b), 1u);
}

TEST_F(EditPictureSubTest, PlacingTheCanvasAgainKeepsItsLayers) {
    test::UiDriver d;
    auto e = sub(d, {0, 50, 320, 240});
    e->addExpressionToVidOra(gfx::Image::filled(20, 20, gfx::Color::black()));
    e->setBackView({10, 0, 300, 300});
    EXPECT_EQ(e->backEditView()->frame(), gfx::Rect(10, 0, 300, 300));
    EXPECT_EQ(e->backEditView()->jEditView()->frame(), gfx::Rect(0, 0, 300, 300));
    EXPECT_EQ(stickers(*e), 1u);
}

}  // namespace
