// The earlier topic screens' pictures: the wide placeholder, the sticker package buttons, the
// check-in block's avatar placeholder and the two reminder cards after publishing.
#include <string>

#include "platform/gfx/AttributedString.h"
#include "platform/gfx/Context.h"
#include "platform/gfx/Font.h"
#include "platform/gfx/Path.h"
#include "../ArtworkFiles.h"

namespace {

using artwork::stroke;

constexpr double kFirstScale = 2;
const gfx::Color kFirstCoral = gfx::Color::fromRGB255(245, 123, 110);
const gfx::Color kFirstGrey = gfx::Color::fromRGB255(120, 118, 118);

// Centred across the 320-pt width: the 40-pt frame starts at x 140, so its middle is at x 160, and
// the hill line is drawn inside it.
gfx::Image drawWidePlaceholder() {
    auto ctx = gfx::Context::create({320, 124}, kFirstScale);
    ctx->setFillColor(gfx::Color::fromRGB255(230, 230, 230));
    ctx->fillRect({0, 0, 320, 124});
    gfx::Path frame = gfx::Path::roundedRect({140, 42, 40, 32}, 4);
    stroke(*ctx, frame, gfx::Color::fromRGB255(200, 200, 206), 2);
    gfx::Path hill;
    hill.moveTo({144, 70});
    hill.lineTo({156, 56});
    hill.lineTo({164, 64});
    hill.lineTo({170, 58});
    hill.lineTo({176, 70});
    stroke(*ctx, hill, gfx::Color::fromRGB255(200, 200, 206), 2);
    return ctx->makeImage();
}

// The check-in block's avatar while the user's own loads: a head and shoulders on light grey,
// 40 × 40 points (the block rounds its corners).
gfx::Image drawAvatarPlaceholder() {
    auto ctx = gfx::Context::create({40, 40}, kFirstScale);
    ctx->setFillColor(gfx::Color::fromRGB255(230, 230, 230));
    ctx->fillRect({0, 0, 40, 40});
    ctx->setFillColor(gfx::Color::fromRGB255(200, 200, 206));
    // The head is a 14-pt circle centred on x 20, the canvas's middle.
    ctx->fillPath(gfx::Path::ellipse({13, 8, 14, 14}));
    gfx::Path shoulders;
    shoulders.moveTo({7, 40});
    // From the bottom left, addArcToPoint rounds each shoulder at (7,25) and (33,25) with radius
    // 8. The path then drops to (33,40) and closes along the bottom edge.
    shoulders.addArcToPoint({7, 25}, {20, 25}, 8);
    shoulders.addArcToPoint({33, 25}, {33, 40}, 8);
    shoulders.lineTo({33, 40});
    shoulders.close();
    ctx->fillPath(shoulders);
    return ctx->makeImage();
}

// Chooses which sign drawFaceButton adds at the button's lower right.
enum class FaceMark { Download, Update, Gained };

// A round face with a small mark: an arrow down (download), a turn (update) or a tick (have
// it). The header's kind is coral on white, the floating kind white on coral.
gfx::Image drawFaceButton(FaceMark mark, bool floating) {
    // The canvas is 32 wide for a 28-pt face area so the mark, drawn at x 22 to 30, fits beside
    // the 18-pt face at x 6 to 24.
    auto ctx = gfx::Context::create({32, 28}, kFirstScale);
    const gfx::Color ink = floating ? gfx::Color::white() : kFirstCoral;
    // Only the floating kind gets the coral disc; the header kind draws the face straight onto an
    // unfilled background.
    if (floating) {
        ctx->setFillColor(kFirstCoral);
        ctx->fillEllipse({2, 0, 28, 28});
    }
    gfx::Path face;
    face.addEllipse({6, 4, 18, 18});
    stroke(*ctx, face, ink, 1.6);
    ctx->setFillColor(ink);
    ctx->fillEllipse({10.5, 10, 2.4, 2.4});
    ctx->fillEllipse({17, 10, 2.4, 2.4});
    gfx::Path smile;
    smile.moveTo({11, 16});
    smile.lineTo({15, 18});
    smile.lineTo({19, 16});
    stroke(*ctx, smile, ink, 1.4);
    gfx::Path sign;
    // All three signs sit in the band x 22 to 30, y 14 to 25, overlapping the face's right edge.
    switch (mark) {
        case FaceMark::Download:
            sign.moveTo({26, 14});
            sign.lineTo({26, 24});
            sign.moveTo({23, 21});
            sign.lineTo({26, 24});
            sign.lineTo({29, 21});
            break;
        case FaceMark::Update:
            sign.moveTo({23, 19});
            sign.lineTo({26, 15});
            sign.lineTo({29, 19});
            sign.moveTo({26, 15});
            sign.lineTo({26, 25});
            break;
        case FaceMark::Gained:
            sign.moveTo({22, 20});
            sign.lineTo({25, 23});
            sign.lineTo({30, 16});
            break;
    }
    stroke(*ctx, sign, ink, 1.8);
    return ctx->makeImage();
}

// Bold text centred across the whole width, in a box that starts at y and is 1.6 times the font
// size tall.
void drawCardText(gfx::Context& ctx, const std::string& text, double y, double size, const gfx::Color& color, double width) {
    gfx::AttributedString line(text, gfx::Font::boldSystem(size));
    line.setColor(color);
    gfx::ParagraphStyle centred;
    centred.alignment = gfx::TextAlignment::Center;
    line.setParagraphStyle(centred);
    ctx.drawText(line, {0, y, width, size * 1.6});
}

// The reminder card: 260 × 310 points (the overlay scales it), a title, a line of text and two
// buttons along the bottom 80 points.
gfx::Image drawReminderCard(bool success) {
    const double w = 260, h = 310;
    auto ctx = gfx::Context::create({w, h}, kFirstScale);
    ctx->setFillColor(gfx::Color::white());
    ctx->fillPath(gfx::Path::roundedRect({0, 0, w, h}, 14));
    ctx->setFillColor(kFirstCoral);
    // This rounded rect also rounds the header's lower corners, so the plain rect from y 60 to 90
    // squares them off again.
    ctx->fillPath(gfx::Path::roundedRect({0, 0, w, 90}, 14));
    ctx->fillRect({0, 60, w, 30});
    drawCardText(*ctx, success ? "打卡完成!" : "今日打卡成功", 30, 22, gfx::Color::white(), w);
    if (success) {
        drawCardText(*ctx, "限量版表情包已经为你准备好了", 140, 14, kFirstGrey, w);
    } else {
        // The screen writes the number of days into the gap after "还差".
        gfx::AttributedString line("还差", gfx::Font::boldSystem(15));
        line.setColor(kFirstGrey);
        // The gap is anchored at w × 0.5418 ≈ 140.9 and h × 0.4851 ≈ 150.4. "还差" ends at the
        // anchor (x 104.9 to 140.9) and the rest starts 18 pt later at x 158.9, leaving an 18-pt
        // gap; both boxes' tops are at y ≈ 147.4.
        ctx->drawText(line, {w * 0.5418 - 36, h * 0.4851 - 3, 36, 24});
        gfx::AttributedString rest("天完成打卡", gfx::Font::boldSystem(15));
        rest.setColor(kFirstGrey);
        ctx->drawText(rest, {w * 0.5418 + 18, h * 0.4851 - 3, 100, 24});
        drawCardText(*ctx, "坚持每天打卡才能拿到奖励哦", 190, 12, kFirstGrey, w);
    }
    ctx->setFillColor(gfx::Color::fromRGB255(238, 238, 238));
    // A one-point line across the top of the 80-pt button strip (y 230) and a one-point divider
    // down its middle at x 130.
    ctx->fillRect({0, h - 80, w, 1});
    ctx->fillRect({w / 2, h - 80, 1, 80});
    gfx::AttributedString left("关闭", gfx::Font::system(16));
    left.setColor(kFirstGrey);
    gfx::AttributedString right(success ? "去领取" : "知道了", gfx::Font::boldSystem(16));
    right.setColor(kFirstCoral);
    gfx::ParagraphStyle centred;
    centred.alignment = gfx::TextAlignment::Center;
    left.setParagraphStyle(centred);
    right.setParagraphStyle(centred);
    // Each label is centred in half the card's width, in a 26-pt box at y 258 near the strip's
    // middle of 270.
    ctx->drawText(left, {0, h - 52, w / 2, 26});
    ctx->drawText(right, {w / 2, h - 52, w / 2, 26});
    return ctx->makeImage();
}

}  // namespace

// Writes all ten pictures into dir, which must already exist, as the caller creates it. Returns
// false if any write failed, after still trying the rest.
bool drawFirstGenerationArt(const std::filesystem::path& dir) {
    bool ok = true;
    auto put = [&](const std::string& name, const gfx::Image& image) {
        ok = artwork::writePng(dir / (name + "@2x.png"), image) && ok;
    };
    put("grey_placeholder_W", drawWidePlaceholder());
    put("versionIcon", drawAvatarPlaceholder());
    put("face_download", drawFaceButton(FaceMark::Download, false));
    put("face_download_b", drawFaceButton(FaceMark::Download, true));
    put("face_update", drawFaceButton(FaceMark::Update, false));
    put("face_update_b", drawFaceButton(FaceMark::Update, true));
    put("face_gain_d", drawFaceButton(FaceMark::Gained, false));
    put("face_gain_w", drawFaceButton(FaceMark::Gained, true));
    put("mark_success", drawReminderCard(true));
    put("mark_surplus_time", drawReminderCard(false));
    return ok;
}
