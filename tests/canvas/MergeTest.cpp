#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>

#include "canvas/CanvasFixture.h"
#include "canvas/CanvasMerge.h"
#include "canvas/MergeLayerPictures.h"
#include "platform/gfx/Context.h"
#include "platform/gfx/Jpeg.h"
#include "platform/gfx/PangoTextMeasurer.h"
#include "platform/gfx/Png.h"
#include "support/TestEnv.h"

namespace canvas_test {
namespace {

using gfx::Color;
using gfx::Point;
using gfx::Rect;

gfx::Image ringPicture(int side, const Color& ring) {
    auto c = gfx::Context::create({double(side), double(side)}, 1.0);
    c->setFillColor(ring);
    c->fillRect({0, 0, double(side), double(side)});
    c->clearRect({side * 0.05, side * 0.05, side * 0.9, side * 0.9});
    return c->makeImage();
}

TEST_F(CanvasScreen, MergeDrawsPhotoFrameAndLayersScaledWithoutHandles) {
    const Color grey = Color::fromRGB255(128, 128, 128), blue = Color::blue(), green = Color::fromRGB255(40, 160, 90);
    canvas->setPictureImage(gfx::Image::filled(100, 100, grey));
    canvas->setRahmenImage(ringPicture(100, blue));
    canvas->addExpression(picture(200, 200, green));  // picture (137.5, 137.5)-(237.5, 237.5)
    canvas->addTextDialog(1);
    auto frame = topFrame();
    ASSERT_FALSE(frame->deleteImageView()->isHidden());

    const gfx::Image merged = canvas::mergeCanvas(*canvas, 750, 750);
    ASSERT_EQ(merged.pixelWidth(), 750);
    ASSERT_EQ(merged.pixelHeight(), 750);
    EXPECT_TRUE(frame->deleteImageView()->isHidden());
    EXPECT_EQ(merged.colorAt(10, 10), blue);             // frame picture over the photo
    EXPECT_EQ(merged.colorAt(600, 400), grey);           // the photo
    EXPECT_EQ(merged.colorAt(2 * 140, 2 * 200), green);  // the sticker at twice its points
    EXPECT_EQ(merged.colorAt(2 * 136, 2 * 200), grey);   // ... and no further
    EXPECT_EQ(merged.colorAt(2 * 125, 2 * 125), grey);   // its delete handle is not drawn
    EXPECT_EQ(merged.colorAt(2 * 40, 2 * 31), Color::black());  // the bubble's outline
    EXPECT_EQ(merged.colorAt(2 * 35, 2 * 60), Color::white());  // its box

    // Another photo for the per-picture editor; nothing set on the canvas changes.
    const gfx::Image other = canvas::mergeCanvas(*canvas, 300, 300, gfx::Image::filled(10, 10, Color::red()));
    EXPECT_EQ(other.colorAt(280, 150), Color::red());
    EXPECT_TRUE(canvas::mergeCanvas(*canvas, 0, 300).isNull());
}

// The merge draws content only: a bubble still being typed into (its caret on the screen)
// merges exactly as the same text never edited, and the merge leaves the editing as it was.
TEST_F(CanvasScreen, ABubbleStillBeingEditedMergesAsTheSameTextNeverEdited) {
    const Color grey = Color::fromRGB255(128, 128, 128);
    canvas->setPictureImage(gfx::Image::filled(100, 100, grey));
    canvas->addTextDialog(1);
    auto edited = topFrame();
    tap(edited->textFremeRect().center());
    ASSERT_TRUE(edited->mTextView()->isFirstResponder());
    edited->mTextView()->insertText("喵喵喵1");
    tap(edited->textFremeRect().center());  // the caret moves into the text
    ASSERT_TRUE(edited->mTextView()->isFirstResponder());
    const gfx::Image whileEditing = canvas::mergeCanvas(*canvas, 750, 750);
    EXPECT_TRUE(edited->mTextView()->isFirstResponder());

    auto plain = std::make_shared<VidOraEditView>(Rect(0, 0, 375, 375));
    plain->setPictureImage(gfx::Image::filled(100, 100, grey));
    plain->addTextDialog(1);
    auto frame = std::dynamic_pointer_cast<JTextFrameView>(plain->jEditView()->subviews().back());
    // The same text through the same path (rows, scrolling), never in editing.
    frame->mTextView()->setText("");
    frame->mTextView()->insertText("喵喵喵1");
    ASSERT_FALSE(frame->mTextView()->isEditing());
    const gfx::Image neverEdited = canvas::mergeCanvas(*plain, 750, 750);
    ASSERT_EQ(whileEditing.pixelWidth(), neverEdited.pixelWidth());
    int differing = 0;
    for (int y = 0; y < 750; ++y) {
        for (int x = 0; x < 750; ++x) differing += whileEditing.pixelARGB(x, y) != neverEdited.pixelARGB(x, y);
    }
    EXPECT_EQ(differing, 0);
}

// Draws the canvas with one bubble of each style (and two stickers) as people see it, at
// one and a half times its points; ZGB_CANVAS_SAMPLE names a file to keep it in.
TEST(CanvasSample, OneBubbleOfEachStyle) {
    gfx::TextMeasurer::setCurrent(std::make_shared<gfx::PangoTextMeasurer>());
    auto canvas = std::make_shared<VidOraEditView>(Rect(0, 0, 440, 440));
    auto photo = gfx::Context::create({440, 440}, 1.0);
    photo->setFillColor(Color::fromRGB255(150, 196, 226));
    photo->fillRect({0, 0, 440, 300});
    photo->setFillColor(Color::fromRGB255(110, 168, 96));
    photo->fillRect({0, 300, 440, 140});
    photo->setFillColor(Color::fromRGB255(252, 236, 150));
    photo->fillEllipse({360, 24, 56, 56});
    canvas->setPictureImage(photo->makeImage());

    const struct {
        int mode;
        const char* text;
        Point box;  // top left of the text box
        Point tip;  // relative to it
    } bubbles[] = {
        {1, "你好!", {40, 40}, {-10, 70}},           {3, "今天天气真好", {262, 40}, {140, 60}},
        {4, "我们去哪儿?", {40, 150}, {20, 75}},     {2, "白色的字 <b>", {262, 150}, {0, 0}},
        {5, "鸡蛋", {40, 250}, {0, 0}},              {6, "汪汪汪汪汪汪汪", {262, 250}, {0, 0}},
        {7, "喵~", {40, 360}, {0, 0}},               {8, "哇!", {262, 360}, {0, 0}},
    };
    auto& layers = *canvas->jEditView();
    for (const auto& b : bubbles) {
        canvas->addTextDialog(b.mode);
        auto frame = std::dynamic_pointer_cast<JTextFrameView>(layers.subviews().back());
        JTextFramePoint g{b.box, {b.box.x + 124, b.box.y}, {b.box.x, b.box.y + 37}, {b.box.x + 124, b.box.y + 37},
                          b.box + b.tip};
        frame->setPoint(g);
        frame->mTextView()->setText(b.text);
        frame->setRowCount(std::string(b.text).size() > 18 ? 2 : 1);
    }
    canvas->addExpression(ringPicture(120, Color::fromRGB255(230, 90, 60)));
    layers.subviews().back()->setCenter({200, 330});
    canvas->addExpression(ringPicture(90, Color::fromRGB255(90, 60, 200)));
    layers.subviews().back()->setCenter({220, 110});
    layers.subviews().back()->setTransform(gfx::AffineTransform::makeRotation(0.3));

    const gfx::Image merged = canvas::mergeCanvas(*canvas, 660, 660);
    const auto png = gfx::Png::encode(merged);
    ASSERT_FALSE(png.empty());
    const char* keep = std::getenv("ZGB_CANVAS_SAMPLE");
    const std::filesystem::path out = keep ? std::filesystem::path(keep) : test::tempDir() / "canvas-sample.png";
    std::ofstream(out, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    gfx::TextMeasurer::setCurrent(nullptr);
}


// The editor's merge drawn in bands on several threads is the one-thread merge pixel for
// pixel, and its JPEG (encoded while the bands are drawn) is the bytes of encoding that.
TEST(CanvasMergeBands, SplitAndEncodedAlongsideItIsTheOneThreadMerge) {
    gfx::TextMeasurer::setCurrent(std::make_shared<gfx::PangoTextMeasurer>());
    auto canvas = std::make_shared<VidOraEditView>(Rect(0, 0, 375, 375));
    auto photo = gfx::Context::create({600, 600}, 1.0);
    photo->setFillColor(Color::fromRGB255(150, 196, 226));
    photo->fillRect({0, 0, 600, 400});
    photo->setFillColor(Color::fromRGB255(110, 168, 96));
    photo->fillEllipse({100, 300, 500, 300});
    canvas->setPictureImage(photo->makeImage());
    canvas->setRahmenImage(ringPicture(600, Color::fromRGB255(240, 200, 90, 0.7f)));
    auto& layers = *canvas->jEditView();
    for (int mode = 1; mode <= 8; ++mode) {
        canvas->addTextDialog(mode);
        auto frame = std::dynamic_pointer_cast<JTextFrameView>(layers.subviews().back());
        const Point o{mode % 2 == 1 ? 30.0 : 210.0, 40.0 + ((mode - 1) / 2) * 85};
        frame->setPoint({o, {o.x + 124, o.y}, {o.x, o.y + 37}, {o.x + 124, o.y + 37}, {o.x + 20, o.y + 70}});
        frame->mTextView()->setText("今天天气真好我们去公园玩");
        frame->setRowCount(2);
    }
    for (int i = 0; i < 4; ++i) {
        canvas->addExpression(ringPicture(120 + 20 * i, Color::fromRGB255(230, 90 + 30 * i, 60)));
        layers.subviews().back()->setCenter({80.0 + 70 * i, 90.0 + 60 * i});
        layers.subviews().back()->setTransform(gfx::AffineTransform::makeRotation(0.4 * i));
    }

    const struct {
        int side;
        gfx::Image photo;  // none: the canvas's own (a different size: drawn, not copied)
    } cases[] = {{600, {}}, {601, {}}, {600, photo->makeImage()}, {250, {}}};
    for (const auto& c : cases) {
        const gfx::Image one = canvas::mergeCanvas(*canvas, c.side, c.side, c.photo, {1});
        ASSERT_EQ(one.pixelWidth(), c.side);
        for (int workers : {2, 3, 4}) {
            const gfx::Image split = canvas::mergeCanvas(*canvas, c.side, c.side, c.photo, {workers});
            ASSERT_EQ(split.pixelWidth(), c.side);
            int differing = 0;
            for (int y = 0; y < c.side; ++y) {
                for (int x = 0; x < c.side; ++x) differing += split.pixelARGB(x, y) != one.pixelARGB(x, y);
            }
            EXPECT_EQ(differing, 0) << c.side << " px, " << workers << " workers";
        }
        const auto jpeg = canvas::mergeCanvasJpeg(*canvas, c.side, c.side, 0.7, c.photo, {4});
        // Compressed band by band: the encoder's pixels, and the same bytes on one thread.
        const gfx::Image decoded = gfx::Jpeg::decode(jpeg.jpeg);
        const gfx::Image reference = gfx::Jpeg::decode(gfx::Jpeg::encode(one, 0.7));
        ASSERT_EQ(decoded.pixelWidth(), c.side);
        int differingDecoded = 0;
        for (int y = 0; y < c.side; ++y) {
            for (int x = 0; x < c.side; ++x) differingDecoded += decoded.pixelARGB(x, y) != reference.pixelARGB(x, y);
        }
        EXPECT_EQ(differingDecoded, 0) << c.side;
        EXPECT_EQ(jpeg.jpeg, canvas::mergeCanvasJpeg(*canvas, c.side, c.side, 0.7, c.photo, {1}).jpeg) << c.side;
        ASSERT_EQ(jpeg.image.pixelWidth(), c.side);
        EXPECT_EQ(jpeg.image.pixelARGB(c.side / 2, c.side / 3), one.pixelARGB(c.side / 2, c.side / 3));
    }
    EXPECT_TRUE(canvas::mergeCanvasJpeg(*canvas, 0, 10, 0.7).jpeg.empty());
    EXPECT_GE(canvas::mergeWorkerCount({}), 1);
    EXPECT_LE(canvas::mergeWorkerCount({}), 4);
    EXPECT_EQ(canvas::mergeWorkerCount({9}), 4);
    gfx::TextMeasurer::setCurrent(nullptr);
}

// A same-size upright photo is copied, not composited: the pixels are those of drawing it
// (here the same photo stored turned, which has to be drawn).
TEST(CanvasMergeBands, ASameSizePhotoIsCopiedWithTheDrawnPixels) {
    auto canvas = std::make_shared<VidOraEditView>(Rect(0, 0, 375, 375));
    auto photo = gfx::Context::create({300, 300}, 1.0);
    for (int i = 0; i < 10; ++i) {
        photo->setFillColor(Color::fromRGB255(20 * i, 255 - 20 * i, 128, i % 3 ? 1.0f : 0.5f));
        photo->fillEllipse({i * 25.0, i * 20.0, 80, 60});
    }
    const gfx::Image upright = photo->makeImage();
    const gfx::Image storedTurned = upright.withScale(1.0, gfx::ImageOrientation::Down).fixOrientation()
                                        .withScale(1.0, gfx::ImageOrientation::Down);
    const gfx::Image copied = canvas::mergeCanvas(*canvas, 300, 300, upright, {1});
    const gfx::Image drawn = canvas::mergeCanvas(*canvas, 300, 300, storedTurned, {1});
    for (int y = 0; y < 300; y += 3) {
        for (int x = 0; x < 300; x += 3) ASSERT_EQ(copied.pixelARGB(x, y), drawn.pixelARGB(x, y)) << x << "," << y;
    }
    EXPECT_EQ(copied.pixelARGB(40, 30), upright.pixelARGB(40, 30));
}

// The canvas the way the plain view drawing gives it: photo, frame picture and the layer view
// drawn by drawViewHierarchyInRect, what the merge must look like.
gfx::Image plainDrawing(VidOraEditView& canvas, int side) {
    canvas.clearAllEditMode();
    auto c = gfx::Context::create({double(side), double(side)}, 1.0);
    const Rect all(0, 0, side, side);
    c->drawImage(canvas.backPictureImageView()->image(), all);
    if (const gfx::Image frame = canvas.rahmenImageView()->image()) c->drawImage(frame, all);
    canvas::drawViewHierarchyInRect(*canvas.jEditView(), *c, all);
    return c->makeImage();
}

// How far two pictures of one size are apart: pixels off by more than a rounding step, and
// pixels off by a clearly visible amount (a layer missing, moved or stale).
struct MergeDifference {
    int slight = 0;
    int visible = 0;
};

MergeDifference mergeDifference(const gfx::Image& a, const gfx::Image& b) {
    MergeDifference d;
    for (int y = 0; y < a.pixelHeight(); ++y) {
        for (int x = 0; x < a.pixelWidth(); ++x) {
            const std::uint32_t p = a.pixelARGB(x, y), q = b.pixelARGB(x, y);
            int most = 0;
            for (int shift = 0; shift < 32; shift += 8) {
                most = std::max(most, std::abs(int((p >> shift) & 0xff) - int((q >> shift) & 0xff)));
            }
            d.slight += most > 2;
            d.visible += most > 40;
        }
    }
    return d;
}

// A canvas with every bubble style (two rows of Chinese text), turned, mirrored and upright
// stickers and a half-transparent frame picture.
void fillBusyCanvas(VidOraEditView& canvas) {
    auto photo = gfx::Context::create({600, 600}, 1.0);
    photo->setFillColor(Color::fromRGB255(150, 196, 226));
    photo->fillRect({0, 0, 600, 400});
    photo->setFillColor(Color::fromRGB255(110, 168, 96));
    photo->fillEllipse({100, 300, 500, 300});
    canvas.setPictureImage(photo->makeImage());
    canvas.setRahmenImage(ringPicture(600, Color::fromRGB255(240, 200, 90, 0.7f)));
    auto& layers = *canvas.jEditView();
    for (int mode = 1; mode <= 8; ++mode) {
        canvas.addTextDialog(mode);
        auto frame = std::dynamic_pointer_cast<JTextFrameView>(layers.subviews().back());
        const Point o{mode % 2 == 1 ? 30.0 : 210.0, 40.0 + ((mode - 1) / 2) * 85};
        frame->setPoint({o, {o.x + 124, o.y}, {o.x, o.y + 37}, {o.x + 124, o.y + 37}, {o.x + 20, o.y + 70}});
        frame->mTextView()->setText("今天天气真好我们去公园玩");
        frame->setRowCount(2);
    }
    // Pictures at half a pixel per point are enlarged into the merge, as the shop's are into
    // the editor's; the last one is made smaller (drawn the plain way).
    for (int i = 0; i < 4; ++i) {
        const gfx::Image ring = ringPicture(60 + 10 * i, Color::fromRGB255(230, 90 + 30 * i, 60));
        canvas.addExpression(i < 3 ? ring.withScale(0.5, gfx::ImageOrientation::Up) : ringPicture(140, Color::black()));
        auto sticker = std::dynamic_pointer_cast<JExpressionView>(layers.subviews().back());
        sticker->setCenter({80.0 + 70 * i, 90.0 + 60 * i});
        sticker->setRotationAngle(0.4 * i);
        sticker->setTransform(gfx::AffineTransform::makeRotation(0.4 * i));
    }
}

// The merge composites each sticker and bubble from a picture drawn once at its place (ahead
// of it) and kept for the next merge: it looks like the layers drawn (the same within
// rounding at edges), and merging the unchanged canvas again gives the very same pixels.
TEST_F(CanvasScreen, KeptLayerPicturesLookLikeTheLayersDrawn) {
    gfx::TextMeasurer::setCurrent(std::make_shared<gfx::PangoTextMeasurer>());
    fillBusyCanvas(*canvas);
    canvas::prepareMergePictures(*canvas, 600, 600);
    const gfx::Image first = canvas::mergeCanvas(*canvas, 600, 600);
    const gfx::Image plain = plainDrawing(*canvas, 600);
    const MergeDifference d = mergeDifference(first, plain);
    EXPECT_EQ(d.visible, 0);
    EXPECT_LT(d.slight, 600 * 600 / 200);
    const gfx::Image again = canvas::mergeCanvas(*canvas, 600, 600, {}, {2});
    EXPECT_EQ(mergeDifference(first, again).slight, 0);
    const auto jpeg = canvas::mergeCanvasJpeg(*canvas, 600, 600, 0.7);
    EXPECT_EQ(mergeDifference(first, jpeg.image).slight, 0);
}

// Whatever changes between two merges shows in the second: a changed layer is drawn anew,
// never composited from its earlier picture.
TEST_F(CanvasScreen, EveryChangeBetweenMergesShowsInTheNextOne) {
    gfx::TextMeasurer::setCurrent(std::make_shared<gfx::PangoTextMeasurer>());
    fillBusyCanvas(*canvas);
    auto sticker = [this](int i) {
        std::vector<std::shared_ptr<JExpressionView>> all;
        for (const auto& v : layers().subviews()) {
            if (auto s = std::dynamic_pointer_cast<JExpressionView>(v)) all.push_back(s);
        }
        return all[static_cast<std::size_t>(i)];
    };
    auto bubble = [this](int i) {
        std::vector<std::shared_ptr<JTextFrameView>> all;
        for (const auto& v : layers().subviews()) {
            if (auto f = std::dynamic_pointer_cast<JTextFrameView>(v)) all.push_back(f);
        }
        return all[static_cast<std::size_t>(i)];
    };
    const struct {
        const char* what;
        std::function<void()> edit;
        int side;
    } edits[] = {
        {"nothing", [] {}, 600},
        {"a sticker moved", [&] { sticker(1)->setCenter({200, 250}); }, 600},
        {"a sticker moved by less than a pixel", [&] { sticker(2)->setCenter(sticker(2)->center() + Point{0.1, 0.05}); }, 600},
        {"a sticker turned", [&] { sticker(0)->setTransform(gfx::AffineTransform::makeRotation(1.1)); }, 600},
        {"a sticker resized", [&] {
             auto s = sticker(3);
             s->setTransform(gfx::AffineTransform::identity());
             s->setFrame({100, 100, 220, 220});
             s->layoutIfNeeded();
         }, 600},
        {"a sticker mirrored", [&] {
             auto s = sticker(1);
             const Point at = s->convertPointToView({33, s->bounds().height() - 33}, &layers());
             s->isLatchAtLocation(at);
             s->latchEndedAtLocation(at);
             canvas->clearAllEditMode();
         }, 600},
        {"a sticker's picture replaced", [&] {
             sticker(2)->setExpressionImage(picture(75, 45, Color::red()).withScale(0.5, gfx::ImageOrientation::Up));
         }, 600},
        {"a sticker removed", [&] { sticker(0)->removeFromSuperview(); }, 600},
        {"a sticker added", [&] {
             canvas->addExpression(ringPicture(70, Color::blue()).withScale(0.5, gfx::ImageOrientation::Up));
         }, 600},
        {"a sticker half transparent", [&] { sticker(1)->setAlpha(0.5); }, 600},
        {"a bubble's text", [&] { bubble(0)->mTextView()->setText("你好"); }, 600},
        {"a bubble's tail", [&] {
             JTextFramePoint g = bubble(2)->point();
             g.p5 = g.p5 + Point{40, 30};
             bubble(2)->setPoint(g);
         }, 600},
        {"a bubble moved", [&] {
             JTextFramePoint g = bubble(4)->point();
             for (Point* p : {&g.p1, &g.p2, &g.p3, &g.p4, &g.p5}) *p = *p + Point{-12.5, 20.25};
             bubble(4)->setPoint(g);
         }, 600},
        {"a bubble's rows", [&] { bubble(5)->setRowCount(3); }, 600},
        {"a bubble's text colour", [&] { bubble(6)->mTextView()->setTextColor(Color::red()); }, 600},
        {"a bubble hidden", [&] { bubble(7)->setHidden(true); }, 600},
        {"a bubble brought to the top", [&] { layers().bringSubviewToFront(bubble(1).get()); }, 600},
        {"the frame picture removed", [&] { canvas->setRahmenImage({}); }, 600},
        {"another size", [] {}, 450},
        {"the first size again", [] {}, 600},
    };
    canvas::prepareMergePictures(*canvas, 600, 600);
    for (const auto& e : edits) {
        e.edit();
        // Drawn ahead as the editor does after an edit: what changed is drawn anew, what did
        // not is kept (bubbles are composited only from pictures drawn ahead).
        canvas::prepareMergePictures(*canvas, e.side, e.side);
        const gfx::Image merged = canvas::mergeCanvas(*canvas, e.side, e.side);
        const gfx::Image plain = plainDrawing(*canvas, e.side);
        const MergeDifference d = mergeDifference(merged, plain);
        EXPECT_EQ(d.visible, 0) << e.what;
        EXPECT_LT(d.slight, e.side * e.side / 200) << e.what;
    }
}

// A bubble whose text is being edited gets no picture ahead of the merge: its picture could
// hold what editing shows, and the merge after the editing ended (the text unchanged) would
// composite it.
TEST_F(CanvasScreen, ABubbleBeingEditedGetsNoPictureForTheNextMerge) {
    gfx::TextMeasurer::setCurrent(std::make_shared<gfx::PangoTextMeasurer>());
    fillBusyCanvas(*canvas);
    canvas->setMergePixelSize(600, 600);
    auto frame = std::dynamic_pointer_cast<JTextFrameView>(layers().subviews().front());
    ASSERT_TRUE(frame);
    frame->setShouldEdit(true);
    ASSERT_TRUE(frame->mTextView()->isEditing());
    frame->mTextView()->insertText("你好");
    advance(0.4);  // pictures drawn ahead while the text is edited
    frame->setShouldEdit(false);
    ASSERT_FALSE(frame->mTextView()->isEditing());
    const gfx::Image merged = canvas::mergeCanvas(*canvas, 600, 600);
    const MergeDifference d = mergeDifference(merged, plainDrawing(*canvas, 600));
    EXPECT_EQ(d.visible, 0);
    EXPECT_LT(d.slight, 600 * 600 / 200);
}

// An editor's canvas draws the layer pictures of its merge once an edit ends and the user
// pauses: the merge then composites them, with the pixels it would have drawn itself. The
// pictures leave out the handles the layers show (which stay shown); a bubble whose text is
// being edited is left for the merge.
TEST_F(CanvasScreen, LayerPicturesAreDrawnWhenTheEditsPause) {
    gfx::TextMeasurer::setCurrent(std::make_shared<gfx::PangoTextMeasurer>());
    const auto& kept = canvas->mergeLayerPictures().kept;
    canvas->setPictureImage(gfx::Image::filled(600, 600, Color::fromRGB255(128, 128, 128)));
    canvas->addExpression(ringPicture(60, Color::blue()).withScale(0.5, gfx::ImageOrientation::Up));
    advance(1);
    EXPECT_TRUE(kept.empty());  // no merge size: nothing drawn ahead

    canvas->setMergePixelSize(600, 600);
    auto sticker = topSticker();
    canvas->addTextDialog(1);
    auto bubble = topFrame();
    bubble->mTextView()->setText("你好");
    advance(0.2);
    EXPECT_TRUE(kept.empty());  // not before the pause
    advance(0.2);
    ASSERT_EQ(kept.size(), 2u);
    ASSERT_TRUE(kept.count(sticker->layer().get()));
    const int stickerX = kept.at(sticker->layer().get()).picture.x;

    // The sticker dragged 50 points right (its handles show): drawn again where it went.
    drag(sticker->center(), sticker->center() + Point{50, 0});
    ASSERT_FALSE(sticker->zoomImageView()->isHidden());
    advance(0.4);
    ASSERT_TRUE(kept.count(sticker->layer().get()));
    EXPECT_EQ(kept.at(sticker->layer().get()).picture.x, stickerX + 80);  // 50 points at 1.6 pixels each
    EXPECT_TRUE(kept.count(bubble->layer().get()));

    // The bubble dragged 30 points down: drawn again there, without the handles it shows.
    const JTextFramePoint g = bubble->point();
    const int bubbleY = kept.at(bubble->layer().get()).picture.y;
    drag(g.p1 + Point{60, 15}, g.p1 + Point{60, 45});
    ASSERT_FALSE(bubble->deleteImageView()->isHidden());
    advance(0.4);
    ASSERT_TRUE(kept.count(bubble->layer().get()));
    EXPECT_EQ(kept.at(bubble->layer().get()).picture.y, bubbleY + 48);
    EXPECT_FALSE(bubble->deleteImageView()->isHidden());
    EXPECT_TRUE(kept.count(sticker->layer().get()));

    // Its text being edited: left for the merge, which then draws it.
    bubble->setShouldEdit(true);
    ASSERT_TRUE(bubble->mTextView()->isEditing());
    bubble->mTextView()->insertText("好");
    advance(0.4);
    EXPECT_FALSE(kept.count(bubble->layer().get()));
    bubble->setShouldEdit(false);

    const gfx::Image merged = canvas::mergeCanvas(*canvas, 600, 600);
    canvas->mergeLayerPictures().kept.clear();
    const gfx::Image drawnByTheMerge = canvas::mergeCanvas(*canvas, 600, 600);
    EXPECT_EQ(mergeDifference(merged, drawnByTheMerge).slight, 0);
    const MergeDifference d = mergeDifference(merged, plainDrawing(*canvas, 600));
    EXPECT_EQ(d.visible, 0);
    EXPECT_LT(d.slight, 600 * 600 / 200);
}

}  // namespace
}  // namespace canvas_test
