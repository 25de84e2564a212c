// posts-artwork: draws the posts area's pictures.
//
//   build/tools/posts-artwork/posts-artwork [resources folder]     (default: <source>/resources)
//
// red_/green_/yellow_administrator   the author's rank badge, 28 x 14 pt
// more_newTopic                      the more button (three ringed dots; rows and the coral bar), 40 x 40 pt
// long_image                         the long-picture badge, 25 x 15 pt
// lineYellow_topic                   the topic line, 10 x 1 pt (stretched)
// com_topic                          the best comment's bubble, 60 x 40 pt (stretched)
// comLike_btn, comLiked_btn          the best comment's like, 25 x 25 pt
// best_comment                       the best-comment mark, 40 x 35 pt
// comment_face, comment_keyboard     the editor's emoji / system keyboard toggle, 30 x 30 pt
// comment_featured                   the featured reply's tag, 52 x 19 pt
// noHaveWork                         a comment author's portrait placeholder, 30 x 30 pt
// like_topic(_select), unlike_topic(_select), comment_topic, share_topic   the count bar, 24 x 24 pt
// 58                                 the share sheet's application picture, 58 x 58 pt
// allScreen_downLoad, allScreen_share   the picture viewer's save and share buttons, 65 x 65 pt
// shareBtn_topic_blank               the web page's share button, 35 x 35 pt
// my_diy_no_content_login, my_diy_no_content_unlogin   the following feed's empty states, 240 x 200 pt
// add_like_nor, add_like_press       the second-generation detail's like button, 30 x 30 pt
// focusNew, focusedNew, friendsNew   its follow icon: follow, following, mutual, 16 x 16 pt
// placeHolderImage-article (JPEG)    its picture placeholder, 100 x 100 pt
// Topic-enter                        the theme card's join button, 112.5 x 30 pt
// Praise-Click, Praise-Unclick       the first-generation like button, 30 x 30 pt
// grey_placeholder_H, grey_placeholder (JPEG)   its picture and liker placeholders, 30 x 30 pt
// Female, Male, Unknown              its gender icons, 14 x 14 pt
// recommend_star                     the recommended post's star in its picture row, 16 x 16 pt
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/base/FileManager.h"
#include "platform/gfx/Context.h"
#include "platform/gfx/Font.h"
#include "platform/gfx/Path.h"
#include "../ArtworkFiles.h"
#include "platform/base/SourceTree.h"

namespace {

using artwork::writePng;

constexpr double kScale = 2;
// Accent colour shared by the filled hearts, best-comment mark, app picture and join button.
const gfx::Color kCoral = gfx::Color::fromRGB255(247, 114, 110);
// Outline grey for unselected hearts and the comment, share, face and keyboard icons.
const gfx::Color kGrey = gfx::Color::fromRGB255(160, 160, 160);

// Centres text horizontally across the full width. Vertically, it places a box 1.4 × fontSize tall
// whose top is at (height − 1.3 × fontSize) / 2. For a 14-tall badge at size 9, the box starts at
// 1.15 and is 12.6 tall.
void centredText(gfx::Context& ctx, gfx::Size size, const std::string& word, double fontSize, const gfx::Color& color) {
    gfx::TextStyle style;
    style.font = gfx::Font::system(fontSize);
    style.color = color;
    style.alignment = gfx::TextAlignment::Center;
    ctx.drawText(word, {0, (size.height - fontSize * 1.3) / 2, size.width, fontSize * 1.4}, style);
}

// A 28 × 14 rounded label with radius-3 corners and a 9-point white word; the three rank badges
// differ only in fill and word.
gfx::Image drawBadge(const gfx::Color& fill, const std::string& word) {
    const gfx::Size size{28, 14};
    auto ctx = gfx::Context::create(size, kScale);
    ctx->setFillColor(fill);
    ctx->fillPath(gfx::Path::roundedRect({0, 0, size.width, size.height}, 3));
    centredText(*ctx, size, word, 9, gfx::Color::white());
    return ctx->makeImage();
}

// White dots ringed in dark grey: the same picture stands in white rows and on the coral bar
// (a grey dot alone vanishes on coral, a white one on white).
gfx::Image drawMore() {
    auto ctx = gfx::Context::create({40, 40}, kScale);
    for (int i = 0; i < 3; ++i) {
        // Three 5-wide dots 7 apart, at x = 11.5, 18.5 and 25.5, vertically centred (17.5 to 22.5)
        // in the 40 × 40 canvas.
        const gfx::Rect dot{11.5 + i * 7, 17.5, 5, 5};
        ctx->setFillColor(gfx::Color::fromRGB255(110, 110, 110));
        ctx->fillEllipse(dot);
        ctx->setFillColor(gfx::Color::white());
        // The white disc is inset 1.1 on each side, leaving a 1.1-wide grey ring around a 2.8-wide
        // white centre.
        ctx->fillEllipse({dot.x() + 1.1, dot.y() + 1.1, dot.width() - 2.2, dot.height() - 2.2});
    }
    return ctx->makeImage();
}

gfx::Image drawLongBadge() {
    const gfx::Size size{25, 15};
    auto ctx = gfx::Context::create(size, kScale);
    // 55% black, so the badge darkens whatever picture lies under it.
    ctx->setFillColor(gfx::Color::fromRGB255(0, 0, 0, 0.55f));
    ctx->fillPath(gfx::Path::roundedRect({0, 0, size.width, size.height}, 2));
    centredText(*ctx, size, "长图", 9, gfx::Color::white());
    return ctx->makeImage();
}

gfx::Image drawLine() {
    // One solid row, which its user stretches.
    auto ctx = gfx::Context::create({10, 1}, kScale);
    ctx->setFillColor(gfx::Color::fromRGB255(250, 205, 90));
    ctx->fillRect({0, 0, 10, 1});
    return ctx->makeImage();
}

gfx::Image drawBubble() {
    auto ctx = gfx::Context::create({60, 40}, kScale);
    // A plain rounded rectangle with radius 6.
    ctx->setFillColor(gfx::Color::fromRGB255(245, 245, 247));
    ctx->fillPath(gfx::Path::roundedRect({0, 0, 60, 40}, 6));
    return ctx->makeImage();
}

gfx::Path heart(double cx, double cy, double r) {
    gfx::Path p;
    p.moveTo({cx, cy + r * 0.95});
    p.curveTo({cx - r * 1.3, cy + r * 0.1}, {cx - r * 0.9, cy - r * 1.0}, {cx, cy - r * 0.4});
    p.curveTo({cx + r * 0.9, cy - r * 1.0}, {cx + r * 1.3, cy + r * 0.1}, {cx, cy + r * 0.95});
    p.close();
    return p;
}

gfx::Image drawHeart(double side, bool filled, bool broken) {
    auto ctx = gfx::Context::create({side, side}, kScale);
    // The radius is 0.36 of the side, and the centre sits 5% of the side below the middle. With
    // side 24: r ≈ 8.64, centre 13.2, notch at about 9.7, tip at about 21.4.
    const gfx::Path h = heart(side / 2, side / 2 + side * 0.05, side * 0.36);
    const gfx::Color color = filled ? kCoral : kGrey;
    // Selected states fill in coral; unselected ones stroke a 1.5-wide grey outline.
    if (filled) {
        ctx->setFillColor(color);
        ctx->fillPath(h);
    } else {
        ctx->setStrokeColor(color);
        ctx->setLineWidth(1.5);
        ctx->strokePath(h);
    }
    // The crack zigzags from 0.32 to 0.8 of the side through the centre line: white on a filled
    // heart, the outline grey on an empty one.
    if (broken) {
        gfx::Path crack;
        crack.moveTo({side / 2, side * 0.32});
        crack.lineTo({side * 0.44, side * 0.5});
        crack.lineTo({side * 0.56, side * 0.6});
        crack.lineTo({side / 2, side * 0.8});
        ctx->setStrokeColor(filled ? gfx::Color::white() : color);
        ctx->setLineWidth(1.5);
        ctx->strokePath(crack);
    }
    return ctx->makeImage();
}

gfx::Image drawCommentIcon() {
    auto ctx = gfx::Context::create({24, 24}, kScale);
    // A 17 × 12 rounded box, then an open tail from its bottom edge down to (7, 21) and back,
    // stroked with the same settings.
    gfx::Path p = gfx::Path::roundedRect({3.5, 5, 17, 12}, 3);
    ctx->setStrokeColor(kGrey);
    ctx->setLineWidth(1.5);
    ctx->strokePath(p);
    gfx::Path tail;
    tail.moveTo({8, 17});
    tail.lineTo({7, 21});
    tail.lineTo({12, 17});
    ctx->strokePath(tail);
    return ctx->makeImage();
}

gfx::Image drawShareIcon() {
    auto ctx = gfx::Context::create({24, 24}, kScale);
    ctx->setStrokeColor(kGrey);
    ctx->setLineWidth(1.5);
    ctx->setLineCap(gfx::LineCap::Round);
    ctx->setLineJoin(gfx::LineJoin::Round);
    // An open box whose top edge has a gap from x = 9 to 15, where the arrow rises through it;
    // round caps and joins soften the open ends.
    gfx::Path box;
    box.moveTo({9, 9});
    box.lineTo({5, 9});
    box.lineTo({5, 20});
    box.lineTo({19, 20});
    box.lineTo({19, 9});
    box.lineTo({15, 9});
    ctx->strokePath(box);
    gfx::Path arrow;
    arrow.moveTo({12, 15});
    arrow.lineTo({12, 3.5});
    arrow.moveTo({8.5, 7});
    arrow.lineTo({12, 3.5});
    arrow.lineTo({15.5, 7});
    ctx->strokePath(arrow);
    return ctx->makeImage();
}

gfx::Image drawBestMark() {
    const gfx::Size size{40, 35};
    auto ctx = gfx::Context::create(size, kScale);
    gfx::Path p;
    // Ribbon shape: a rectangle from y = 2 whose bottom edge is notched up to (20, 26) in the
    // middle.
    p.moveTo({4, 2});
    p.lineTo({36, 2});
    p.lineTo({36, 33});
    p.lineTo({20, 26});
    p.lineTo({4, 33});
    p.close();
    ctx->setFillColor(kCoral);
    ctx->fillPath(p);
    gfx::TextStyle style;
    style.font = gfx::Font::boldSystem(11);
    style.color = gfx::Color::white();
    style.alignment = gfx::TextAlignment::Center;
    // Bold 11-point text in a 16-tall band from y = 6, above the notch.
    ctx->drawText("神评", {0, 6, size.width, 16}, style);
    return ctx->makeImage();
}

gfx::Image drawFace() {
    auto ctx = gfx::Context::create({30, 30}, kScale);
    ctx->setStrokeColor(kGrey);
    ctx->setLineWidth(1.5);
    gfx::Path ring;
    ring.addEllipse({4, 4, 22, 22});
    ctx->strokePath(ring);
    ctx->setFillColor(kGrey);
    ctx->fillEllipse({10.5, 11, 3, 3});
    ctx->fillEllipse({16.5, 11, 3, 3});
    gfx::Path smile;
    // Smile arc of radius 5.5 centred at (15, 16), spanning 0.3 to π − 0.3 radians, so its ends
    // stop short of horizontal.
    smile.addArc({15, 16}, 5.5, 0.3, 3.14159 - 0.3, true);
    ctx->strokePath(smile);
    return ctx->makeImage();
}

gfx::Image drawKeyboard() {
    auto ctx = gfx::Context::create({30, 30}, kScale);
    ctx->setStrokeColor(kGrey);
    ctx->setLineWidth(1.5);
    ctx->strokePath(gfx::Path::roundedRect({3, 8, 24, 15}, 2.5));
    ctx->setFillColor(kGrey);
    for (int row = 0; row < 2; ++row) {
        // Two rows of five 2 × 2 keys on a 3.8 × 3.6 pitch, then a 10-wide space bar below.
        for (int col = 0; col < 5; ++col) ctx->fillRect({6.5 + col * 3.8, 11 + row * 3.6, 2, 2});
    }
    ctx->fillRect({10, 18.5, 10, 1.8});
    return ctx->makeImage();
}

gfx::Image drawFeaturedTag() {
    const gfx::Size size{52, 19};
    auto ctx = gfx::Context::create(size, kScale);
    ctx->setFillColor(gfx::Color::fromRGB255(245, 123, 110));
    // Radius 9.5 is half the height, giving fully rounded ends.
    ctx->fillPath(gfx::Path::roundedRect({0, 0, size.width, size.height}, 9.5));
    centredText(*ctx, size, "神回复", 11, gfx::Color::white());
    return ctx->makeImage();
}

gfx::Image drawPortraitPlaceholder() {
    auto ctx = gfx::Context::create({30, 30}, kScale);
    ctx->setFillColor(gfx::Color::fromRGB255(226, 226, 230));
    ctx->fillRect({0, 0, 30, 30});
    ctx->setFillColor(gfx::Color::fromRGB255(250, 250, 252));
    ctx->fillEllipse({10, 6, 10, 10});
    // The shoulders' ellipse reaches y = 34, past the bottom of the 30-unit canvas.
    ctx->fillEllipse({5, 18, 20, 16});
    return ctx->makeImage();
}

}  // namespace

gfx::Image drawAppPicture() {
    auto ctx = gfx::Context::create({58, 58}, kScale);
    ctx->setFillColor(kCoral);
    ctx->fillPath(gfx::Path::roundedRect({0, 0, 58, 58}, 12));
    // Same box centring as the badges: at size 34 the text box starts at (58 − 44.2) / 2 = 6.9.
    centredText(*ctx, {58, 58}, "Z", 34, gfx::Color::white());
    return ctx->makeImage();
}

// A five-pointed star, filled, with a thin darker rim so it reads on white and on pictures.
gfx::Image drawRecommendStar() {
    const double side = 16;
    auto ctx = gfx::Context::create({side, side}, kScale);
    // Outer radius 7.4, inner 0.42 × 7.4 ≈ 3.11. The top point is at cy − 7.4 and the lowest at cy
    // + 7.4 × sin 54° ≈ cy + 5.99. Moving cy down to 8.6 makes the star span 1.2 to 14.59, centred
    // near 7.9.
    const double cx = side / 2, cy = side / 2 + 0.6, outer = 7.4, inner = outer * 0.42;
    const double pi = std::acos(-1.0);
    gfx::Path star;
    // Ten vertices alternate between the outer and inner radius every 36 degrees, starting
    // straight up at −π/2.
    for (int i = 0; i < 10; ++i) {
        const double r = i % 2 == 0 ? outer : inner;
        const double a = -pi / 2 + i * pi / 5;
        const gfx::Point p{cx + r * std::cos(a), cy + r * std::sin(a)};
        if (i == 0) star.moveTo(p);
        else star.lineTo(p);
    }
    star.close();
    ctx->setFillColor(gfx::Color::fromRGB255(255, 190, 30));
    ctx->fillPath(star);
    ctx->setStrokeColor(gfx::Color::fromRGB255(225, 130, 20));
    ctx->setLineWidth(0.8);
    ctx->setLineJoin(gfx::LineJoin::Round);
    // The same path is stroked after the fill, so the 0.8-wide darker rim straddles the edge.
    ctx->strokePath(star);
    return ctx->makeImage();
}

// A white stroked arrow down into a tray (save) or up out of a box (share), on a dark disc.
gfx::Image drawViewerButton(bool save, double side, const gfx::Color& disc, const gfx::Color& line) {
    auto ctx = gfx::Context::create({side, side}, kScale);
    // Geometry is laid out on a 24-unit grid and scaled by u, line width included: 65 gives u ≈
    // 2.71, and 35 gives u ≈ 1.46.
    const double u = side / 24;
    // A fully transparent disc colour, as for shareBtn_topic_blank, skips the disc.
    if (disc.a > 0) {
        ctx->setFillColor(disc);
        ctx->fillEllipse({4 * u, 4 * u, 16 * u, 16 * u});
    }
    ctx->setStrokeColor(line);
    ctx->setLineWidth(1.4 * u);
    ctx->setLineCap(gfx::LineCap::Round);
    ctx->setLineJoin(gfx::LineJoin::Round);
    gfx::Path p;
    // Save: a shaft from 7.5 to 14.5 with a downward head, and a tray line at 16.5. Share: an open
    // box with a gap from 10.5 to 13.5 in its top edge, and an upward arrow from 13.5 to 7.
    if (save) {
        p.moveTo({12 * u, 7.5 * u});
        p.lineTo({12 * u, 14.5 * u});
        p.moveTo({9 * u, 11.5 * u});
        p.lineTo({12 * u, 14.5 * u});
        p.lineTo({15 * u, 11.5 * u});
        p.moveTo({8 * u, 16.5 * u});
        p.lineTo({16 * u, 16.5 * u});
    } else {
        p.moveTo({10.5 * u, 10.5 * u});
        p.lineTo({8.5 * u, 10.5 * u});
        p.lineTo({8.5 * u, 16.5 * u});
        p.lineTo({15.5 * u, 16.5 * u});
        p.lineTo({15.5 * u, 10.5 * u});
        p.lineTo({13.5 * u, 10.5 * u});
        p.moveTo({12 * u, 13.5 * u});
        p.lineTo({12 * u, 7 * u});
        p.moveTo({10 * u, 9 * u});
        p.lineTo({12 * u, 7 * u});
        p.lineTo({14 * u, 9 * u});
    }
    ctx->strokePath(p);
    return ctx->makeImage();
}

// An empty picture frame with a line of text under it.
gfx::Image drawEmptyState(const std::string& words) {
    const gfx::Size size{240, 200};
    auto ctx = gfx::Context::create(size, kScale);
    ctx->setStrokeColor(gfx::Color::fromRGB255(200, 200, 205));
    ctx->setLineWidth(2);
    // An 80 × 70 frame at x = 80, centred in the 240 width, with a sun disc and a stroked hill
    // line inside. The caption sits below it at y = 130.
    ctx->strokePath(gfx::Path::roundedRect({80, 40, 80, 70}, 8));
    ctx->setFillColor(gfx::Color::fromRGB255(200, 200, 205));
    ctx->fillEllipse({96, 54, 14, 14});
    gfx::Path hill;
    hill.moveTo({86, 104});
    hill.lineTo({110, 80});
    hill.lineTo({124, 94});
    hill.lineTo({134, 86});
    hill.lineTo({154, 104});
    ctx->strokePath(hill);
    gfx::TextStyle style;
    style.font = gfx::Font::system(15);
    style.color = gfx::Color::fromRGB255(150, 150, 155);
    style.alignment = gfx::TextAlignment::Center;
    ctx->drawText(words, {0, 130, size.width, 24}, style);
    return ctx->makeImage();
}

gfx::Image drawFollowIcon(int state) {
    // 0 follow (a plus), 1 following (a tick), 2 mutual (two arrows).
    auto ctx = gfx::Context::create({16, 16}, kScale);
    // State 0 strokes in coral; every other state strokes in light grey. Any state other than 0 or
    // 1 draws the two arrows.
    ctx->setStrokeColor(state == 0 ? gfx::Color::fromRGB255(245, 123, 110) : gfx::Color::fromRGB255(198, 198, 198));
    ctx->setLineWidth(1.6);
    ctx->setLineCap(gfx::LineCap::Round);
    gfx::Path mark;
    if (state == 0) {
        mark.moveTo({8, 3});
        mark.lineTo({8, 13});
        mark.moveTo({3, 8});
        mark.lineTo({13, 8});
    } else if (state == 1) {
        mark.moveTo({3, 8.5});
        mark.lineTo({6.5, 12});
        mark.lineTo({13, 4.5});
    } else {
        mark.moveTo({3, 5.5});
        mark.lineTo({13, 5.5});
        mark.lineTo({10.5, 3});
        mark.moveTo({13, 10.5});
        mark.lineTo({3, 10.5});
        mark.lineTo({5.5, 13});
    }
    ctx->strokePath(mark);
    return ctx->makeImage();
}

gfx::Image drawArticlePlaceholder() {
    const gfx::Size size{100, 100};
    auto ctx = gfx::Context::create(size, kScale);
    ctx->setFillColor(gfx::Color::fromRGB255(239, 239, 244));
    ctx->fillRect({0, 0, size.width, size.height});
    ctx->setStrokeColor(gfx::Color::fromRGB255(200, 200, 206));
    ctx->setLineWidth(2);
    // A frame centred in the 100-unit square (30–70 across, 32–68 down), with a small dot at its
    // upper left.
    ctx->strokePath(gfx::Path::roundedRect({30, 32, 40, 36}, 4));
    ctx->setFillColor(gfx::Color::fromRGB255(200, 200, 206));
    ctx->fillEllipse({38, 40, 8, 8});
    return ctx->makeImage();
}

gfx::Image drawJoinButton() {
    const gfx::Size size{112.5, 30};
    auto ctx = gfx::Context::create(size, kScale);
    ctx->setFillColor(kCoral);
    // Radius 15 is half the 30 height, so the ends are semicircles.
    ctx->fillPath(gfx::Path::roundedRect({0, 0, size.width, size.height}, 15));
    centredText(*ctx, size, "立即参与", 14, gfx::Color::white());
    return ctx->makeImage();
}

gfx::Image drawGreyPlaceholder() {
    // A flat fill only; main writes it both as a PNG and as a JPEG.
    auto ctx = gfx::Context::create({30, 30}, kScale);
    ctx->setFillColor(gfx::Color::fromRGB255(226, 226, 230));
    ctx->fillRect({0, 0, 30, 30});
    return ctx->makeImage();
}

gfx::Image drawGenderIcon(const gfx::Color& fill, const std::string& mark) {
    const gfx::Size size{14, 14};
    auto ctx = gfx::Context::create(size, kScale);
    ctx->setFillColor(fill);
    // The disc fills the whole 14 × 14 canvas, and centredText centres the 10-point mark on it.
    ctx->fillEllipse({0, 0, size.width, size.height});
    centredText(*ctx, size, mark, 10, gfx::Color::white());
    return ctx->makeImage();
}

int main(int argc, char** argv) {
    // argv[1], when given, replaces the default resources folder; pictures go to its posts
    // subfolder.
    const std::filesystem::path root = argc > 1 ? argv[1] : base::sourceTreeRoot() / "resources";
    const std::filesystem::path dir = root / "posts";
    // This overload throws std::filesystem::filesystem_error on failure instead of reporting
    // through an error code.
    std::filesystem::create_directories(dir);
    bool ok = true;
    auto put = [&](const char* name, const gfx::Image& image) {
        // The write is the left operand, so it still runs after an earlier failure. ok turns false
        // after any failed write and never returns to true. The @2x suffix matches kScale.
        ok = writePng(dir / (std::string(name) + "@2x.png"), image) && ok;
    };
    put("red_administrator", drawBadge(gfx::Color::fromRGB255(232, 76, 61), "超管"));
    put("green_administrator", drawBadge(gfx::Color::fromRGB255(52, 201, 181), "管理"));
    put("yellow_administrator", drawBadge(gfx::Color::fromRGB255(245, 180, 40), "版主"));
    put("more_newTopic", drawMore());
    put("long_image", drawLongBadge());
    put("lineYellow_topic", drawLine());
    put("com_topic", drawBubble());
    // The like pictures all come from drawHeart: the second argument picks outline or fill, and
    // the third adds the crack for the unlike ones.
    put("comLike_btn", drawHeart(25, false, false));
    put("comLiked_btn", drawHeart(25, true, false));
    put("best_comment", drawBestMark());
    put("like_topic", drawHeart(24, false, false));
    put("like_topic_select", drawHeart(24, true, false));
    put("unlike_topic", drawHeart(24, false, true));
    put("unlike_topic_select", drawHeart(24, true, true));
    put("comment_topic", drawCommentIcon());
    put("share_topic", drawShareIcon());
    put("comment_face", drawFace());
    put("comment_featured", drawFeaturedTag());
    put("noHaveWork", drawPortraitPlaceholder());
    put("comment_keyboard", drawKeyboard());
    put("58", drawAppPicture());
    put("allScreen_downLoad", drawViewerButton(true, 65, gfx::Color::fromRGB255(0, 0, 0, 0.35f), gfx::Color::white()));
    put("allScreen_share", drawViewerButton(false, 65, gfx::Color::fromRGB255(0, 0, 0, 0.35f), gfx::Color::white()));
    put("shareBtn_topic_blank", drawViewerButton(false, 35, gfx::Color::clear(), gfx::Color::fromRGB255(90, 90, 90)));
    put("my_diy_no_content_login", drawEmptyState("关注的人还没有发布作品"));
    put("my_diy_no_content_unlogin", drawEmptyState("登录后查看关注的人的作品"));
    put("add_like_nor", drawHeart(30, false, false));
    put("add_like_press", drawHeart(30, true, false));
    put("focusNew", drawFollowIcon(0));
    put("focusedNew", drawFollowIcon(1));
    put("friendsNew", drawFollowIcon(2));
    put("Topic-enter", drawJoinButton());
    put("Praise-Click", drawHeart(30, true, false));
    put("Praise-Unclick", drawHeart(30, false, false));
    put("grey_placeholder_H", drawGreyPlaceholder());
    put("Female", drawGenderIcon(gfx::Color::fromRGB255(240, 120, 170), "♀"));
    put("Male", drawGenderIcon(gfx::Color::fromRGB255(80, 160, 230), "♂"));
    put("Unknown", drawGenderIcon(gfx::Color::fromRGB255(170, 170, 170), "?"));
    put("recommend_star", drawRecommendStar());
    const auto putJpeg = [&](const char* name, const gfx::Image& image) {
        // Written at quality 0.9 through FileManager instead of writePng, with the same ok
        // accumulation as put.
        const auto jpeg = image.jpegData(0.9);
        ok = base::FileManager::writeAtomically(dir / (std::string(name) + "@2x.jpg"),
                                                {reinterpret_cast<const char*>(jpeg.data()), jpeg.size()}) &&
             ok;
    };
    putJpeg("placeHolderImage-article", drawArticlePlaceholder());
    putJpeg("grey_placeholder", drawGreyPlaceholder());
    // Only this summary is printed here; the exit status is 1 after any failed write.
    if (!ok) std::fprintf(stderr, "posts-artwork: some pictures could not be written\n");
    return ok ? 0 : 1;
}
