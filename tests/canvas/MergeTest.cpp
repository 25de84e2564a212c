#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "canvas/CanvasFixture.h"
#include "canvas/CanvasMerge.h"
#include "platform/gfx/Context.h"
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

}  // namespace
}  // namespace canvas_test
