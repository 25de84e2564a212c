/*
 * Captures screenshots of the multi-picture flow over the sample photos shipped in the source
 * tree. The test replaces the fixture library with that copy, ticks three photos and shoots the
 * picker, then the full-screen view. It closes that view with a centre tap, confirms into the
 * editor, adds a sticker and a text bubble to the first picture and shoots the result.
 */
#include "MultiPictureFixture.h"
#include "platform/base/SourceTree.h"

namespace publish_test {
namespace {

// The picker over the sample albums with three photos ticked, and the editor with a sticker
// and a bubble on the first one (pictures to $ZGB_SNAPSHOT_DIR).
TEST_F(MultiPictureTest, Screenshots) {
    const auto samples = base::sourceTreeRoot() / "resources/sample-photos";
    std::filesystem::remove_all(root);
    std::filesystem::copy(samples, root, std::filesystem::copy_options::recursive);
    test::UiDriver d;
    openPicker(d);
    tick(d, 1);
    tick(d, 2);
    tick(d, 5);
    const gfx::Image pickerShot = d.screenshot(shotPath("publish-multi-picker.png"));
    ASSERT_TRUE(pickerShot);
    // The picker shot is 750 pixels wide.
    EXPECT_EQ(pickerShot.pixelWidth(), 750);
    d.tapItem(*picker->libraryCollectionView, 0, 2);
    d.advance(0.5);
    ASSERT_TRUE(std::dynamic_pointer_cast<LibraryAllScreenVC>(picker->presentedViewController()));
    EXPECT_TRUE(d.screenshot(shotPath("publish-multi-fullscreen.png")));
    d.tapAt({d.screenSize().width / 2, d.screenSize().height / 2});
    d.advance(1.0);
    ASSERT_FALSE(picker->presentedViewController());

    auto c = confirmAndWait(d);
    ASSERT_TRUE(c);
    d.advance(0.5);
    auto& list = *c->editPicVC->choseArray;
    ASSERT_EQ(list.size(), 3u);
    auto sub = std::dynamic_pointer_cast<EditPictureSubViewController>(list[0]->subVC);
    ASSERT_TRUE(sub && sub->backEditView());
    const gfx::Image sticker = gfx::Image::fromFile(base::sourceTreeRoot() / "resources/pemmo.bundle/images/1.png");
    // Falls back to an 80 × 80 fill if the sticker file cannot be read, so the shot still has a
    // sticker.
    sub->addExpressionToVidOra(sticker ? sticker : gfx::Image::filled(80, 80, gfx::Color::fromRGB255(250, 200, 60)));
    c->editPicVC->CameraDidSelectedTextDialog(1);
    d.advance(0.5);
    // Clears edit mode so that no selection handles show in the shot.
    sub->backEditView()->clearAllEditMode();
    const gfx::Image editorShot = d.screenshot(shotPath("publish-multi-editor.png"));
    ASSERT_TRUE(editorShot);
    // Two subviews: the sticker and the bubble.
    EXPECT_EQ(sub->backEditView()->jEditView()->subviews().size(), 2u);
}

}  // namespace
}  // namespace publish_test
