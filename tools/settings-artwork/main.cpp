// settings-artwork: draws the settings list's row icons, 22 x 22 pt each, into
// resources/usercenter.
//
//   build/tools/settings-artwork/settings-artwork [resources folder]   (default: <source>/resources)
//
// blackListicon            a person with a bar across: the black list
// slide_five_star_icon     a star: rating the application
// slide_push_setting_icon  a bell: push status
// slide_clear_cache_icon   a bin: cache clearing
// slide_feedback_icon      a speech bubble: feedback
// slide_about_us_icon      an "i" in a circle: about
// slide_agreement_icon     a page with lines: the user agreement
// more_myWorks, more_myStore, more_push, more_contactUs, more_aboutUs, more_protocol
//                          the older "more" page's rows (a picture frame, then the icons above)
// placeholder_unLogin      that page's avatar after a logout, 70 x 70 pt
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/base/FileManager.h"
#include "platform/gfx/Context.h"
#include "platform/gfx/Path.h"
#include "../ArtworkFiles.h"
#include "platform/base/SourceTree.h"

namespace {

using artwork::writePng;
using artwork::stroke;

// Every context is made at this scale, which is why each file gets the "@2x" suffix: a 22-pt tile
// is stored as 44 x 44 pixels, the 70-pt avatar as 140 x 140.
constexpr double kScale = 2;
constexpr double kSide = 22;

// Each icon is a white figure on a rounded square of its own colour.
std::unique_ptr<gfx::Context> tile(const gfx::Color& color) {
    // Each icon function starts from this filled ground, draws its white figure over it and calls
    // makeImage; the corner radius of 5 pt is the same for all tiles.
    auto ctx = gfx::Context::create({kSide, kSide}, kScale);
    ctx->setFillColor(color);
    ctx->fillPath(gfx::Path::roundedRect({0, 0, kSide, kSide}, 5));
    return ctx;
}

// An open one-segment path, used only with stroke.
gfx::Path line(gfx::Point a, gfx::Point b) {
    gfx::Path p;
    p.moveTo(a);
    p.lineTo(b);
    return p;
}

const gfx::Color kWhite = gfx::Color::white();

gfx::Image drawBlackList() {
    // The bar is stroked last and runs corner to corner from (4, 18) to (18, 4), so it crosses
    // both the head and the shoulders.
    auto ctx = tile(gfx::Color::fromRGB255(89, 87, 87));
    ctx->setFillColor(kWhite);
    ctx->fillPath(gfx::Path::ellipse({7.5, 4, 7, 7}));
    ctx->fillPath(gfx::Path::roundedRect({5, 12, 12, 6}, 3));
    stroke(*ctx, line({4, 18}, {18, 4}), gfx::Color::fromRGB255(245, 123, 110), 1.8);
    return ctx->makeImage();
}

gfx::Image drawStar() {
    auto ctx = tile(gfx::Color::fromRGB255(250, 180, 50));
    gfx::Path star;
    // Ten points alternate between radius 8 (tips) and 3.4 (notches), 36 degrees apart, starting
    // at -90 degrees so the first tip points up: i = 0 gives (11, 3.8), i = 1 gives a notch at -54
    // degrees.
    for (int i = 0; i < 10; ++i) {
        const double a = -M_PI / 2 + i * M_PI / 5;
        const double r = i % 2 ? 3.4 : 8;
        // The centre sits at y 11.8 rather than 11, moving the star slightly below the tile's
        // middle.
        const gfx::Point p{11 + r * std::cos(a), 11.8 + r * std::sin(a)};
        if (i == 0) {
            star.moveTo(p);
        } else {
            star.lineTo(p);
        }
    }
    star.close();
    ctx->setFillColor(kWhite);
    ctx->fillPath(star);
    return ctx->makeImage();
}

gfx::Image drawBell() {
    auto ctx = tile(gfx::Color::fromRGB255(245, 123, 110));
    gfx::Path bell;
    bell.moveTo({5, 15});
    bell.lineTo({17, 15});
    bell.lineTo({15.5, 13});
    bell.lineTo({15.5, 9.5});
    // The arc's start at angle 0 is (15.5, 9.5), the point the last line reached, and it ends at
    // angle pi on (6.5, 9.5), where the next line continues.
    bell.addArc({11, 9.5}, 4.5, 0, M_PI, true);
    bell.lineTo({6.5, 13});
    bell.close();
    ctx->setFillColor(kWhite);
    ctx->fillPath(bell);
    // The clapper is centred at (11, 17), with its top at 15.5 just under the rim at y 15.
    ctx->fillPath(gfx::Path::ellipse({9.5, 15.5, 3, 3}));
    return ctx->makeImage();
}

gfx::Image drawBin() {
    auto ctx = tile(gfx::Color::fromRGB255(80, 160, 230));
    stroke(*ctx, line({5, 6.5}, {17, 6.5}), kWhite, 1.6);
    stroke(*ctx, line({9, 4.5}, {13, 4.5}), kWhite, 1.6);
    // The lid and handle lines sit above the body outline; the two thinner slats inside are 3 pt
    // apart.
    stroke(*ctx, gfx::Path::roundedRect({6.5, 8, 9, 10}, 1.5), kWhite, 1.6);
    stroke(*ctx, line({9.5, 10.5}, {9.5, 15.5}), kWhite, 1.2);
    stroke(*ctx, line({12.5, 10.5}, {12.5, 15.5}), kWhite, 1.2);
    return ctx->makeImage();
}

gfx::Image drawBubble() {
    auto ctx = tile(gfx::Color::fromRGB255(90, 190, 120));
    ctx->setFillColor(kWhite);
    ctx->fillPath(gfx::Path::roundedRect({4, 5, 14, 10}, 3));
    // The tail starts at y 14, inside the body that ends at 15, so the two white fills join
    // without a gap.
    gfx::Path tail;
    tail.moveTo({7, 14});
    tail.lineTo({6, 18});
    tail.lineTo({11, 14});
    tail.close();
    ctx->fillPath(tail);
    return ctx->makeImage();
}

gfx::Image drawAbout() {
    auto ctx = tile(gfx::Color::fromRGB255(160, 130, 210));
    stroke(*ctx, gfx::Path::ellipse({4, 4, 14, 14}), kWhite, 1.5);
    ctx->setFillColor(kWhite);
    // The dot is centred at (11, 7.5), above the stem that runs from 10 to 15.
    ctx->fillPath(gfx::Path::ellipse({10.1, 6.6, 1.8, 1.8}));
    stroke(*ctx, line({11, 10}, {11, 15}), kWhite, 1.8);
    return ctx->makeImage();
}

gfx::Image drawAgreement() {
    auto ctx = tile(gfx::Color::fromRGB255(120, 130, 145));
    ctx->setFillColor(kWhite);
    ctx->fillPath(gfx::Path::roundedRect({5.5, 3.5, 11, 15}, 1.5));
    // The ink is the tile's own colour, so the four lines (y 7, 10, 13, 16) read as gaps cut into
    // the white page.
    const gfx::Color ink = gfx::Color::fromRGB255(120, 130, 145);
    for (int i = 0; i < 4; ++i) stroke(*ctx, line({8, 7.0 + i * 3}, {14, 7.0 + i * 3}), ink, 1);
    return ctx->makeImage();
}

gfx::Image drawWorks() {
    auto ctx = tile(gfx::Color::fromRGB255(245, 123, 110));
    stroke(*ctx, gfx::Path::roundedRect({4, 5, 14, 12}, 1.5), kWhite, 1.5);
    // Left open and only stroked: a polyline of two peaks inside the frame.
    gfx::Path hill;
    hill.moveTo({5, 16});
    hill.lineTo({9.5, 10.5});
    hill.lineTo({13, 14});
    hill.lineTo({15, 12});
    hill.lineTo({17, 16});
    stroke(*ctx, hill, kWhite, 1.3);
    return ctx->makeImage();
}

gfx::Image drawUnLogin() {
    // No rounded tile here: a plain 70-pt square filled edge to edge.
    auto ctx = gfx::Context::create({70, 70}, kScale);
    ctx->setFillColor(gfx::Color::fromRGB255(225, 225, 232));
    ctx->fillRect({0, 0, 70, 70});
    ctx->setFillColor(kWhite);
    ctx->fillPath(gfx::Path::ellipse({23, 14, 24, 24}));
    // The body spans y 42 to 72, past the 70-pt edge, so its bottom is cut off and only the
    // shoulders show.
    ctx->fillPath(gfx::Path::roundedRect({13, 42, 44, 30}, 15));
    return ctx->makeImage();
}

}  // namespace

int main(int argc, char** argv) {
    const std::filesystem::path root = argc > 1 ? argv[1] : base::sourceTreeRoot() / "resources";
    const std::filesystem::path dir = root / "usercenter";
    std::filesystem::create_directories(dir);
    bool ok = true;
    auto put = [&](const char* name, const gfx::Image& image) {
        // writePng comes before "&& ok" so every file is still attempted after one fails; the
        // other order would short-circuit and skip the rest.
        ok = writePng(dir / (std::string(name) + "@2x.png"), image) && ok;
    };
    put("blackListicon", drawBlackList());
    put("slide_five_star_icon", drawStar());
    put("slide_push_setting_icon", drawBell());
    put("slide_clear_cache_icon", drawBin());
    put("slide_feedback_icon", drawBubble());
    put("slide_about_us_icon", drawAbout());
    put("slide_agreement_icon", drawAgreement());
    put("more_myWorks", drawWorks());
    // The "more" rows reuse the same drawings, each drawn again for its own file.
    put("more_myStore", drawStar());
    put("more_push", drawBell());
    put("more_contactUs", drawBubble());
    put("more_aboutUs", drawAbout());
    put("more_protocol", drawAgreement());
    put("placeholder_unLogin", drawUnLogin());
    // Any failed write gives exit status 1, with one message naming the folder, not the file.
    if (!ok) {
        std::fprintf(stderr, "settings-artwork: could not write into %s\n", dir.c_str());
        return 1;
    }
    std::printf("settings-artwork: pictures written to %s\n", dir.c_str());
    return 0;
}
