// shop-artwork: draws the sticker shop's pictures.
//
//   build/tools/shop-artwork/shop-artwork [resources folder]     (default: <source>/resources)
//
// (the placeholder "gr_void" is the sticker picker artwork's)
// cell_accessory     the rows' chevron, 8 x 13 pt
// JupArrayBtn        the panel's toggle while half height (an arrow up), 24 x 24 pt
// JdownArrayBtn      the toggle while full height (an arrow down)
// JdownloadBtn, JdetailBtn, jUpdate, Jdelete                  the package rows' buttons, 60 x 26 pt
// JdownloadBtnBig, face_detail, face_detail_bcc, face_update_bbcc   the detail's button, 150 x 34 pt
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
const gfx::Color kCoral = gfx::Color::fromRGB255(247, 114, 110);
const gfx::Color kGrey = gfx::Color::fromRGB255(170, 170, 170);
const gfx::Color kGreen = gfx::Color::fromRGB255(72, 190, 140);

gfx::Image drawChevron() {
    auto ctx = gfx::Context::create({8, 13}, kScale);
    gfx::Path p;
    p.moveTo({1.5, 1.5});
    p.lineTo({6.5, 6.5});
    p.lineTo({1.5, 11.5});
    ctx->setStrokeColor(gfx::Color::fromRGB255(199, 199, 204));
    ctx->setLineWidth(1.6);
    ctx->setLineCap(gfx::LineCap::Round);
    ctx->setLineJoin(gfx::LineJoin::Round);
    ctx->strokePath(p);
    return ctx->makeImage();
}

gfx::Image drawArrow(bool up) {
    auto ctx = gfx::Context::create({24, 24}, kScale);
    gfx::Path p;
    const double a = up ? 15 : 9;
    const double b = up ? 9 : 15;
    p.moveTo({6, a});
    p.lineTo({12, b});
    p.lineTo({18, a});
    ctx->setStrokeColor(gfx::Color::fromRGB255(120, 120, 120));
    ctx->setLineWidth(2);
    ctx->setLineCap(gfx::LineCap::Round);
    ctx->setLineJoin(gfx::LineJoin::Round);
    ctx->strokePath(p);
    return ctx->makeImage();
}

// A rounded button: filled with `fill`, or outlined in it when `outlined`, with its word.
gfx::Image drawButton(gfx::Size size, const gfx::Color& fill, bool outlined, const std::string& word, double fontSize) {
    auto ctx = gfx::Context::create(size, kScale);
    const gfx::Rect r{1, 1, size.width - 2, size.height - 2};
    const gfx::Path shape = gfx::Path::roundedRect(r, r.height() / 2);
    if (outlined) {
        ctx->setStrokeColor(fill);
        ctx->setLineWidth(1.2);
        ctx->strokePath(shape);
    } else {
        ctx->setFillColor(fill);
        ctx->fillPath(shape);
    }
    gfx::TextStyle style;
    style.font = gfx::Font::system(fontSize);
    style.color = outlined ? fill : gfx::Color::white();
    style.alignment = gfx::TextAlignment::Center;
    ctx->drawText(word, {0, (size.height - fontSize * 1.35) / 2, size.width, fontSize * 1.4}, style);
    return ctx->makeImage();
}

}  // namespace

int main(int argc, char** argv) {
    const std::filesystem::path root = argc > 1 ? argv[1] : base::sourceTreeRoot() / "resources";
    const std::filesystem::path dir = root / "stickers";
    std::filesystem::create_directories(dir);
    bool ok = true;
    auto put = [&](const char* name, const gfx::Image& image) {
        ok = writePng(dir / (std::string(name) + "@2x.png"), image) && ok;
    };
    put("cell_accessory", drawChevron());
    put("JupArrayBtn", drawArrow(true));
    put("JdownArrayBtn", drawArrow(false));
    const gfx::Size row{60, 26};
    put("JdownloadBtn", drawButton(row, kCoral, false, "下载", 12));
    put("JdetailBtn", drawButton(row, kCoral, true, "详情", 12));
    put("jUpdate", drawButton(row, kGreen, false, "更新", 12));
    put("Jdelete", drawButton(row, kGrey, true, "删除", 12));
    const gfx::Size big{150, 34};
    put("JdownloadBtnBig", drawButton(big, kCoral, false, "下载表情包", 14));
    put("face_detail", drawButton(big, kCoral, false, "去使用", 14));
    put("face_detail_bcc", drawButton(big, kGrey, false, "已下载", 14));
    put("face_update_bbcc", drawButton(big, kGreen, false, "更新表情包", 14));
    if (!ok) std::fprintf(stderr, "shop-artwork: some pictures could not be written\n");
    return ok ? 0 : 1;
}
