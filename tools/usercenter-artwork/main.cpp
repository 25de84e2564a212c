// usercenter-artwork: draws the user centres' pictures.
//
//   build/tools/usercenter-artwork/usercenter-artwork [resources folder]   (default: <source>/resources)
//
// person_no_vidora_bg                 the centres' empty-list picture, 200 x 200 pt
// PersonCenterQuanXian                a post row's lock (visible to its author only), 20 x 20 pt
// sex_male, sex_female, sex_shemale   the header's gender icons, 15 x 15 pt
// Add_FriendIcon, AlreadyFriend       the follow button's icons, 18 x 18 pt
// blackListDeleteIcon                 the follow button's remove-from-black-list icon, 23 x 24 pt
// person_avatar_default               the header's avatar before a picture loads, 64 x 64 pt
// person_message, person_settings     the own centre's bar buttons, 26 x 26 pt
// person_time_line_nor/_press, person_square_nor/_press, person_top_nor/_press
//                                     the grid mode's layout buttons, 24 x 24 pt
// BGpersonCenter                      the message centre signed out, 250 x 250 pt
// person_my_friend, person_my_followee, person_my_fans
//                                     a fans row's relation (mutual, followed, not followed), 44 x 24 pt
// person_no_fans_bg, blackListBackgroud
//                                     the empty new-fans list and black list, 200 x 200 pt
// person_no_rec_vidora_bg             the grid mode's empty recommended layout, 200 x 200 pt
// person_edit_nor, person_edit_cancel the grid mode's edit button (enter, leave), 24 x 24 pt
// person_check_nor, person_check_press
//                                     a grid tile's check mark (not chosen, chosen), 24 x 24 pt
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
using artwork::stroke;

// Every context below is created at this scale, and main names every file with the matching "@2x"
// suffix. All sizes and coordinates in the drawing functions are in points.
constexpr double kScale = 2;
// Coral marks active or accented states: pressed layout buttons, the mutual relation, the chosen
// check and the pencil. kGrey draws the plain line icons, and kLight draws outlines and unpressed
// layout buttons.
const gfx::Color kCoral = gfx::Color::fromRGB255(245, 123, 110);
const gfx::Color kGrey = gfx::Color::fromRGB255(89, 87, 87);
const gfx::Color kLight = gfx::Color::fromRGB255(190, 190, 196);
// Only drawSex uses the last three colours, one per kind.
const gfx::Color kBlue = gfx::Color::fromRGB255(80, 160, 230);
const gfx::Color kPink = gfx::Color::fromRGB255(240, 120, 170);
const gfx::Color kViolet = gfx::Color::fromRGB255(160, 130, 210);

// A comic page with three empty panels and a pencil, over the hint text.
gfx::Image drawEmptyList() {
    // The page is a 120 pt square at (40, 20), ending at y 140, so the hint text below it has the
    // band from y 158 to 182 to itself.
    auto ctx = gfx::Context::create({200, 200}, kScale);
    ctx->setFillColor(gfx::Color::white());
    // The page is filled before its outline is stroked with the same path, so the fill cannot
    // cover the outline.
    ctx->fillPath(gfx::Path::roundedRect({40, 20, 120, 120}, 10));
    stroke(*ctx, gfx::Path::roundedRect({40, 20, 120, 120}, 10), kLight, 2);
    ctx->setFillColor(gfx::Color::fromRGB255(235, 235, 240));
    // There is one wide top panel and two 46 pt bottom panels, spanning x 50–96 and 104–150, which
    // leaves an 8 pt gutter to match the side margins.
    ctx->fillPath(gfx::Path::roundedRect({50, 30, 100, 45}, 4));
    ctx->fillPath(gfx::Path::roundedRect({50, 82, 46, 48}, 4));
    ctx->fillPath(gfx::Path::roundedRect({104, 82, 46, 48}, 4));
    gfx::Path pencil;
    // The pencil is a single thick coral segment from (118, 122) up to (150, 90), over the lower
    // right panel.
    pencil.moveTo({118, 122});
    pencil.lineTo({150, 90});
    stroke(*ctx, pencil, kCoral, 6);
    gfx::TextStyle style;
    style.font = gfx::Font::system(15);
    style.color = gfx::Color::fromRGB255(160, 160, 166);
    style.alignment = gfx::TextAlignment::Center;
    // The text rectangle spans the full 200 pt width, so centred alignment centres the hint in the
    // picture.
    ctx->drawText("还没有作品，快去画一格吧", gfx::Rect(0, 158, 200, 24), style);
    return ctx->makeImage();
}

gfx::Image drawLock() {
    auto ctx = gfx::Context::create({20, 20}, kScale);
    gfx::Path shackle;
    // The shackle is an open path. It runs up the left side, over a radius 4 half circle centred
    // at (10, 6.5) from π to 0, and down the right side. Its ends at y 9 reach into the body drawn
    // next.
    shackle.moveTo({6, 9});
    shackle.lineTo({6, 6.5});
    shackle.addArc({10, 6.5}, 4, M_PI, 0, true);
    shackle.lineTo({14, 9});
    stroke(*ctx, shackle, kGrey, 2);
    ctx->setFillColor(kCoral);
    // The body starts at y 8 and is filled after the shackle, so it covers the shackle's lower
    // ends.
    ctx->fillPath(gfx::Path::roundedRect({4, 8, 12, 9}, 2));
    ctx->setFillColor(gfx::Color::white());
    // This 2.4 pt dot is centred at (10, 12), the body's horizontal centre.
    ctx->fillEllipse({8.8, 10.8, 2.4, 2.4});
    return ctx->makeImage();
}

gfx::Image drawSex(int kind) {
    auto ctx = gfx::Context::create({15, 15}, kScale);
    // Kind 1 gives blue and kind 2 pink. Any other value, including the 0 that main passes for
    // sex_shemale, gives violet.
    const gfx::Color color = kind == 1 ? kBlue : kind == 2 ? kPink : kViolet;
    ctx->setFillColor(color);
    ctx->fillEllipse({0, 0, 15, 15});
    gfx::Path mark;
    // All three marks share this ring of diameter 5, centred at (6.5, 6.5). The branches only add
    // strokes leaving it.
    mark.addEllipse({4, 4, 5, 5});
    if (kind == 1) {  // ♂
        mark.moveTo({8.5, 4.5});
        mark.lineTo({11.5, 1.5 + 2});
        mark.moveTo({9.5, 3.5});
        mark.lineTo({11.5, 3.5});
        mark.lineTo({11.5, 5.5});
    } else if (kind == 2) {  // ♀
        // The stem starts at y 9, the ring's bottom (4 + 5), and the crossbar crosses it at y
        // 11.2.
        mark.moveTo({6.5, 9});
        mark.lineTo({6.5, 13});
        mark.moveTo({4.8, 11.2});
        mark.lineTo({8.2, 11.2});
    } else {
        // The last kind combines the lower stem and the upper right diagonal.
        mark.moveTo({6.5, 9});
        mark.lineTo({6.5, 12.5});
        mark.moveTo({8.5, 4.5});
        mark.lineTo({11, 2});
    }
    // A single white stroke draws the ring and all the added segments over the coloured disc.
    stroke(*ctx, mark, gfx::Color::white(), 1.2);
    return ctx->makeImage();
}

gfx::Image drawAddFriend() {
    auto ctx = gfx::Context::create({18, 18}, kScale);
    gfx::Path plus;
    // Both bars run from 3 to 15, leaving a 3 pt margin inside the 18 pt icon.
    plus.moveTo({9, 3});
    plus.lineTo({9, 15});
    plus.moveTo({3, 9});
    plus.lineTo({15, 9});
    stroke(*ctx, plus, kCoral, 2.2);
    return ctx->makeImage();
}

gfx::Image drawAlreadyFriend() {
    auto ctx = gfx::Context::create({18, 18}, kScale);
    gfx::Path check;
    check.moveTo({3.5, 9.5});
    check.lineTo({7.5, 13.5});
    check.lineTo({14.5, 4.5});
    stroke(*ctx, check, kGrey, 2);
    return ctx->makeImage();
}

// Draws a head and shoulders figure in a side-sized square at (x, y). The head has diameter
// 0.4·side and is centred horizontally. The body is the upper half of a disc of radius 0.4·side
// centred at (0.5, 0.95)·side. For side 18 at (0, 3), the head spans y 4.44–11.64 and the body's
// dome runs from y 12.9 down to 20.1. The helper leaves the caller's fill colour set to the given
// colour.
void person(gfx::Context& ctx, double x, double y, double side, const gfx::Color& color) {
    ctx.setFillColor(color);
    ctx.fillEllipse({x + side * 0.3, y + side * 0.08, side * 0.4, side * 0.4});
    gfx::Path body;
    body.addArc({x + side * 0.5, y + side * 0.95}, side * 0.4, M_PI, 0, true);
    // Closing the arc joins its ends with a straight base, so the fill becomes a half disc rather
    // than a sliver.
    body.close();
    ctx.fillPath(body);
}

gfx::Image drawBlackListDelete() {
    auto ctx = gfx::Context::create({23, 24}, kScale);
    person(*ctx, 0, 3, 18, kGrey);
    gfx::Path minus;
    // The minus spans x 15–22, to the right of the head, which ends at x 12.6 for this side of 18.
    minus.moveTo({15, 8});
    minus.lineTo({22, 8});
    stroke(*ctx, minus, kCoral, 2.2);
    return ctx->makeImage();
}

gfx::Image drawAvatar() {
    auto ctx = gfx::Context::create({64, 64}, kScale);
    ctx->setFillColor(gfx::Color::fromRGB255(225, 225, 232));
    // The avatar is filled edge to edge, so it is opaque, unlike the other icons.
    ctx->fillRect({0, 0, 64, 64});
    person(*ctx, 10, 14, 44, gfx::Color::white());
    return ctx->makeImage();
}

gfx::Image drawMessage() {
    auto ctx = gfx::Context::create({26, 26}, kScale);
    stroke(*ctx, gfx::Path::roundedRect({3, 6, 20, 14}, 2), kGrey, 1.6);
    gfx::Path flap;
    // The flap runs from near both top corners down to (13, 14), inside the envelope's rectangle.
    flap.moveTo({4, 7});
    flap.lineTo({13, 14});
    flap.lineTo({22, 7});
    stroke(*ctx, flap, kGrey, 1.6);
    return ctx->makeImage();
}

gfx::Image drawSettings() {
    auto ctx = gfx::Context::create({26, 26}, kScale);
    gfx::Path teeth;
    // Eight teeth are drawn, one every 45°, each a radial segment from radius 7 to radius 10
    // around (13, 13). The thick stroke makes the segments read as teeth.
    for (int i = 0; i < 8; ++i) {
        const double a = i * M_PI / 4;
        teeth.moveTo({13 + 7 * std::cos(a), 13 + 7 * std::sin(a)});
        teeth.lineTo({13 + 10 * std::cos(a), 13 + 10 * std::sin(a)});
    }
    stroke(*ctx, teeth, kGrey, 2.4);
    // The outer ring has radius 6.5 and a 1.8 stroke, so it reaches to radius 7.4 and overlaps the
    // teeth's inner ends.
    stroke(*ctx, gfx::Path::ellipse({6.5, 6.5, 13, 13}), kGrey, 1.8);
    stroke(*ctx, gfx::Path::ellipse({10.5, 10.5, 5, 5}), kGrey, 1.6);
    return ctx->makeImage();
}

gfx::Image drawLayout(int kind, bool pressed) {
    auto ctx = gfx::Context::create({24, 24}, kScale);
    // The fill colour is set once here and serves all three kinds. Only kind 0 also strokes.
    const gfx::Color color = pressed ? kCoral : kLight;
    ctx->setFillColor(color);
    if (kind == 0) {  // time line
        gfx::Path line;
        line.moveTo({6, 3});
        line.lineTo({6, 21});
        stroke(*ctx, line, color, 1.6);
        // The bars start at y 4, 10.5 and 17. Each is 4 pt tall, so the last ends at 21, level
        // with the line.
        for (int i = 0; i < 3; ++i) ctx->fillRect({10, 4.0 + i * 6.5, 11, 4});
    } else if (kind == 1) {  // square grid
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) ctx->fillRect({3.0 + c * 6.5, 3.0 + r * 6.5, 5, 5});
    } else {  // recommended: a star
        gfx::Path star;
        // The star's ten vertices alternate between radius 10 and radius 4.2, 36° apart, starting
        // straight up. Its top point is at (12, 2.5).
        for (int i = 0; i < 10; ++i) {
            const double a = -M_PI / 2 + i * M_PI / 5;
            const double r = i % 2 ? 4.2 : 10;
            const gfx::Point p{12 + r * std::cos(a), 12.5 + r * std::sin(a)};
            if (i == 0) star.moveTo(p); else star.lineTo(p);
        }
        star.close();
        ctx->fillPath(star);
    }
    return ctx->makeImage();
}

// A speech bubble with a hint under it: the lists' empty and signed-out pictures.
gfx::Image drawBubblePicture(double side, const char* hint, bool person) {
    // The layout is designed on a 200 pt grid and scaled by unit. For side 250, unit is 1.25 and
    // the bubble becomes 137.5 × 100 at (56.25, 31.25). Stroke widths are not scaled. Inside this
    // function, `person` names the bool parameter, so it hides the person() helper.
    auto ctx = gfx::Context::create({side, side}, kScale);
    const double unit = side / 200;
    const gfx::Rect bubble{45 * unit, 25 * unit, 110 * unit, 80 * unit};
    ctx->setFillColor(gfx::Color::white());
    ctx->fillPath(gfx::Path::roundedRect(bubble, 14 * unit));
    stroke(*ctx, gfx::Path::roundedRect(bubble, 14 * unit), kLight, 2);
    gfx::Path tail;
    // The tail is only stroked, never filled, so the bubble's own bottom edge still shows across
    // its base.
    tail.moveTo({75 * unit, 105 * unit});
    tail.lineTo({68 * unit, 125 * unit});
    tail.lineTo({92 * unit, 105 * unit});
    stroke(*ctx, tail, kLight, 2);
    if (person) {
        ctx->setFillColor(kCoral);
        // The head and body share the bubble's centre line x 100 (45 + 110 / 2).
        ctx->fillPath(gfx::Path::ellipse({88 * unit, 38 * unit, 24 * unit, 24 * unit}));
        ctx->fillPath(gfx::Path::roundedRect({76 * unit, 66 * unit, 48 * unit, 28 * unit}, 12 * unit));
    } else {
        ctx->setFillColor(kCoral);
        // The dots are at x 76, 94 and 112 with diameter 12, so their centres (82, 100, 118) are
        // symmetric about x 100.
        for (int i = 0; i < 3; ++i) ctx->fillPath(gfx::Path::ellipse({(76 + i * 18) * unit, 58 * unit, 12 * unit, 12 * unit}));
    }
    gfx::TextStyle style;
    style.font = gfx::Font::system(15 * unit);
    style.color = gfx::Color::fromRGB255(160, 160, 166);
    style.alignment = gfx::TextAlignment::Center;
    // The text starts at 150·unit, below the tail's tip at 125·unit.
    ctx->drawText(hint, gfx::Rect(0, 150 * unit, side, 24 * unit), style);
    return ctx->makeImage();
}

// Two heads with arrows between them: both ways (mutual), one way (followed), a plus (follow).
gfx::Image drawRelation(int kind) {
    auto ctx = gfx::Context::create({44, 24}, kScale);
    // Kind 2 (follow) is coral, and kinds 0 and 1 are grey.
    const gfx::Color color = kind == 2 ? kCoral : kGrey;
    // The radius of 11 is half the 22 pt height, so the outline is a full capsule.
    stroke(*ctx, gfx::Path::roundedRect({1, 1, 42, 22}, 11), color, 1.4);
    gfx::Path arrow;
    if (kind == 0) {
        // There are two opposite arrows, each with a one-sided head: the top points right with its
        // barb above, and the bottom points left with its barb below.
        arrow.moveTo({12, 9});
        arrow.lineTo({32, 9});
        arrow.lineTo({28, 5.5});
        arrow.moveTo({32, 15});
        arrow.lineTo({12, 15});
        arrow.lineTo({16, 18.5});
    } else if (kind == 1) {
        arrow.moveTo({12, 12});
        arrow.lineTo({32, 12});
        arrow.lineTo({27, 7.5});
        arrow.moveTo({32, 12});
        arrow.lineTo({27, 16.5});
    } else {
        // The plus is centred at (22, 12), the capsule's centre.
        arrow.moveTo({22, 5.5});
        arrow.lineTo({22, 18.5});
        arrow.moveTo({15.5, 12});
        arrow.lineTo({28.5, 12});
    }
    stroke(*ctx, arrow, color, 1.8);
    return ctx->makeImage();
}

// The empty recommended layout: the empty page with a star in its top panel.
gfx::Image drawEmptyRecommended() {
    auto ctx = gfx::Context::create({200, 200}, kScale);
    ctx->setFillColor(gfx::Color::white());
    // The page and bottom panels repeat drawEmptyList. The top panel and pencil are left out, and
    // the star takes the top panel's place.
    ctx->fillPath(gfx::Path::roundedRect({40, 20, 120, 120}, 10));
    stroke(*ctx, gfx::Path::roundedRect({40, 20, 120, 120}, 10), kLight, 2);
    ctx->setFillColor(gfx::Color::fromRGB255(235, 235, 240));
    ctx->fillPath(gfx::Path::roundedRect({50, 82, 46, 48}, 4));
    ctx->fillPath(gfx::Path::roundedRect({104, 82, 46, 48}, 4));
    gfx::Path star;
    for (int i = 0; i < 10; ++i) {
        // This is the same ten-vertex construction as the layout star, with radii 22 and 9 around
        // (100, 54). Its top point is at y 32.
        const double a = -M_PI / 2 + i * M_PI / 5;
        const double r = i % 2 ? 9 : 22;
        const gfx::Point p{100 + r * std::cos(a), 54 + r * std::sin(a)};
        if (i == 0) star.moveTo(p); else star.lineTo(p);
    }
    star.close();
    ctx->setFillColor(kCoral);
    ctx->fillPath(star);
    gfx::TextStyle style;
    style.font = gfx::Font::system(15);
    style.color = gfx::Color::fromRGB255(160, 160, 166);
    style.alignment = gfx::TextAlignment::Center;
    ctx->drawText("还没有被推荐的作品", gfx::Rect(0, 158, 200, 24), style);
    return ctx->makeImage();
}

// The edit button: a pencil to enter the edit mode, a cross to leave it.
gfx::Image drawEdit(bool cancel) {
    auto ctx = gfx::Context::create({24, 24}, kScale);
    // The cancel branch returns early, so the pencil below is drawn only when cancel is false.
    if (cancel) {
        gfx::Path cross;
        cross.moveTo({6, 6});
        cross.lineTo({18, 18});
        cross.moveTo({18, 6});
        cross.lineTo({6, 18});
        stroke(*ctx, cross, kCoral, 2.4);
        return ctx->makeImage();
    }
    gfx::Path body;
    // The closed outline runs from the tip at (5, 19) up the left edge to (16, 5), across to (19,
    // 8), and back down the right edge.
    body.moveTo({5, 19});
    body.lineTo({6, 15});
    body.lineTo({16, 5});
    body.lineTo({19, 8});
    body.lineTo({9, 18});
    body.close();
    stroke(*ctx, body, kGrey, 1.6);
    gfx::Path band;
    // The band crosses the body parallel to its top end, from edge to edge.
    band.moveTo({14, 7});
    band.lineTo({17, 10});
    stroke(*ctx, band, kGrey, 1.6);
    gfx::Path base;
    base.moveTo({12, 20});
    base.lineTo({20, 20});
    stroke(*ctx, base, kLight, 1.6);
    return ctx->makeImage();
}

// A tile's check mark: an open ring over the picture, or a filled coral disc with a tick.
gfx::Image drawCheck(bool checked) {
    auto ctx = gfx::Context::create({24, 24}, kScale);
    if (checked) {
        ctx->setFillColor(kCoral);
        // The chosen disc is 22 pt wide. The ring below is 20 pt, so it leaves room for its own 2
        // pt stroke.
        ctx->fillEllipse({1, 1, 22, 22});
        gfx::Path tick;
        tick.moveTo({6.5, 12.5});
        tick.lineTo({10.5, 16.5});
        tick.lineTo({17.5, 8});
        stroke(*ctx, tick, gfx::Color::white(), 2.4);
    } else {
        // The dark translucent fill behind the white ring keeps the ring visible over light
        // pictures.
        ctx->setFillColor(gfx::Color::withWhite(0, 0.25f));
        ctx->fillEllipse({2, 2, 20, 20});
        stroke(*ctx, gfx::Path::ellipse({2, 2, 20, 20}), gfx::Color::white(), 2);
    }
    return ctx->makeImage();
}

}  // namespace

int main(int argc, char** argv) {
    // A first argument replaces the default resources folder. Pictures always go into its
    // "usercenter" subfolder.
    const std::filesystem::path root = argc > 1 ? argv[1] : base::sourceTreeRoot() / "resources";
    const std::filesystem::path dir = root / "usercenter";
    // This overload of create_directories throws if the folder cannot be made, so that failure
    // ends the program before any put.
    std::filesystem::create_directories(dir);
    bool ok = true;
    auto put = [&](const char* name, const gfx::Image& image) {
        // writePng is called before `ok` is tested. Because of this order, a failed write does not
        // short-circuit the later ones, and every picture is still attempted.
        ok = writePng(dir / (std::string(name) + "@2x.png"), image) && ok;
    };
    put("person_no_vidora_bg", drawEmptyList());
    put("PersonCenterQuanXian", drawLock());
    put("sex_male", drawSex(1));
    put("sex_female", drawSex(2));
    put("sex_shemale", drawSex(0));
    put("Add_FriendIcon", drawAddFriend());
    put("AlreadyFriend", drawAlreadyFriend());
    put("blackListDeleteIcon", drawBlackListDelete());
    put("person_avatar_default", drawAvatar());
    put("person_message", drawMessage());
    put("person_settings", drawSettings());
    put("BGpersonCenter", drawBubblePicture(250, "登录后查看消息", false));
    put("person_my_friend", drawRelation(0));
    put("person_my_followee", drawRelation(1));
    put("person_my_fans", drawRelation(2));
    put("person_no_fans_bg", drawBubblePicture(200, "还没有新的粉丝", true));
    put("blackListBackgroud", drawBubblePicture(200, "黑名单里没有人", true));
    put("person_no_rec_vidora_bg", drawEmptyRecommended());
    put("person_edit_nor", drawEdit(false));
    put("person_edit_cancel", drawEdit(true));
    put("person_check_nor", drawCheck(false));
    put("person_check_press", drawCheck(true));
    // The index is the kind passed to drawLayout: 0 time line, 1 square, 2 the star for "top".
    const char* layouts[] = {"person_time_line", "person_square", "person_top"};
    for (int kind = 0; kind < 3; ++kind) {
        // The temporary string lives until the end of the full expression, so its c_str stays
        // valid for the whole put call.
        put((std::string(layouts[kind]) + "_nor").c_str(), drawLayout(kind, false));
        put((std::string(layouts[kind]) + "_press").c_str(), drawLayout(kind, true));
    }
    // One or more failed writes give a single message naming the folder, not the file, and exit
    // status 1.
    if (!ok) {
        std::fprintf(stderr, "usercenter-artwork: could not write into %s\n", dir.c_str());
        return 1;
    }
    std::printf("usercenter-artwork: pictures written to %s\n", dir.c_str());
    return 0;
}
