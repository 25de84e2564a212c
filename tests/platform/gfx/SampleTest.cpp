/*
 * Draws a sample picture through the gfx context and checks that its layers land where they were
 * placed. A sticker is drawn into its own context at scale 2 and returned as an image.
 * sampleDrawing then places that image, turned, over a card on a tinted background. The test reads
 * single pixels of the result at point positions doubled to pixel positions, then writes the
 * picture's PNG bytes to a file.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>

#include "platform/gfx/Context.h"
#include "platform/gfx/Path.h"
#include "support/TestEnv.h"

using gfx::Color;
using gfx::Context;
using gfx::Font;
using gfx::Image;
using gfx::Path;
using gfx::Rect;
using gfx::Size;

namespace {

// A round yellow face with a caption, drawn like a sticker picture.
Image sampleSticker() {
    auto ctx = Context::create(Size{90, 90}, 2.0);
    const Path face = Path::ellipse(Rect(5, 5, 80, 80));
    // The shadow is drawn before the face's fill and stroke so that the face covers it and only
    // the offset, blurred edge shows.
    ctx->drawShadow(face, Color::black().withAlpha(0.35f), Size{0, 2}, 4);
    ctx->setFillColor(Color::fromHex(0xFFD23F));
    ctx->setStrokeColor(Color::fromHex(0x3A2E39));
    ctx->setLineWidth(3);
    ctx->drawPath(face, gfx::DrawMode::FillStroke);
    // Eyes and smile share this dark colour, so the face's stroke colour is set again here as a
    // fill.
    ctx->setFillColor(Color::fromHex(0x3A2E39));
    ctx->fillEllipse(Rect(28, 30, 8, 12));
    ctx->fillEllipse(Rect(54, 30, 8, 12));
    Path smile;
    smile.addArc({45, 48}, 18, 0.2, M_PI - 0.2, true);
    ctx->setLineCap(gfx::LineCap::Round);
    ctx->strokePath(smile);
    gfx::TextStyle caption;
    caption.font = Font::boldSystem(13);
    caption.color = Color::fromHex(0xE63946);
    caption.alignment = gfx::TextAlignment::Center;
    ctx->drawText("哈哈!", Rect(5, 66, 80, 20), caption);
    return ctx->makeImage();
}

Image sampleDrawing() {
    auto ctx = Context::create(Size{320, 200}, 2.0, true);
    ctx->setFillColor(Color::fromHex(0xEEF1F7));
    ctx->fillRect(Rect(0, 0, 320, 200));

    // A rounded, bordered card with its shadow.
    const Rect card(16, 16, 214, 142);
    ctx->drawShadow(Path::roundedRect(card, 12), Color::black().withAlpha(0.25f), Size{0, 3}, 6);
    ctx->setFillColor(Color::white());
    ctx->fillPath(Path::roundedRect(card, 12));
    ctx->drawBorder(card, 2, Color::fromHex(0xFF6F61), 12);

    // Title and an attributed paragraph: colour ranges, line spacing, tail truncation.
    ctx->drawText("漫画社区 · 今日四格", Rect(30, 28, 190, 28),
                  gfx::TextStyle{Font::boldSystem(17), Color::fromHex(0x222222)});
    gfx::AttributedString body("小猫第一次见到雪，兴奋地在院子里跑来跑去，最后把自己埋进了雪堆里😺，只露出一条尾巴。",
                               Font::system(13), Color::fromHex(0x555555));
    body.addColor(Color::fromHex(0xE63946), {0, 2});
    body.addFont(Font::boldSystem(13), {6, 2});
    body.addColor(Color::fromHex(0x1D7874), {6, 2});
    gfx::ParagraphStyle para;
    para.lineSpacing = 3;
    para.lineBreakMode = gfx::LineBreakMode::TruncateTail;
    body.setParagraphStyle(para);
    ctx->drawText(body, Rect(30, 58, 186, 80), 4);
    ctx->drawText("Helvetica 12 · 多谢", gfx::Point{30, 134}, Font::named("Helvetica", 12), Color::gray());

    // The sticker, turned and overlapping the card.
    const Image sticker = sampleSticker();
    // Saving here means the translation and rotation apply only to the sticker; the ribbon below
    // is drawn in the page's own coordinates.
    ctx->save();
    ctx->translateBy(255, 110);
    ctx->rotateBy(-18 * M_PI / 180);
    // A rect centred on the origin puts the sticker's centre at (255, 110) and turns it about that
    // centre.
    ctx->drawImage(sticker, Rect(-45, -45, 90, 90));
    ctx->restore();

    // A half-transparent ribbon with only two corners rounded.
    ctx->setAlpha(0.85);
    ctx->setFillColor(Color::fromHex(0x1D7874));
    ctx->fillPath(Path::roundedRect(Rect(16, 170, 172, 22), 10, gfx::RectCornerTopLeft | gfx::RectCornerBottomRight));
    // The alpha is put back so that the ribbon's caption is drawn fully opaque.
    ctx->setAlpha(1);
    ctx->drawText("CourierNewPSMT gfx", gfx::Point{26, 173}, Font::named("CourierNewPSMT", 13), Color::white());
    return ctx->makeImage();
}

TEST(GfxSample, RendersTheDocsPicture) {
    const Image picture = sampleDrawing();
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture.pixelWidth(), 640);
    // The context scale is 2, so a point (x, y) is read at pixel (2x, 2y).
    auto at = [&](double x, double y) { return picture.pixelARGB(static_cast<int>(x * 2), static_cast<int>(y * 2)); };
    EXPECT_EQ(at(5, 5), 0xFFEEF1F7u);          // background
    EXPECT_EQ(at(17, 80), 0xFFFF6F61u);        // the card's border
    EXPECT_EQ(at(24, 150), 0xFFFFFFFFu);       // inside the card
    // The alpha byte is masked off. The point (255, 100) is 10 points above the sticker's centre;
    // undoing the −18° turn puts it near (48, 35.5) in the sticker's coordinates, between the eyes
    // and inside the face.
    EXPECT_EQ(at(255, 100) & 0xFFFFFFu, 0xFFD23Fu);  // the sticker's face near its centre

    // The picture a newcomer sees in docs/; written there when asked to.
    const char* out = std::getenv("ZGB_GFX_SAMPLE_PNG");
    // An environment variable chooses where the PNG goes; without it, the PNG goes to the test's
    // temporary directory.
    const auto path = out ? std::filesystem::path(out) : test::tempDir() / "gfx-sample.png";
    const auto png = picture.pngData();
    ASSERT_FALSE(png.empty());
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png.data()),
                                                static_cast<std::streamsize>(png.size()));
    EXPECT_TRUE(std::filesystem::exists(path));
}

}  // namespace
