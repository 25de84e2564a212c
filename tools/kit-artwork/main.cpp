// kit-artwork: draws the interface kit's pictures.
//
//   build/tools/kit-artwork/kit-artwork [resources folder]     (default: <source>/resources)
//
// shuiYin@2x.png        the watermark mark: a coral speech bubble with a white "Z", 16 x 18 pt
// loadingimg_1…10@2x    the loading pictures: a ring of ten dots whose bright head moves one
//                       dot a picture, 40 x 40 pt, white on clear (shown over a dark box)
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <numbers>
#include <string>

#include "platform/base/FileManager.h"
#include "platform/gfx/Context.h"
#include "platform/gfx/Path.h"
#include "../ArtworkFiles.h"
#include "platform/base/SourceTree.h"

namespace {

using artwork::writePng;

constexpr double kScale = 2;
const gfx::Color kCoral(245 / 255.0f, 123 / 255.0f, 110 / 255.0f);

gfx::Image drawWatermarkMark() {
    auto ctx = gfx::Context::create({16, 18}, kScale);
    // Bubble with a tail at the lower left, outlined in white so it reads on any photo.
    gfx::Path bubble = gfx::Path::roundedRect({1, 1, 14, 12}, 3.5);
    gfx::Path tail;
    tail.moveTo({3.5, 12});
    tail.lineTo({3, 17});
    tail.lineTo({8, 12});
    tail.close();
    ctx->setFillColor(gfx::Color::white());
    ctx->setStrokeColor(gfx::Color::white());
    ctx->setLineWidth(1.5);
    ctx->setLineJoin(gfx::LineJoin::Round);
    ctx->strokePath(bubble);
    ctx->strokePath(tail);
    ctx->setFillColor(kCoral);
    ctx->fillPath(bubble);
    ctx->fillPath(tail);
    // The "Z".
    gfx::Path z;
    z.moveTo({5, 4.2});
    z.lineTo({11, 4.2});
    z.lineTo({5, 9.8});
    z.lineTo({11, 9.8});
    ctx->setStrokeColor(gfx::Color::white());
    ctx->setLineWidth(1.6);
    ctx->setLineCap(gfx::LineCap::Round);
    ctx->strokePath(z);
    return ctx->makeImage();
}

gfx::Image drawLoadingPicture(int head) {
    constexpr int kDots = 10;
    constexpr double kSide = 40, kRing = 12.5, kDot = 2.6;
    auto ctx = gfx::Context::create({kSide, kSide}, kScale);
    for (int i = 0; i < kDots; ++i) {
        // Dots behind the head fade out; the head is full white.
        const int behind = (head - i + kDots) % kDots;
        const float alpha = 1.0f - 0.75f * static_cast<float>(behind) / (kDots - 1);
        const double angle = -std::numbers::pi / 2 + 2 * std::numbers::pi * i / kDots;
        const double cx = kSide / 2 + kRing * std::cos(angle), cy = kSide / 2 + kRing * std::sin(angle);
        ctx->setFillColor(gfx::Color::white().withAlpha(alpha));
        ctx->fillEllipse({cx - kDot, cy - kDot, 2 * kDot, 2 * kDot});
    }
    return ctx->makeImage();
}

}  // namespace

int main(int argc, char** argv) {
    const std::filesystem::path root =
        argc > 1 ? std::filesystem::path(argv[1]) : base::sourceTreeRoot() / "resources";
    std::filesystem::create_directories(root / "kit");
    bool ok = writePng(root / "kit" / "shuiYin@2x.png", drawWatermarkMark());
    for (int i = 1; i <= 10; ++i) {
        ok = writePng(root / "kit" / ("loadingimg_" + std::to_string(i) + "@2x.png"), drawLoadingPicture(i - 1)) && ok;
    }
    std::printf("%s %s\n", ok ? "wrote" : "FAILED writing", (root / "kit").c_str());
    return ok ? 0 : 1;
}
