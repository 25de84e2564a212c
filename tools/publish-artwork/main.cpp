// publish-artwork: draws the publish forms' pictures.
//
//   build/tools/publish-artwork/publish-artwork [resources folder]     (default: <source>/resources)
//
// close_shareUp                 the forms' close button, a cross, 45 x 45 pt
// topic_rect                    the topic strip: a "#" badge and a rounded outline, 240 x 40 pt
// JsaveToLocalBtnUnselected     the save-only check, empty ring, 20 x 20 pt
// select_share                  the save-only check, ticked
// nine_pic_watermark_on / _off  the watermark toggle, 20 x 20 pt
// all_bottomBack                the pager's bottom strip, a dark fade, 375 x 99 pt
// back_topic                    the back arrow of the bars (coral, white, black), 24 x 24 pt
// HuaTiDefaultBackgroudIcon     a topic without a picture, 60 x 60 pt
// publish_sample_comic, publish_sample_1..3   sample comics for the screenshots, 300 x 300 pt
// select_no                     the picker's unticked mark, a white ring on a shade, 20 x 20 pt
// camera                        the picker's camera cell, a camera outline, 44 x 34 pt
// add_picture, close_picBtn     the editor strip's add cell (48 x 48 pt) and delete mark (20 x 20 pt)
// top_black                     the full-screen view's top strip, a dark fade, 375 x 99 pt
// FaBuShouYeTiXing1..4, FaBuShouYeTopClose, FaBuShouYeFaBu[Gray], FaBuShouYeChuangZuo[Gray],
// FaBuShouYeBottom              the publish landing page's tips and buttons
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

constexpr double kScale = 2;
const gfx::Color kCoral = gfx::Color::fromRGB255(247, 114, 110);
const gfx::Color kGrey = gfx::Color::fromRGB255(160, 160, 160);

gfx::Image drawClose() {
    auto ctx = gfx::Context::create({45, 45}, kScale);
    gfx::Path p;
    p.moveTo({16, 16});
    p.lineTo({29, 29});
    p.moveTo({29, 16});
    p.lineTo({16, 29});
    stroke(*ctx, p, gfx::Color::white(), 2.4);
    return ctx->makeImage();
}

gfx::Image drawTopicStrip() {
    auto ctx = gfx::Context::create({240, 40}, kScale);
    stroke(*ctx, gfx::Path::roundedRect({1, 4, 238, 32}, 16), kCoral.withAlpha(0.7f), 1.2);
    ctx->setFillColor(kCoral);
    ctx->fillPath(gfx::Path::ellipse({6, 8, 24, 24}));
    gfx::TextStyle style;
    style.font = gfx::Font::boldSystem(15);
    style.color = gfx::Color::white();
    style.alignment = gfx::TextAlignment::Center;
    ctx->drawText("#", {6, 9, 24, 22}, style);
    return ctx->makeImage();
}

gfx::Image drawCheck(bool ticked) {
    auto ctx = gfx::Context::create({20, 20}, kScale);
    if (!ticked) {
        stroke(*ctx, gfx::Path::ellipse({1.5, 1.5, 17, 17}), kGrey, 1.4);
        return ctx->makeImage();
    }
    ctx->setFillColor(kCoral);
    ctx->fillPath(gfx::Path::ellipse({1, 1, 18, 18}));
    gfx::Path tick;
    tick.moveTo({5.5, 10.5});
    tick.lineTo({8.5, 13.5});
    tick.lineTo({14.5, 6.5});
    stroke(*ctx, tick, gfx::Color::white(), 1.8);
    return ctx->makeImage();
}

// A droplet-like mark: coral and filled when on, a grey outline when off.
gfx::Image drawWatermark(bool on) {
    auto ctx = gfx::Context::create({20, 20}, kScale);
    const gfx::Path box = gfx::Path::roundedRect({1.5, 3.5, 17, 13}, 3);
    if (on) {
        ctx->setFillColor(kCoral);
        ctx->fillPath(box);
    } else {
        stroke(*ctx, box, kGrey, 1.3);
    }
    gfx::TextStyle style;
    style.font = gfx::Font::boldSystem(8);
    style.color = on ? gfx::Color::white() : kGrey;
    style.alignment = gfx::TextAlignment::Center;
    ctx->drawText("by", {1.5, 4.5, 17, 11}, style);
    return ctx->makeImage();
}

gfx::Image drawBottomStrip() {
    const gfx::Size size{375, 99};
    auto ctx = gfx::Context::create(size, kScale);
    for (int y = 0; y < 99; ++y) {
        ctx->setFillColor(gfx::Color(0, 0, 0, static_cast<float>(0.75 * y / 98.0)));
        ctx->fillRect({0, static_cast<double>(y), size.width, 1});
    }
    return ctx->makeImage();
}

// A dark arrow in a light rim: dark on the coral and white bars, and still seen on the black
// bar of the full-screen view.
gfx::Image drawBackArrow() {
    auto ctx = gfx::Context::create({24, 24}, kScale);
    gfx::Path p;
    p.moveTo({15, 5});
    p.lineTo({8, 12});
    p.lineTo({15, 19});
    stroke(*ctx, p, gfx::Color::fromRGB255(255, 255, 255, 0.9f), 4);
    stroke(*ctx, p, gfx::Color::fromRGB255(32, 32, 32), 2);
    return ctx->makeImage();
}

gfx::Image drawTopicPlaceholder() {
    auto ctx = gfx::Context::create({60, 60}, kScale);
    ctx->setFillColor(gfx::Color::fromRGB255(236, 236, 236));
    ctx->fillRect({0, 0, 60, 60});
    gfx::TextStyle style;
    style.font = gfx::Font::boldSystem(26);
    style.color = gfx::Color::fromRGB255(200, 200, 200);
    style.alignment = gfx::TextAlignment::Center;
    ctx->drawText("#", {0, 13, 60, 34}, style);
    return ctx->makeImage();
}

gfx::Image drawUnticked() {
    auto ctx = gfx::Context::create({20, 20}, kScale);
    ctx->setFillColor(gfx::Color(0, 0, 0, 0.25f));
    ctx->fillPath(gfx::Path::ellipse({1.5, 1.5, 17, 17}));
    stroke(*ctx, gfx::Path::ellipse({1.5, 1.5, 17, 17}), gfx::Color::white(), 1.4);
    return ctx->makeImage();
}

gfx::Image drawCamera() {
    auto ctx = gfx::Context::create({44, 34}, kScale);
    const gfx::Color grey = gfx::Color::fromRGB255(150, 150, 150);
    stroke(*ctx, gfx::Path::roundedRect({2, 8, 40, 24}, 4), grey, 2);
    stroke(*ctx, gfx::Path::ellipse({14, 12, 16, 16}), grey, 2);
    stroke(*ctx, gfx::Path::roundedRect({15, 3, 14, 5}, 1.5), grey, 1.6);
    return ctx->makeImage();
}

gfx::Image drawAddPicture() {
    auto ctx = gfx::Context::create({48, 48}, kScale);
    stroke(*ctx, gfx::Path::roundedRect({2, 2, 44, 44}, 4), kGrey, 1.4);
    gfx::Path plus;
    plus.moveTo({24, 14});
    plus.lineTo({24, 34});
    plus.moveTo({14, 24});
    plus.lineTo({34, 24});
    stroke(*ctx, plus, kGrey, 2);
    return ctx->makeImage();
}

gfx::Image drawDeleteMark() {
    auto ctx = gfx::Context::create({20, 20}, kScale);
    ctx->setFillColor(kCoral);
    ctx->fillPath(gfx::Path::ellipse({1, 1, 18, 18}));
    gfx::Path p;
    p.moveTo({7, 7});
    p.lineTo({13, 13});
    p.moveTo({13, 7});
    p.lineTo({7, 13});
    stroke(*ctx, p, gfx::Color::white(), 1.8);
    return ctx->makeImage();
}

gfx::Image drawTopStrip() {
    const gfx::Size size{375, 99};
    auto ctx = gfx::Context::create(size, kScale);
    for (int y = 0; y < 99; ++y) {
        ctx->setFillColor(gfx::Color(0, 0, 0, static_cast<float>(0.75 * (98 - y) / 98.0)));
        ctx->fillRect({0, static_cast<double>(y), size.width, 1});
    }
    return ctx->makeImage();
}

// A tip card of the landing page: a white card with a coloured band and the tip's words.
gfx::Image drawTip(const gfx::Color& band, const char* title, const char* words) {
    auto ctx = gfx::Context::create({280, 325}, kScale);
    ctx->setFillColor(gfx::Color::white());
    ctx->fillPath(gfx::Path::roundedRect({0, 0, 280, 325}, 12));
    ctx->setFillColor(band);
    ctx->fillPath(gfx::Path::roundedRect({0, 0, 280, 190}, 12));
    ctx->fillRect({0, 170, 280, 20});
    gfx::TextStyle style;
    style.font = gfx::Font::boldSystem(26);
    style.color = gfx::Color::white();
    style.alignment = gfx::TextAlignment::Center;
    ctx->drawText(title, {0, 75, 280, 40}, style);
    style.font = gfx::Font::system(15);
    style.color = gfx::Color::fromRGB255(32, 32, 32);
    ctx->drawText(words, {20, 215, 240, 60}, style);
    return ctx->makeImage();
}

gfx::Image drawRoundButton(const char* words, bool active) {
    auto ctx = gfx::Context::create({80, 80}, kScale);
    ctx->setFillColor(active ? kCoral : gfx::Color::fromRGB255(190, 190, 190));
    ctx->fillPath(gfx::Path::ellipse({2, 2, 76, 76}));
    gfx::TextStyle style;
    style.font = gfx::Font::boldSystem(17);
    style.color = gfx::Color::white();
    style.alignment = gfx::TextAlignment::Center;
    ctx->drawText(words, {0, 27, 80, 26}, style);
    return ctx->makeImage();
}

gfx::Image drawRoundClose() {
    auto ctx = gfx::Context::create({40, 40}, kScale);
    stroke(*ctx, gfx::Path::ellipse({4, 4, 32, 32}), gfx::Color::white(), 1.6);
    gfx::Path p;
    p.moveTo({14, 14});
    p.lineTo({26, 26});
    p.moveTo({26, 14});
    p.lineTo({14, 26});
    stroke(*ctx, p, gfx::Color::white(), 1.8);
    return ctx->makeImage();
}

gfx::Image drawChevronUp() {
    auto ctx = gfx::Context::create({40, 40}, kScale);
    gfx::Path p;
    p.moveTo({11, 24});
    p.lineTo({20, 15});
    p.lineTo({29, 24});
    stroke(*ctx, p, gfx::Color::white(), 2.4);
    return ctx->makeImage();
}

// A small comic: sky, sun, hills and a speech bubble, in the given palette.
gfx::Image drawComic(const gfx::Color& sky, const gfx::Color& hill, const char* words) {
    auto ctx = gfx::Context::create({300, 300}, kScale, true);
    for (int y = 0; y < 300; y += 3) {
        const float t = static_cast<float>(y) / 300.0f;
        ctx->setFillColor(gfx::Color(sky.r + (1 - sky.r) * t * 0.6f, sky.g + (1 - sky.g) * t * 0.6f, sky.b + (1 - sky.b) * t * 0.6f));
        ctx->fillRect({0, static_cast<double>(y), 300, 3});
    }
    ctx->setFillColor(gfx::Color::fromRGB255(255, 214, 90));
    ctx->fillPath(gfx::Path::ellipse({210, 30, 56, 56}));
    ctx->setFillColor(hill);
    ctx->fillPath(gfx::Path::ellipse({-80, 190, 300, 220}));
    ctx->setFillColor(hill.withAlpha(0.75f));
    ctx->fillPath(gfx::Path::ellipse({120, 210, 280, 200}));
    ctx->setFillColor(gfx::Color::white());
    ctx->fillPath(gfx::Path::roundedRect({24, 40, 150, 60}, 24));
    gfx::Path tail;
    tail.moveTo({70, 96});
    tail.lineTo({62, 122});
    tail.lineTo({96, 98});
    tail.close();
    ctx->fillPath(tail);
    gfx::TextStyle style;
    style.font = gfx::Font::boldSystem(20);
    style.color = gfx::Color::fromRGB255(32, 32, 32);
    style.alignment = gfx::TextAlignment::Center;
    ctx->drawText(words, {24, 55, 150, 30}, style);
    return ctx->makeImage();
}

}  // namespace

int main(int argc, char** argv) {
    const std::filesystem::path root = argc > 1 ? argv[1] : base::sourceTreeRoot() / "resources";
    const std::filesystem::path dir = root / "publish";
    base::FileManager::createDirectory(dir);
    struct Item {
        const char* name;
        gfx::Image image;
    } items[] = {
        {"close_shareUp", drawClose()},
        {"topic_rect", drawTopicStrip()},
        {"JsaveToLocalBtnUnselected", drawCheck(false)},
        {"select_share", drawCheck(true)},
        {"nine_pic_watermark_on", drawWatermark(true)},
        {"nine_pic_watermark_off", drawWatermark(false)},
        {"all_bottomBack", drawBottomStrip()},
        {"back_topic", drawBackArrow()},
        {"HuaTiDefaultBackgroudIcon", drawTopicPlaceholder()},
        {"publish_sample_comic", drawComic(gfx::Color::fromRGB255(120, 180, 240), gfx::Color::fromRGB255(110, 190, 120), "今天好晴")},
        {"publish_sample_1", drawComic(gfx::Color::fromRGB255(250, 170, 120), gfx::Color::fromRGB255(150, 110, 90), "晚霞!")},
        {"publish_sample_2", drawComic(gfx::Color::fromRGB255(90, 110, 190), gfx::Color::fromRGB255(60, 90, 80), "好困…")},
        {"publish_sample_3", drawComic(gfx::Color::fromRGB255(170, 220, 200), gfx::Color::fromRGB255(240, 150, 170), "花开了")},
        {"select_no", drawUnticked()},
        {"camera", drawCamera()},
        {"add_picture", drawAddPicture()},
        {"close_picBtn", drawDeleteMark()},
        {"top_black", drawTopStrip()},
        {"FaBuShouYeTiXing1", drawTip(kCoral, "拍一张", "拍下身边的瞬间，做成漫画")},
        {"FaBuShouYeTiXing2", drawTip(gfx::Color::fromRGB255(120, 180, 240), "选九张", "一次最多选九张照片发布")},
        {"FaBuShouYeTiXing3", drawTip(gfx::Color::fromRGB255(110, 190, 120), "加贴纸", "每张照片都能加贴纸和对话框")},
        {"FaBuShouYeTiXing4", drawTip(gfx::Color::fromRGB255(250, 170, 120), "选话题", "给内容找个组织")},
        {"FaBuShouYeTopClose", drawRoundClose()},
        {"FaBuShouYeFaBu", drawRoundButton("发布", true)},
        {"FaBuShouYeFaBuGray", drawRoundButton("发布", false)},
        {"FaBuShouYeChuangZuo", drawRoundButton("创作", true)},
        {"FaBuShouYeChuangZuoGray", drawRoundButton("创作", false)},
        {"FaBuShouYeBottom", drawChevronUp()},
    };
    bool ok = true;
    for (const auto& item : items) {
        ok = item.image && writePng(dir / (std::string(item.name) + "@2x.png"), item.image) && ok;
    }
    std::printf("%s %s\n", ok ? "wrote" : "FAILED writing", dir.c_str());
    return ok ? 0 : 1;
}
