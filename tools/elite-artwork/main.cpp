// elite-artwork: draws the first-generation featured list's pictures.
//
//   build/tools/elite-artwork/elite-artwork [resources folder]     (default: <source>/resources)
//
// recommend                        the like vote: a coral disc with a white heart, 80 x 67 pt
// unlike1                          the no-feeling vote: a grey disc with a level mouth, 80 x 67 pt
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/gfx/Context.h"
#include "platform/gfx/Path.h"
#include "../ArtworkFiles.h"
#include "platform/base/SourceTree.h"

namespace {

using artwork::stroke;
using artwork::writePng;

constexpr double kScale = 2;
const gfx::Color kCoral = gfx::Color::fromRGB255(245, 123, 110);
const gfx::Color kGrey = gfx::Color::fromRGB255(150, 150, 150);

// A disc centred in the 80 x 67 button, with a white outline.
std::unique_ptr<gfx::Context> voteDisc(const gfx::Color& color) {
    auto ctx = gfx::Context::create({80, 67}, kScale);
    ctx->setFillColor(gfx::Color::white());
    ctx->fillEllipse({10.5, 0.5, 59, 59});
    ctx->setFillColor(color);
    ctx->fillEllipse({13, 3, 54, 54});
    return ctx;
}

gfx::Image drawRecommend() {
    auto ctx = voteDisc(kCoral);
    gfx::Path heart;
    heart.moveTo({40, 44});
    heart.curveTo({22, 32}, {26, 16}, {40, 23});
    heart.curveTo({54, 16}, {58, 32}, {40, 44});
    heart.close();
    ctx->setFillColor(gfx::Color::white());
    ctx->fillPath(heart);
    return ctx->makeImage();
}

gfx::Image drawUnlike() {
    auto ctx = voteDisc(kGrey);
    ctx->setFillColor(gfx::Color::white());
    ctx->fillEllipse({29, 20, 6, 6});
    ctx->fillEllipse({45, 20, 6, 6});
    gfx::Path mouth;
    mouth.moveTo({30, 38});
    mouth.lineTo({50, 38});
    stroke(*ctx, mouth, gfx::Color::white(), 3);
    return ctx->makeImage();
}

}  // namespace

int main(int argc, char** argv) {
    const std::filesystem::path root = argc > 1 ? argv[1] : base::sourceTreeRoot() / "resources";
    const std::filesystem::path dir = root / "elite";
    std::filesystem::create_directories(dir);
    bool ok = true;
    auto put = [&](const char* name, const gfx::Image& image) {
        ok = writePng(dir / (std::string(name) + "@2x.png"), image) && ok;
    };
    put("recommend", drawRecommend());
    put("unlike1", drawUnlike());
    if (!ok) std::fprintf(stderr, "elite-artwork: some pictures could not be written\n");
    return ok ? 0 : 1;
}
