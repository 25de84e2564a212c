/*
 * Checks the geometry and drawing of the canvas's speech-bubble text frames, one style at a time.
 * Tail geometry is tested directly on JTextFrameView::tailBase. The other tests use the
 * CanvasScreen fixture: BubbleStyle::add puts a frame of a given style number on the canvas and
 * takes it back from the top layer, cast to the class that style should make. The picture-corner
 * styles share one table and one checker, which also grows each frame to three rows to see which
 * parts move. Pixel checks use drawFrame, which renders one frame alone onto a small transparent
 * bitmap.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "canvas/CanvasFixture.h"
#include "canvas/CanvasMerge.h"
#include "canvas/JTextFrameModelNone.h"
#include "canvas/JTextFramePinkCornerModel.h"
#include "canvas/JTextFramePicCatCornerModel.h"
#include "canvas/JTextFramePicCornerModel.h"
#include "canvas/JTextFramePicDogCornerModel.h"
#include "canvas/JTextFramePicEggCornerModel.h"
#include "canvas/JTextFramePicWowCornerModel.h"
#include "platform/gfx/Context.h"
#include "support/TestEnv.h"

namespace canvas_test {
namespace {

using gfx::Point;
using gfx::Rect;

// Starts from the geometry every new frame gets (kStart) and replaces only the tip, so between
// cases only the tail's direction changes.
JTextFramePoint withTip(Point tip) {
    JTextFramePoint g = kStart;
    g.p5 = tip;
    return g;
}

TEST(TailBase, CornersLieAcrossTheLineFromTheBoxCentreToTheTip) {
    const Point m{95, 51.5};
    const struct {
        const char* what;
        Point tip;
        double half;
        Point a, b;
    } cases[] = {
        {"new style-1 frame", {33, 107}, 12, {103.00, 60.44}, {87.00, 42.56}},
        {"level tip: vertical base", {300, 51.5}, 12, {95, 63.5}, {95, 39.5}},
        {"level tip, style 3 too", {0, 51.5}, 10, {95, 63.5}, {95, 39.5}},
        {"tip straight below: 24 across", {95, 200}, 12, {107, 51.5}, {83, 51.5}},
        {"tip straight above, style 3: 20 across", {95, 0}, 10, {105, 51.5}, {85, 51.5}},
        // The tip dragged exactly onto the centre (0 / 0): drawn like a level tip, never NaN.
        {"tip on the centre", m, 12, {95, 63.5}, {95, 39.5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Point a, b;
        // Each expected corner lies `half` from the centre (95, 51.5), across the centre-to-tip
        // line. In the first case the tip is at (-62, 55.5) from the centre; (8, 8.94) is at right
        // angles to that and has length 12. The expected values are rounded to two places, so the
        // tolerance is 0.005.
        JTextFrameView::tailBase(withTip(c.tip), c.half, a, b);
        expectPoint(a, c.a, 0.005);
        expectPoint(b, c.b, 0.005);
    }
    // Style 3's base corners of a new frame lie 10 points from the centre.
    Point a, b;
    JTextFrameView::tailBase(kStart, 10, a, b);
    // kStart's tip gives a slanted base, so this checks that the distance also holds off the axes.
    EXPECT_NEAR(std::hypot(a.x - m.x, a.y - m.y), 10, 1e-5);
    EXPECT_NEAR(std::hypot(b.x - m.x, b.y - m.y), 10, 1e-5);
}

struct BubbleStyle : CanvasScreen {
    template <class T>
    std::shared_ptr<T> add(int mode) {
        canvas->addTextDialog(mode);
        // If a style number makes a frame of another class, the cast gives a null pointer, and
        // each test's ASSERT_TRUE catches it.
        return std::dynamic_pointer_cast<T>(top());
    }
};

TEST_F(BubbleStyle, PlainTextShowsItsBorderOnlyInEditModeAndTypesWhite) {
    auto frame = add<JTextFrameModelNone>(2);
    ASSERT_TRUE(frame);
    auto& text = *frame->mTextView();
    EXPECT_EQ(text.layer()->borderWidth(), 1);
    EXPECT_EQ(text.layer()->borderColor(), gfx::Color::black());
    EXPECT_EQ(text.textColor(), gfx::Color::white());
    EXPECT_TRUE(text.backgroundColor().isClear());
    // (300, 300) lies outside the new frame's box, (33, 33) to (157, 70), so this tap leaves edit
    // mode; (95, 50) lies inside the box and brings edit mode back.
    tap({300, 300});
    EXPECT_EQ(text.layer()->borderWidth(), 0);
    tap({95, 50});
    EXPECT_EQ(text.layer()->borderWidth(), 1);
    EXPECT_EQ(text.text(), "");
    EXPECT_EQ(text.textColor(), gfx::Color::white());
}

// The rounded coral box rounds its text view from the start, before anything draws it:
// drawing changes no view (a merge draws the views on several threads at once).
TEST_F(BubbleStyle, RoundedBoxRoundsItsTextViewBeforeAnyDrawing) {
    auto frame = add<JTextFramePinkCornerModel>(3);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->mTextView()->layer()->cornerRadius(), 10);
}

TEST_F(BubbleStyle, CutCornerBandAndFaceFollowTheBox) {
    auto frame = add<JTextFramePicCornerModel>(4);
    ASSERT_TRUE(frame);
    // Bounding box of the eight vertices, grown from a zero-size rect at the first one.
    auto span = [](const std::array<Point, 8>& v) {
        Rect r(v[0], {0, 0});
        for (const Point& p : v) r = r.unionWith(Rect(p, {0, 0}));
        return r;
    };
    // The band is the box (33, 33) to (157, 70) pushed out 10 on each side; the face is the box
    // pushed out 2.
    EXPECT_EQ(span(frame->bandVertices()), Rect(23, 23, 144, 57));
    EXPECT_EQ(span(frame->faceVertices()), Rect(31, 31, 128, 41));
    frame->setRowCount(3);
    EXPECT_EQ(span(frame->bandVertices()), Rect(23, 23, 144, 103));  // down to 126, top stays
    // Index 0 lies on the top edge, 10 in from the band's left at 23; index 4 lies on the bottom
    // edge, 10 in from its right at 167.
    EXPECT_EQ(frame->bandVertices()[0], (Point{33, 23}));
    EXPECT_EQ(frame->bandVertices()[4], (Point{157, 126}));
}

// One picture-corner style: its style number, the box it should draw, the side of its square
// corner pictures, and each square's origin in a one-row frame.
struct PictureCorners {
    int mode;
    Rect box;
    double side;
    Point lt, rt, lb, rb;
};
const PictureCorners kPictureCorners[] = {
    {5, {31, 31.3, 131.5, 43.5}, 50, {-2, -5}, {142, -5}, {-2, 50}, {142, 50}},
    {6, {31.5, 27.5, 125.5, 45}, 50, {8, 1}, {142, 1}, {8, 55}, {142, 55}},
    {7, {32, 35.5, 126.2, 34}, 50, {8, -7}, {132, -7}, {8, 60}, {132, 60}},
    {8, {29, 28.5, 128.5, 46}, 40, {8, 3}, {138, 0}, {8, 55}, {133.8, 55}},
};

template <class T>
void checkCorners(const T& frame, const PictureCorners& c, double drop) {
    const auto squares = frame.cornerRects();
    // When the frame grows, only the bottom squares move: drop is added to their y, and the top
    // squares stay where they were.
    const Point origins[] = {c.lt, c.rt, {c.lb.x, c.lb.y + drop}, {c.rb.x, c.rb.y + drop}};
    for (int i = 0; i < 4; ++i) expectRect(squares[i], Rect(origins[i], {c.side, c.side}), 1e-9);
}

template <class T>
void checkPictureStyle(BubbleStyle& screen, const PictureCorners& c) {
    auto frame = screen.add<T>(c.mode);
    ASSERT_TRUE(frame);
    expectRect(frame->boxRect(), c.box, 1e-9);
    checkCorners(*frame, c, 0);
    EXPECT_FALSE(frame->leftBottomImage().isNull());
    frame->setRowCount(3);  // bottom 70 -> 116
    checkCorners(*frame, c, 46);
    // The box grows downward by the same 46 points as the bottom squares, and its top stays put.
    EXPECT_NEAR(frame->boxRect().height(), c.box.height() + 46, 1e-9);
    EXPECT_EQ(frame->boxRect().y(), c.box.y());
}

TEST_F(BubbleStyle, PictureCornerBoxesAndCornerSquares) {
    checkPictureStyle<JTextFramePicEggCornerModel>(*this, kPictureCorners[0]);
    checkPictureStyle<JTextFramePicDogCornerModel>(*this, kPictureCorners[1]);
    checkPictureStyle<JTextFramePicCatCornerModel>(*this, kPictureCorners[2]);
    checkPictureStyle<JTextFramePicWowCornerModel>(*this, kPictureCorners[3]);
    // The earlier frames were grown to three rows, but a newly added egg frame still starts at the
    // one-row height.
    EXPECT_EQ(add<JTextFramePicEggCornerModel>(5)->boxRect().height(), 43.5);
}

TEST_F(BubbleStyle, PictureCornerHiddenTailStillLatchesAndMovesOnlyTheTip) {
    auto frame = add<JTextFramePicCatCornerModel>(7);
    // The zoom handle has no superview, yet a drag starting on a new frame's tip (33, 107) still
    // catches the tail; only p5 changes, and the box corners keep kStart's values.
    EXPECT_EQ(frame->zoomImageView()->superview(), nullptr);
    drag({33, 107}, {60, 200});
    JTextFramePoint g = kStart;
    g.p5 = {60, 200};
    EXPECT_EQ(frame->point(), g);
    // The frame stays in edit mode after the drag, so its delete button shows.
    EXPECT_FALSE(frame->deleteImageView()->isHidden());
}

// Pixels of the frame drawn alone on a transparent bitmap, at scale 1.
gfx::Image drawFrame(const JTextFrameView& frame) {
    // 200 x 160 covers the box and the corner squares. The draw rect is the 375-point canvas, so
    // canvas points land on pixels one to one.
    auto c = gfx::Context::create({200, 160}, 1.0);
    canvas::drawViewHierarchyInRect(frame, *c, {0, 0, 375, 375});
    return c->makeImage();
}

TEST_F(BubbleStyle, AMissingCornerPictureIsSkipped) {
    // Only the egg set's left-top picture is there.
    const auto folder = test::tempDir() / "art";
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(gfx::Image::resourcesRoot() / "canvas" / "left_top_egg.png",
                               folder / "left_top_egg.png");
    const auto root = gfx::Image::resourcesRoot();
    gfx::Image::setResourcesRoot(folder);
    auto frame = add<JTextFramePicEggCornerModel>(5);
    // Corner pictures are loaded while the frame is built. The root can therefore be restored
    // right after add, and the three missing pictures stay null.
    gfx::Image::setResourcesRoot(root);
    ASSERT_TRUE(frame);
    EXPECT_FALSE(frame->leftTopImage().isNull());
    EXPECT_TRUE(frame->rightTopImage().isNull());
    EXPECT_TRUE(frame->leftBottomImage().isNull());
    EXPECT_TRUE(frame->rightBottomImage().isNull());
    frame->showEditMode(false);
    const gfx::Image pixels = drawFrame(*frame);
    // Something of the left-top egg shows in its square; nothing outside the box on the right.
    bool leftTop = false, rightTop = false;
    // The egg's left-top square starts at (-2, -5) and is 50 wide, so the first 30 x 30 pixels
    // fall inside it. x 165 to 189 lies right of the box edge at 162.5, where the missing
    // right-top picture would be.
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 30; ++x) leftTop = leftTop || pixels.colorAt(x, y).a > 0;
        for (int x = 165; x < 190; ++x) rightTop = rightTop || pixels.colorAt(x, y).a > 0;
    }
    EXPECT_TRUE(leftTop);
    EXPECT_FALSE(rightTop);
}

TEST_F(BubbleStyle, OutlinesStrokedBeforeTheFillShowOnlyOutside) {
    // Style 5: a 5-point outline stroked first, then filled over; style 6: filled then stroked.
    auto egg = add<JTextFramePicEggCornerModel>(5);
    egg->showEditMode(false);
    gfx::Image pixels = drawFrame(*egg);
    EXPECT_EQ(pixels.colorAt(100, 30), gfx::Color::fromRGB255(254, 234, 126));  // 1.3 above the box
    EXPECT_EQ(pixels.colorAt(100, 32), gfx::Color::fromRGB255(253, 246, 192));  // just inside
    canvas->clearAll();
    auto dog = add<JTextFramePicDogCornerModel>(6);
    dog->showEditMode(false);
    pixels = drawFrame(*dog);
    // The box edge is at 27.5: the line's inner half (27.5 to 28.5) shows over the fill.
    EXPECT_EQ(pixels.colorAt(100, 27), gfx::Color::fromRGB255(78, 17, 10));
    EXPECT_EQ(pixels.colorAt(100, 29), gfx::Color::fromRGB255(245, 183, 92));
}

}  // namespace
}  // namespace canvas_test
