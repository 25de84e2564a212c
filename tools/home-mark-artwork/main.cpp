// home-mark-artwork: draws the daily check-in reminders of the first-generation home.
//
//   build/tools/home-mark-artwork/home-mark-artwork [resources folder]   (default: <source>/resources)
//
// mark_normal_home     a new check-in activity, 260 x 350 pt: a card with a calendar, the
//                      invitation, and "再等等" / "去打卡" along its bottom quarter
// mark_history_home    an unfinished check-in: the same card with two blanks for the days done
//                      (right of centre, 48 % down) and the days still to go (a quarter in,
//                      55 % down), where the screen puts its numbers
//
// The screen stretches the card to 13/18 of the screen width and 201/368 of its height and
// lays its two buttons over the bottom 80 pt, so the button band is the bottom 90 pt here.
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/gfx/Context.h"
#include "platform/gfx/Font.h"
#include "platform/gfx/Path.h"
#include "../ArtworkFiles.h"
#include "platform/base/SourceTree.h"

namespace {

using artwork::stroke;
using artwork::writePng;

constexpr double kScale = 2;
constexpr double kWidth = 260;
constexpr double kHeight = 350;
constexpr double kBandTop = 260;
const gfx::Color kCoral = gfx::Color::fromRGB255(245, 123, 110);
const gfx::Color kPale = gfx::Color::fromRGB255(253, 228, 224);
const gfx::Color kInk = gfx::Color::fromRGB255(60, 60, 64);
const gfx::Color kGrey = gfx::Color::fromRGB255(140, 140, 146);
const gfx::Color kLine = gfx::Color::fromRGB255(225, 225, 230);

void text(gfx::Context& ctx, const std::string& s, const gfx::Rect& rect, const gfx::Font& font, const gfx::Color& color,
          gfx::TextAlignment alignment = gfx::TextAlignment::Center) {
    gfx::TextStyle style;
    style.font = font;
    style.color = color;
    style.alignment = alignment;
    style.maxLines = 1;
    ctx.drawText(s, rect, style);
}

// The card, its calendar band, the title and the two buttons' band.
std::unique_ptr<gfx::Context> card(const std::string& title) {
    auto ctx = gfx::Context::create({kWidth, kHeight}, kScale);
    ctx->setFillColor(gfx::Color::white());
    ctx->fillPath(gfx::Path::roundedRect({0, 0, kWidth, kHeight}, 14));
    ctx->setFillColor(kCoral);
    ctx->fillPath(gfx::Path::roundedRect({0, 0, kWidth, 104}, 14, gfx::RectCornerTopLeft | gfx::RectCornerTopRight));
    // A calendar page with a tick.
    const gfx::Rect page{100, 24, 60, 56};
    ctx->setFillColor(gfx::Color::white());
    ctx->fillPath(gfx::Path::roundedRect(page, 8));
    ctx->setFillColor(kPale);
    ctx->fillRect({page.x(), page.y() + 14, page.width(), 2});
    for (double x : {page.x() + 14, page.x() + page.width() - 18}) {
        ctx->setFillColor(kInk);
        ctx->fillPath(gfx::Path::roundedRect({x, page.y() - 6, 4, 14}, 2));
    }
    gfx::Path tick;
    tick.moveTo({page.x() + 17, page.y() + 35});
    tick.lineTo({page.x() + 26, page.y() + 44});
    tick.lineTo({page.x() + 44, page.y() + 25});
    stroke(*ctx, tick, kCoral, 5);
    text(*ctx, title, {0, 118, kWidth, 24}, gfx::Font::boldSystem(18), kInk);
    // The buttons' band: the screen's two halves lie over it.
    ctx->setFillColor(kLine);
    ctx->fillRect({0, kBandTop, kWidth, 1});
    ctx->fillRect({kWidth / 2, kBandTop + 18, 1, kHeight - kBandTop - 36});
    text(*ctx, "再等等", {0, kBandTop + 34, kWidth / 2, 22}, gfx::Font::system(17), kGrey);
    text(*ctx, "去打卡", {kWidth / 2, kBandTop + 34, kWidth / 2, 22}, gfx::Font::boldSystem(17), kCoral);
    return ctx;
}

gfx::Image drawNewActivity() {
    auto ctx = card("新上线打卡活动");
    const gfx::Font font = gfx::Font::system(14);
    text(*ctx, "每天来打一次卡", {0, 162, kWidth, 20}, font, kGrey);
    text(*ctx, "坚持下来就有限定奖励！", {0, 188, kWidth, 20}, font, kGrey);
    return ctx->makeImage();
}

// A pale box behind the screen's 15-point number label at (x, y) of the stretched card.
void blank(gfx::Context& ctx, double x, double y) {
    ctx.setFillColor(kPale);
    ctx.fillPath(gfx::Path::roundedRect({x - 1, y - 1, 19, 19}, 4));
}

gfx::Image drawUnfinished() {
    auto ctx = card("未完成的打卡");
    const gfx::Font font = gfx::Font::system(14);
    const double doneX = kWidth * 0.5418060, doneY = kHeight * 0.4784411;
    const double leftX = kWidth * 0.2541806, leftY = kHeight * 0.5497512;
    blank(*ctx, doneX, doneY);
    blank(*ctx, leftX, leftY);
    text(*ctx, "本期已打卡", {0, doneY, doneX - 4, 18}, font, kGrey, gfx::TextAlignment::Right);
    text(*ctx, "天", {doneX + 21, doneY, 40, 18}, font, kGrey, gfx::TextAlignment::Left);
    text(*ctx, "还差", {0, leftY, leftX - 4, 18}, font, kGrey, gfx::TextAlignment::Right);
    text(*ctx, "天就能领取奖励", {leftX + 21, leftY, kWidth - leftX - 21, 18}, font, kGrey, gfx::TextAlignment::Left);
    text(*ctx, "别让连续打卡断掉哦", {0, 222, kWidth, 20}, gfx::Font::system(13), kCoral);
    return ctx->makeImage();
}

}  // namespace

int main(int argc, char** argv) {
    const std::filesystem::path root = argc > 1 ? argv[1] : base::sourceTreeRoot() / "resources";
    const std::filesystem::path dir = root / "home";
    std::filesystem::create_directories(dir);
    bool ok = writePng(dir / "mark_normal_home@2x.png", drawNewActivity());
    ok = writePng(dir / "mark_history_home@2x.png", drawUnfinished()) && ok;
    if (!ok) std::fprintf(stderr, "home-mark-artwork: some pictures could not be written\n");
    return ok ? 0 : 1;
}
