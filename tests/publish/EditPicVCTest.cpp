/*
 * Tests the multi-picture editor: the thumbnail strip with its add cell, wiggle-to-delete, how the
 * picture's shape limits what the tools open, the photo editor's results, the bubble panel, and
 * the merge into the share form down to the bytes uploaded. The fixture installs a scripted photo
 * editor for each test and removes it afterwards. open presents the editor with the first picture
 * selected, topic 31 and an activity name, and counts taps on the add cell. Helpers find, tap and
 * long-press cells in the strip by index.
 */
#include "MultiPictureFixture.h"
#include "platform/gfx/Jpeg.h"

namespace publish_test {
namespace {

class EditPicTest : public PublishTest {
protected:
    void SetUp() override {
        PublishTest::SetUp();
        photoEditor = std::make_shared<ext::StandInPhotoEditor>();
        ext::PhotoEditor::install(photoEditor);
    }
    void TearDown() override {
        ext::PhotoEditor::install(nullptr);
        PublishTest::TearDown();
    }
    // Each k gives a different fill colour, so pictures can be told apart by their pixels.
    static std::shared_ptr<PictureItem> item(int w, int h, int k = 1) {
        auto i = std::make_shared<PictureItem>();
        i->image = gfx::Image::filled(w, h, photoColor(k));
        return i;
    }
    std::shared_ptr<EditPicVC> open(test::UiDriver& d, PictureItemList items) {
        editor = std::make_shared<EditPicVC>();
        editor->choseArray = std::make_shared<PictureItemList>(std::move(items));
        // The editor expects exactly one picture to be selected when it opens, here the first.
        editor->choseArray->front()->bSelected = true;
        editor->huaTiData = topic("31");
        editor->ActivityName = "夏日";
        // Counts calls to the add block, which the add cell triggers instead of opening a picture.
        editor->blkAdd = [this] { ++adds; };
        nav = present(d, editor);
        d.settle();
        return editor;
    }
    PictureItemList squares(int n) {
        PictureItemList out;
        for (int k = 1; k <= n; ++k) out.push_back(item(300, 300, k));
        return out;
    }
    std::shared_ptr<SelectImageCell> cellAt(long index) {
        // Returns null for a cell that is not currently laid out; the cast also yields null for
        // the add cell's other types, if any.
        return std::dynamic_pointer_cast<SelectImageCell>(
            editor->libraryCollectionView->cellForItemAtIndexPath(ui::IndexPath::forItem(index, 0)));
    }
    void tapCell(test::UiDriver& d, long index) {
        d.tapItem(*editor->libraryCollectionView, 0, index);
        d.settle();
    }
    void longPressCell(test::UiDriver& d, long index) {
        auto c = cellAt(index);
        ASSERT_TRUE(c);
        // A 0.8 s press on the cell's cover counts as a long press and starts or stops the wiggle.
        d.longPress(*c->viewCover, 0.8);
        d.settle();
    }
    size_t selectedIndex() const {
        for (size_t i = 0; i < editor->choseArray->size(); ++i) {
            if ((*editor->choseArray)[i]->bSelected) return i;
        }
        // SIZE_MAX means no picture is selected.
        return SIZE_MAX;
    }

    std::shared_ptr<ext::StandInPhotoEditor> photoEditor;
    std::shared_ptr<EditPicVC> editor;
    std::shared_ptr<ui::NavigationController> nav;
    int adds = 0;
};

TEST_F(EditPicTest, TheStripHasAnAddCellBelowNinePictures) {
    struct Case {
        int pictures;
        long cells;
        bool addCell;
    };
    // The strip holds at most nine cells: 9 pictures leave no room for the add cell, while 8 and 1
    // get one extra cell at the end.
    for (const Case& c : {Case{9, 9, false}, Case{8, 9, true}, Case{1, 2, true}}) {
        test::UiDriver d;
        open(d, squares(c.pictures));
        EXPECT_EQ(editor->libraryCollectionView->numberOfItemsInSection(0), c.cells) << c.pictures;
        auto last = std::dynamic_pointer_cast<SelectImageCell>(
            editor->cellForItemAtIndexPath(*editor->libraryCollectionView, ui::IndexPath::forItem(c.cells - 1, 0)));
        ASSERT_TRUE(last);
        // The add cell is recognised by having no item.
        EXPECT_EQ(last->item == nullptr, c.addCell) << c.pictures;
        // Every picture has its editor from the start.
        for (auto& i : *editor->choseArray) EXPECT_TRUE(std::dynamic_pointer_cast<EditPictureSubViewController>(i->subVC));
    }
}

TEST_F(EditPicTest, LongPressWigglesAndATapDeletesOrStopsTheWiggle) {
    test::UiDriver d;
    open(d, squares(4));
    longPressCell(d, 2);
    EXPECT_TRUE((*editor->choseArray)[2]->bShowShake);
    EXPECT_TRUE(cellAt(2)->wiggling());
    // A long press toggles the wiggle, so pressing again stops it.
    longPressCell(d, 2);  // a second long press stops it
    EXPECT_FALSE(cellAt(2)->wiggling());
    longPressCell(d, 2);
    // Tapping another picture while one wiggles only stops the wiggle; it neither selects nor
    // deletes.
    tapCell(d, 3);  // another picture: the wiggle stops, nothing is selected
    EXPECT_FALSE((*editor->choseArray)[2]->bShowShake);
    EXPECT_EQ(selectedIndex(), 0u);
    EXPECT_EQ(editor->choseArray->size(), 4u);
    longPressCell(d, 2);
    auto doomed = (*editor->choseArray)[2];
    // Tapping the wiggling cell removes that exact item from the shared list.
    tapCell(d, 2);  // the wiggling one goes
    ASSERT_EQ(editor->choseArray->size(), 3u);
    EXPECT_EQ(std::find(editor->choseArray->begin(), editor->choseArray->end(), doomed), editor->choseArray->end());
    // With three pictures left, index 3 is the add cell.
    tapCell(d, 3);  // the add cell
    EXPECT_EQ(adds, 1);
}

TEST_F(EditPicTest, DeletingTheSelectedPictureSelectsTheFirstAndDeletingAllLeavesTheAddCell) {
    test::UiDriver d;
    open(d, squares(3));
    tapCell(d, 1);
    EXPECT_EQ(selectedIndex(), 1u);
    const auto firstImage = (*editor->choseArray)[0]->image;
    longPressCell(d, 1);
    // Deleting the selected picture moves the selection to index 0, and the large view shows the
    // first picture.
    tapCell(d, 1);
    EXPECT_EQ(selectedIndex(), 0u);
    EXPECT_EQ(editor->selectImageVIew->image().bitmap(), firstImage.bitmap());
    while (!editor->choseArray->empty()) {
        longPressCell(d, 0);
        tapCell(d, 0);
    }
    // Once every picture is gone, only the add cell remains and the large view has no image.
    EXPECT_EQ(editor->libraryCollectionView->numberOfItemsInSection(0), 1);
    EXPECT_FALSE(editor->selectImageVIew->image());
    tapCell(d, 0);
    EXPECT_EQ(adds, 1);
    // Tools do nothing without a picture.
    editor->vidoraAction();
    editor->filterAction();
    editor->dialogAction();
    EXPECT_FALSE(photoEditor->currentSession());
    EXPECT_FALSE(editor->bDialogStatus);
}

// In this table the 0.99, 1.01 and 1.33 width-to-height ratios show the notice label and limit the
// filter tool to module 1. The 0.75 and 0.5625 ratios hide the label and open modules {2, 1, 5,
// 6}.
TEST_F(EditPicTest, TheRatioGateDecidesWhatTheToolsOpen) {
    struct Case {
        int w, h;
        bool label;
        std::vector<int> filterModules;
    };
    const Case cases[] = {
        {400, 300, true, {1}},
        {300, 400, false, {2, 1, 5, 6}},
        {99, 100, true, {1}},
        {101, 100, true, {1}},
        {9, 16, false, {2, 1, 5, 6}},
    };
    for (const Case& c : cases) {
        test::UiDriver d;
        open(d, {item(c.w, c.h)});
        EXPECT_EQ(!editor->labShowAlart->isHidden(), c.label) << c.w << "x" << c.h;
        editor->filterAction();
        auto session = photoEditor->currentSession();
        ASSERT_TRUE(session);
        EXPECT_EQ(session->options().modules, c.filterModules) << c.w << "x" << c.h;
        // Saving to the album is off in both cases, and the same sixteen filters are offered,
        // starting with "Relaxed".
        EXPECT_FALSE(session->options().saveToAlbum);
        EXPECT_EQ(session->options().filters.front(), "Relaxed");
        EXPECT_EQ(session->options().filters.size(), 16u);
        if (c.label) {
            EXPECT_EQ(session->options().disabledModules, (std::vector<int>{2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
            // With the label shown, the sticker tool and the bubble tool both open the editor
            // limited to module 1, and the bubble panel stays closed.
            for (auto tool : {&EditPicVC::vidoraAction, &EditPicVC::dialogAction}) {
                ((*editor).*tool)();
                EXPECT_EQ(photoEditor->currentSession()->options().modules, std::vector<int>{1});
            }
            EXPECT_FALSE(editor->bDialogStatus);
        } else {
            EXPECT_EQ(session->options().disabledModules, (std::vector<int>{3, 4, 7, 8, 9, 10, 11}));
        }
    }
}

TEST_F(EditPicTest, ThePhotoEditorsResultReplacesThePictureAndAnErrorLeavesIt) {
    struct Case {
        bool fails;
    };
    for (const Case& c : {Case{true}, Case{false}}) {
        test::UiDriver d;
        open(d, {item(300, 400)});
        const auto before = (*editor->choseArray)[0]->image;
        // The script runs when the tool opens a session: it either fails as cancelled, or crops to
        // a square and finishes.
        photoEditor->setEditScript([c](ext::PhotoEditSession& s) {
            if (c.fails) {
                s.fail(ext::PhotoEditorErrorCancelled, "cancelled");
            } else {
                s.cropToAspect(1, 1);
                s.finish();
            }
        });
        editor->filterAction();
        d.settle();
        const auto after = (*editor->choseArray)[0]->image;
        if (c.fails) {
            // A failed session leaves the stored picture untouched.
            EXPECT_EQ(after.bitmap(), before.bitmap());
        } else {
            // A 300×400 picture cropped to 1:1 comes back as 300×300 and replaces the picture both
            // in the list and in the large view.
            EXPECT_EQ(after.pixelWidth(), 300);
            EXPECT_EQ(after.pixelHeight(), 300);
            EXPECT_EQ(editor->selectImageVIew->image().bitmap(), after.bitmap());
        }
    }
}

TEST_F(EditPicTest, TheBubbleButtonTogglesThePanelAndAStyleAddsATextFrame) {
    test::UiDriver d;
    open(d, squares(2));
    const double H = d.screenSize().height;
    editor->dialogAction();
    d.advance(0.4);
    EXPECT_TRUE(editor->bDialogStatus);
    // The open panel ends 60 points above the screen's bottom edge; the closed panel parks 60
    // below it.
    EXPECT_EQ(editor->textDialogVC->view()->frame().maxY(), H - 60);
    editor->dialogAction();
    d.advance(0.4);
    EXPECT_FALSE(editor->bDialogStatus);
    EXPECT_EQ(editor->textDialogVC->view()->frame().maxY(), H + 60);
    editor->dialogAction();
    d.advance(0.4);
    // Choosing the first style closes the panel and adds a single text frame to the first
    // picture's edit view.
    d.tapItem(*editor->textDialogVC->textDialogCollectionView(), 0, 0);
    d.advance(0.4);
    EXPECT_FALSE(editor->bDialogStatus);
    auto sub = std::dynamic_pointer_cast<EditPictureSubViewController>((*editor->choseArray)[0]->subVC);
    ASSERT_TRUE(sub && sub->backEditView());
    EXPECT_EQ(sub->backEditView()->jEditView()->subviews().size(), 1u);
}

TEST_F(EditPicTest, ConfirmMergesEveryPictureInOrderIntoThePublishForm) {
    test::UiDriver d;
    auto a = item(300, 300, 1), b = item(200, 300, 2), c = item(400, 300, 3);
    // The first clear is made before open, and the second after it, since the editor may create
    // editors for pictures when it opens.
    c->subVC = nullptr;
    open(d, {a, b, c});
    // A picture whose editor was never made (added through the overlay) goes unchanged.
    c->subVC = nullptr;
    auto sub = std::dynamic_pointer_cast<EditPictureSubViewController>(a->subVC);
    ASSERT_TRUE(sub && sub->backEditView());
    // A sticker on the first picture means at least one picture really has to be merged.
    sub->addExpressionToVidOra(gfx::Image::filled(30, 30, gfx::Color::black()));
    d.tap(*editor->confirmBtn);
    d.settle();
    d.advance(0.5);
    auto form = std::dynamic_pointer_cast<ShareUploadVC>(nav->topViewController());
    ASSERT_TRUE(form);
    // The form gets one image per picture, in order: a merged with its sticker at its own width, b
    // merged at 200 with its colour nearly unchanged, and c without an editor passed through
    // untouched.
    ASSERT_EQ(form->imageList.size(), 3u);
    EXPECT_EQ(form->imageList[0].pixelWidth(), 300);
    EXPECT_EQ(form->imageList[1].pixelWidth(), 200);
    EXPECT_EQ(form->imageList[2].bitmap(), c->image.bitmap());
    EXPECT_NEAR(redOf(form->imageList[1]), redOf(b->image), 4);
    ASSERT_TRUE(form->huaTiData);
    EXPECT_EQ(form->huaTiData->strID, "31");
    EXPECT_EQ(form->ActivityName, "夏日");
    // After confirm, c has an editor again.
    EXPECT_TRUE(c->subVC);
}

TEST_F(EditPicTest, AMergedPictureIsKeptAsItsJpegAndWhatGoesUpIsDecodedFromIt) {
    test::UiDriver d;
    // A 1600-pixel-wide picture is larger than the screen, so its preview and its stored merge
    // differ in size.
    auto a = item(1600, 1200, 1), b = item(300, 300, 2);
    open(d, {a, b});
    auto sub = std::dynamic_pointer_cast<EditPictureSubViewController>(a->subVC);
    ASSERT_TRUE(sub && sub->backEditView());
    sub->addExpressionToVidOra(gfx::Image::filled(40, 40, gfx::Color::white()));
    d.tap(*editor->confirmBtn);
    d.settle();
    d.advance(0.5);
    auto form = std::dynamic_pointer_cast<ShareUploadVC>(nav->topViewController());
    ASSERT_TRUE(form);
    ASSERT_EQ(form->imageList.size(), 2u);
    ASSERT_EQ(form->imageJpegs.size(), 2u);
    // The form shows the merge scaled to the screen's width (750 pixels: the 4/8 decode, 800), the
    // sticker on it; the merge itself stays compressed at full size.
    EXPECT_EQ(form->imageList[0].pixelWidth(), 800);
    // The white sticker shows in both the preview and the full-size decode.
    EXPECT_GT(redOf(form->imageList[0]), 240);
    ASSERT_TRUE(form->imageJpegs[0]);
    const gfx::Image full = gfx::Jpeg::decode(*form->imageJpegs[0]);
    EXPECT_EQ(full.pixelWidth(), 1600);
    EXPECT_GT(redOf(full), 240);
    // Pixel (10, 10) lies outside the sticker and must keep a's colour within 4 after compression.
    EXPECT_NEAR(static_cast<int>((full.pixelARGB(10, 10) >> 16) & 0xFF), redOf(a->image), 4);
    EXPECT_EQ(form->imageList[1].pixelWidth(), 300);

    // The post carries the full-size merge (watermarked at twice its pixels), not the preview.
    service.reply("add_mult_article", test::FakeReply::text(R"({"status":true,"result":7})"));
    d.tap("发布");
    ASSERT_TRUE(waitForAlert(d));
    const auto request = service.lastRequest();
    // The multi-picture post has six parts; part 4 holds the merged first picture.
    ASSERT_EQ(request.parts.size(), 6u);
    const auto& part = request.parts[4].bytes;
    const gfx::Image sent = gfx::Image::fromData(part, 1.0, gfx::PictureUse::LibraryPhoto);
    EXPECT_EQ(sent.pixelWidth(), 3200);
}

TEST_F(EditPicTest, BackReturnsToThePicker) {
    test::UiDriver d;
    auto root = std::make_shared<OpenerScreen>();
    auto n = present(d, root);
    editor = std::make_shared<EditPicVC>();
    editor->choseArray = std::make_shared<PictureItemList>(squares(1));
    n->pushViewController(editor, false);
    d.settle();
    // Back pops the editor, leaving only the opening screen in the navigation stack.
    d.tap(*editor->backLastBtn);
    d.advance(0.5);
    EXPECT_EQ(n->viewControllers().size(), 1u);
}

}  // namespace
}  // namespace publish_test
