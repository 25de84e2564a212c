// topics-artwork: draws the topic screens' pictures.
//
//   build/tools/topics-artwork/topics-artwork [resources folder]     (default: <source>/resources)
//
// huangguan                              the administered topic's crown, 20 x 16 pt
// btn-love                               an administrator picture's placeholder, 40 x 40 pt
// topicMore_share, administrator         the topic menu's icons, 20 x 20 pt
// 58                                     the share picture, 29 x 29 pt (58 pixels)
// shareBtn_topic, shareBtn_topic_blank   the topic page's share button, light and dark, 40 x 40 pt
// back_topic, back_topic_blank          the back button: a white arrow on a translucent dark disc, so
//                                       it reads on the coral bar, pictures, black and white alike;
//                                       the arrow alone in grey (the topic page's white bar once
//                                       scrolled, a pressed button), 40 x 40 pt
// shareCreate_Btn                        the topic page's create button, 41 x 41 pt
// loadingNew                             the topic picture's placeholder, 100 x 100 pt
// bottom_black                           the second layout's header shade, a dark fade down, 375 x 79 pt
// grey_placeholder_W, face_*, mark_*,
// versionIcon                            the earlier topic list and detail (FirstGenerationArt.cpp)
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
const gfx::Color kCoral = gfx::Color::fromRGB255(245, 123, 110);
const gfx::Color kGold = gfx::Color::fromRGB255(247, 186, 42);
const gfx::Color kGrey = gfx::Color::fromRGB255(89, 87, 87);

gfx::Image drawCrown() {
    auto ctx = gfx::Context::create({20, 16}, kScale);
    gfx::Path p;
    p.moveTo({2, 14});
    p.lineTo({1, 4});
    p.lineTo({6, 8});
    p.lineTo({10, 2});
    p.lineTo({14, 8});
    p.lineTo({19, 4});
    p.lineTo({18, 14});
    p.close();
    ctx->setFillColor(kGold);
    ctx->fillPath(p);
    ctx->setFillColor(gfx::Color::white());
    ctx->fillEllipse({8.5, 9, 3, 3});
    return ctx->makeImage();
}

gfx::Image drawShareIcon(const gfx::Color& color, double size) {
    auto ctx = gfx::Context::create({size, size}, kScale);
    const double s = size / 20;
    gfx::Path box;
    box.moveTo({6 * s, 8 * s});
    box.lineTo({4 * s, 8 * s});
    box.lineTo({4 * s, 17 * s});
    box.lineTo({16 * s, 17 * s});
    box.lineTo({16 * s, 8 * s});
    box.lineTo({14 * s, 8 * s});
    stroke(*ctx, box, color, 1.5 * s);
    gfx::Path arrow;
    arrow.moveTo({10 * s, 12 * s});
    arrow.lineTo({10 * s, 3 * s});
    arrow.moveTo({7 * s, 6 * s});
    arrow.lineTo({10 * s, 3 * s});
    arrow.lineTo({13 * s, 6 * s});
    stroke(*ctx, arrow, color, 1.5 * s);
    return ctx->makeImage();
}

gfx::Image drawAdministrator() {
    auto ctx = gfx::Context::create({20, 20}, kScale);
    gfx::Path head;
    head.addEllipse({6.5, 2.5, 7, 7});
    stroke(*ctx, head, kGrey, 1.5);
    gfx::Path body;
    body.moveTo({3, 18});
    body.addArc({10, 18}, 7, 3.14159, 3.14159 * 2, true);
    stroke(*ctx, body, kGrey, 1.5);
    return ctx->makeImage();
}

// A round button: a translucent dark disc with a white glyph (over the picture), or the glyph
// alone in grey (over the white bar once scrolled).
gfx::Image drawRoundButton(bool share, bool blank) {
    auto ctx = gfx::Context::create({40, 40}, kScale);
    const gfx::Color glyph = blank ? kGrey : gfx::Color::white();
    if (!blank) {
        ctx->setFillColor(gfx::Color::fromRGB255(0, 0, 0, 0.35f));
        ctx->fillEllipse({6, 6, 28, 28});
    }
    if (share) {
        gfx::Path dots;
        for (int i = 0; i < 3; ++i) {
            ctx->setFillColor(glyph);
            ctx->fillEllipse({12.5 + i * 6, 18.5, 3, 3});
        }
    } else {
        gfx::Path chevron;
        chevron.moveTo({23, 12});
        chevron.lineTo({15, 20});
        chevron.lineTo({23, 28});
        stroke(*ctx, chevron, glyph, 2.2);
    }
    return ctx->makeImage();
}

gfx::Image drawCreate() {
    auto ctx = gfx::Context::create({41, 41}, kScale);
    ctx->setFillColor(kCoral);
    ctx->fillEllipse({0.5, 0.5, 40, 40});
    gfx::Path plus;
    plus.moveTo({20.5, 11});
    plus.lineTo({20.5, 30});
    plus.moveTo({11, 20.5});
    plus.lineTo({30, 20.5});
    stroke(*ctx, plus, gfx::Color::white(), 3);
    return ctx->makeImage();
}

gfx::Image drawLoading() {
    auto ctx = gfx::Context::create({100, 100}, kScale);
    ctx->setFillColor(gfx::Color::fromRGB255(239, 239, 246));
    ctx->fillRect({0, 0, 100, 100});
    gfx::Path frame = gfx::Path::roundedRect({30, 34, 40, 32}, 4);
    stroke(*ctx, frame, gfx::Color::fromRGB255(200, 200, 206), 2);
    gfx::Path hill;
    hill.moveTo({34, 62});
    hill.lineTo({46, 48});
    hill.lineTo({54, 56});
    hill.lineTo({60, 50});
    hill.lineTo({66, 62});
    stroke(*ctx, hill, gfx::Color::fromRGB255(200, 200, 206), 2);
    return ctx->makeImage();
}

// The shade over the bottom of the second layout's header picture (0.21 W high), so the white
// count reads on any picture: clear at the top, black at 0.6 at the bottom.
gfx::Image drawBottomShade() {
    const gfx::Size size{375, 79};
    auto ctx = gfx::Context::create(size, kScale);
    for (int y = 0; y < 79; ++y) {
        ctx->setFillColor(gfx::Color(0, 0, 0, static_cast<float>(0.6 * y / 78.0)));
        ctx->fillRect({0, static_cast<double>(y), size.width, 1});
    }
    return ctx->makeImage();
}

}  // namespace

// FirstGenerationArt.cpp: the earlier topic screens' pictures.
bool drawFirstGenerationArt(const std::filesystem::path& dir);

int main(int argc, char** argv) {
    const std::filesystem::path root = argc > 1 ? argv[1] : base::sourceTreeRoot() / "resources";
    const std::filesystem::path dir = root / "topics";
    std::filesystem::create_directories(dir);
    bool ok = true;
    auto put = [&](const char* name, const gfx::Image& image) {
        ok = writePng(dir / (std::string(name) + "@2x.png"), image) && ok;
    };
    put("huangguan", drawCrown());
    put("topicMore_share", drawShareIcon(kGrey, 20));
    put("administrator", drawAdministrator());
    put("shareBtn_topic", drawRoundButton(true, false));
    put("back_topic", drawRoundButton(false, false));
    put("back_topic_blank", drawRoundButton(false, true));
    put("shareCreate_Btn", drawCreate());
    put("loadingNew", drawLoading());
    put("bottom_black", drawBottomShade());
    ok = drawFirstGenerationArt(dir) && ok;
    if (!ok) std::fprintf(stderr, "topics-artwork: some pictures could not be written\n");
    return ok ? 0 : 1;
}
