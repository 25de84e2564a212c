// shell-artwork: draws the application shell's pictures.
//
//   build/tools/shell-artwork/shell-artwork [resources folder]   (default: <source>/resources)
//
// app/tab_home, tab_earthSelect, tab_ufo, tab_ufoSelect, tab_camera,   the five tab items
//     tabbar_exp, tabbar_exp_press, tab_mine, tab_mineSelect          (@2x PNG)
// app/welcome_screen_0, _1, _2, _4                                     pages, 375 x 667 pt
// app/welcome_screen_4_0, _4_1, _4_2, _4_4                             pages, 320 x 480 pt
// app/startBtn                                                         260 x 60 pt
// app/guide_topics                                                     the guide overlay
// sample/pictures/splash.png                                           the sample splash
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <numbers>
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

constexpr double kScale = 2;
const gfx::Color kCoral = gfx::Color::fromRGB255(247, 114, 110);
const gfx::Color kPeach = gfx::Color::fromRGB255(255, 236, 228);
const gfx::Color kGrey = gfx::Color::fromRGB255(150, 150, 150);
const gfx::Color kInk = gfx::Color::fromRGB255(70, 60, 60);

gfx::Image draw(gfx::Size size, const std::function<void(gfx::Context&)>& body) {
    auto ctx = gfx::Context::create(size, kScale);
    body(*ctx);
    return ctx->makeImage();
}

void fill(gfx::Context& ctx, const gfx::Path& path, const gfx::Color& colour) {
    ctx.setFillColor(colour);
    ctx.fillPath(path);
}

// ---- tab items, 26 x 26 pt: grey outlines, coral when selected

gfx::Path homePath() {  // a star: the featured tab
    gfx::Path star;
    for (int i = 0; i < 10; ++i) {
        const double r = i % 2 ? 5 : 11;
        const double a = -std::numbers::pi / 2 + i * std::numbers::pi / 5;
        const gfx::Point p{13 + r * std::cos(a), 14 + r * std::sin(a)};
        if (i == 0) star.moveTo(p); else star.lineTo(p);
    }
    star.close();
    return star;
}

gfx::Path topicPath() {  // a speech bubble: the topics tab
    gfx::Path bubble = gfx::Path::roundedRect({3, 4, 20, 14}, 5);
    bubble.moveTo({8, 18});
    bubble.lineTo({7, 23});
    bubble.lineTo({13, 18});
    return bubble;
}

gfx::Path messagePath() {  // an envelope: the messages tab
    gfx::Path envelope = gfx::Path::roundedRect({3, 6, 20, 15}, 3);
    envelope.moveTo({4, 8});
    envelope.lineTo({13, 15});
    envelope.lineTo({22, 8});
    return envelope;
}

gfx::Path minePath() {  // a person: the mine tab
    gfx::Path person = gfx::Path::ellipse({8.5, 3, 9, 9});
    person.moveTo({4, 23});
    person.curveTo({4, 16}, {22, 16}, {22, 23});
    person.close();
    return person;
}

gfx::Image tabIcon(const gfx::Path& shape, bool selected) {
    return draw({26, 26}, [&](gfx::Context& ctx) {
        if (selected) fill(ctx, shape, kCoral);
        stroke(ctx, shape, selected ? kCoral : kGrey, 1.6);
    });
}

gfx::Image cameraItem() {  // the create item: a coral disc with a plus
    return draw({40, 40}, [](gfx::Context& ctx) {
        fill(ctx, gfx::Path::ellipse({2, 2, 36, 36}), kCoral);
        gfx::Path plus;
        plus.moveTo({20, 11});
        plus.lineTo({20, 29});
        plus.moveTo({11, 20});
        plus.lineTo({29, 20});
        stroke(ctx, plus, gfx::Color::white(), 3);
    });
}

// ---- welcome pages

void bubble(gfx::Context& ctx, gfx::Rect r, const gfx::Color& colour) {
    fill(ctx, gfx::Path::roundedRect(r, r.height() * 0.35), colour);
    // The tail is filled on its own, reaching into the body: in one path its winding would
    // cancel the body's where they overlap and leave a seam of the ground between them.
    gfx::Path tail;
    tail.moveTo({r.x() + r.width() * 0.25, r.maxY() - 4});
    tail.lineTo({r.x() + r.width() * 0.18, r.maxY() + r.height() * 0.35});
    tail.lineTo({r.x() + r.width() * 0.45, r.maxY() - 4});
    tail.close();
    fill(ctx, tail, colour);
}

// One page: a soft ground, an illustration in the upper half, a title and a line of text.
gfx::Image welcomePage(gfx::Size size, int page) {
    return draw(size, [&](gfx::Context& ctx) {
        const double w = size.width, h = size.height;
        ctx.setFillColor(kPeach);
        ctx.fillRect({0, 0, w, h});
        const double cx = w / 2, cy = h * 0.38, u = w / 375 * 1.0;
        fill(ctx, gfx::Path::ellipse({cx - 120 * u, cy - 120 * u, 240 * u, 240 * u}), gfx::Color::white());
        switch (page) {
        case 0: {  // a camera
            fill(ctx, gfx::Path::roundedRect({cx - 70 * u, cy - 40 * u, 140 * u, 95 * u}, 16 * u), kCoral);
            fill(ctx, gfx::Path::roundedRect({cx - 30 * u, cy - 58 * u, 60 * u, 24 * u}, 8 * u), kCoral);
            fill(ctx, gfx::Path::ellipse({cx - 32 * u, cy - 24 * u, 64 * u, 64 * u}), gfx::Color::white());
            fill(ctx, gfx::Path::ellipse({cx - 20 * u, cy - 12 * u, 40 * u, 40 * u}), kInk);
            break;
        }
        case 1: {  // a square picture with a speech bubble
            fill(ctx, gfx::Path::roundedRect({cx - 65 * u, cy - 45 * u, 130 * u, 110 * u}, 8 * u), kInk);
            fill(ctx, gfx::Path::ellipse({cx - 30 * u, cy - 5 * u, 60 * u, 60 * u}), kPeach);
            bubble(ctx, {cx - 10 * u, cy - 85 * u, 90 * u, 50 * u}, kCoral);
            break;
        }
        case 2: {  // stickers: three coloured discs with faces
            const gfx::Color colours[] = {kCoral, gfx::Color::fromRGB255(255, 196, 87), gfx::Color::fromRGB255(120, 190, 230)};
            for (int i = 0; i < 3; ++i) {
                const double x = cx + (i - 1) * 62 * u, y = cy + (i == 1 ? -25 : 15) * u;
                fill(ctx, gfx::Path::ellipse({x - 28 * u, y - 28 * u, 56 * u, 56 * u}), colours[i]);
                fill(ctx, gfx::Path::ellipse({x - 12 * u, y - 8 * u, 6 * u, 6 * u}), kInk);
                fill(ctx, gfx::Path::ellipse({x + 6 * u, y - 8 * u, 6 * u, 6 * u}), kInk);
                gfx::Path smile;
                smile.moveTo({x - 10 * u, y + 8 * u});
                smile.curveTo({x - 5 * u, y + 16 * u}, {x + 5 * u, y + 16 * u}, {x + 10 * u, y + 8 * u});
                stroke(ctx, smile, kInk, 2.5 * u);
            }
            break;
        }
        default: {  // a heart: share with friends
            gfx::Path heart;
            heart.moveTo({cx, cy + 55 * u});
            heart.curveTo({cx - 110 * u, cy - 10 * u}, {cx - 50 * u, cy - 85 * u}, {cx, cy - 35 * u});
            heart.curveTo({cx + 50 * u, cy - 85 * u}, {cx + 110 * u, cy - 10 * u}, {cx, cy + 55 * u});
            heart.close();
            fill(ctx, heart, kCoral);
            break;
        }
        }
        static const char* const kTitles[] = {"拍下身边的趣事", "给照片加上对白", "贴纸让画面更生动", "和大家分享你的漫画"};
        gfx::TextStyle title{gfx::Font::boldSystem(24 * u), kInk, gfx::TextAlignment::Center};
        ctx.drawText(kTitles[page], {0, h * 0.66, w, 40 * u}, title);
    });
}

gfx::Image startButton() {
    return draw({260, 60}, [](gfx::Context& ctx) {
        fill(ctx, gfx::Path::roundedRect({10, 8, 240, 44}, 22), kCoral);
        gfx::TextStyle style{gfx::Font::boldSystem(18), gfx::Color::white(), gfx::TextAlignment::Center};
        ctx.drawText("开始体验", {10, 18, 240, 26}, style);
    });
}

// The guide overlay: the screen dimmed, a ring around the topics tab and an arrow to it.
gfx::Image guide(gfx::Size size) {
    return draw(size, [&](gfx::Context& ctx) {
        const double w = size.width, h = size.height, bar = 49;
        // The topics item: the middle of the second fifth of the 49-pt bar; the ring stays
        // inside the bar, so the screen's edge never cuts it.
        const double tabX = w * 0.3, tabY = h - bar / 2;
        const gfx::Rect ring{tabX - 28, tabY - 22, 56, 44};
        ctx.setFillColor(gfx::Color(0, 0, 0, 0.6f));
        ctx.fillRect({0, 0, w, h - bar});
        // The bar is dimmed less, so its titles stay readable, and the ringed item not at all.
        gfx::Path barShade = gfx::Path::rect({0, h - bar, w, bar});
        barShade.addEllipse(ring);
        ctx.setFillColor(gfx::Color(0, 0, 0, 0.3f));
        ctx.fillPath(barShade, gfx::FillRule::EvenOdd);
        stroke(ctx, gfx::Path::ellipse(ring), gfx::Color::white(), 2.5);
        gfx::Path arrow;
        arrow.moveTo({w * 0.55, h - 190});
        arrow.curveTo({w * 0.5, h - 120}, {tabX + 30, h - 110}, {tabX + 8, tabY - 34});
        stroke(ctx, arrow, gfx::Color::white(), 2.5);
        gfx::Path head;
        head.moveTo({tabX - 2, tabY - 46});
        head.lineTo({tabX + 8, tabY - 34});
        head.lineTo({tabX + 22, tabY - 42});
        stroke(ctx, head, gfx::Color::white(), 2.5);
        bubble(ctx, {w * 0.3, h - 265, w * 0.6, 60}, gfx::Color::white());
        gfx::TextStyle style{gfx::Font::boldSystem(17), kInk, gfx::TextAlignment::Center};
        ctx.drawText("话题在这里，快去看看", {w * 0.3, h - 246, w * 0.6, 24}, style);
    });
}

gfx::Image splash(gfx::Size size) {
    return draw(size, [&](gfx::Context& ctx) {
        const double w = size.width, h = size.height;
        ctx.setFillColor(kCoral);
        ctx.fillRect({0, 0, w, h});
        bubble(ctx, {w / 2 - 80, h * 0.3, 160, 110}, gfx::Color::white());
        gfx::TextStyle big{gfx::Font::boldSystem(44), kCoral, gfx::TextAlignment::Center};
        ctx.drawText("漫画", {w / 2 - 80, h * 0.3 + 28, 160, 56}, big);
        gfx::TextStyle line{gfx::Font::boldSystem(20), gfx::Color::white(), gfx::TextAlignment::Center};
        ctx.drawText("本周主题：猫咪日常", {0, h * 0.62, w, 30}, line);
    });
}

}  // namespace

int main(int argc, char** argv) {
    const std::filesystem::path resources = argc > 1 ? std::filesystem::path(argv[1])
                                                     : base::sourceTreeRoot() / "resources";
    const std::filesystem::path app = resources / "app";
    const std::filesystem::path pictures = resources / "sample" / "pictures";
    std::filesystem::create_directories(app);
    std::filesystem::create_directories(pictures);
    bool ok = true;
    auto put = [&](const std::filesystem::path& file, const gfx::Image& image) {
        if (!writePng(file, image)) {
            std::fprintf(stderr, "shell-artwork: cannot write %s\n", file.c_str());
            ok = false;
        }
    };
    put(app / "tab_home@2x.png", tabIcon(homePath(), false));
    put(app / "tab_earthSelect@2x.png", tabIcon(homePath(), true));
    put(app / "tab_ufo@2x.png", tabIcon(topicPath(), false));
    put(app / "tab_ufoSelect@2x.png", tabIcon(topicPath(), true));
    put(app / "tabbar_exp@2x.png", tabIcon(messagePath(), false));
    put(app / "tabbar_exp_press@2x.png", tabIcon(messagePath(), true));
    put(app / "tab_mine@2x.png", tabIcon(minePath(), false));
    put(app / "tab_mineSelect@2x.png", tabIcon(minePath(), true));
    put(app / "tab_camera@2x.png", cameraItem());
    const int pages[] = {0, 1, 2, 4};
    for (int i = 0; i < 4; ++i) {
        put(app / ("welcome_screen_" + std::to_string(pages[i]) + "@2x.png"), welcomePage({375, 667}, i));
        put(app / ("welcome_screen_4_" + std::to_string(pages[i]) + "@2x.png"), welcomePage({320, 480}, i));
    }
    put(app / "startBtn@2x.png", startButton());
    put(app / "guide_topics@2x.png", guide({375, 667}));
    put(pictures / "splash.png", splash({375, 667}));
    return ok ? 0 : 1;
}
