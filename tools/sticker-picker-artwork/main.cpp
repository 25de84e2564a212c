// sticker-picker-artwork: draws the sticker picker's and the package detail's pictures.
//
//   build/tools/sticker-picker-artwork/sticker-picker-artwork [resources folder]
//
// BG, LeftView                       tiles behind the pages and the package column
// close_exp, market_exp              the close cross and the shop bag
// HistoryIcon, HistoryIcon_r         the history kind's icon, plain and highlighted
// mask, mask_title_for_exp_detail    the two tip pictures
// gr_void                            the grid's placeholder while a thumbnail loads
#include <cstdio>
#include <filesystem>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "platform/base/FileManager.h"
#include "platform/gfx/Context.h"
#include "platform/gfx/Font.h"
#include "platform/gfx/Path.h"
#include "platform/base/SourceTree.h"

namespace {

// Every picture here is drawn at this one scale, and main gives every file name the matching "@2x"
// suffix.
constexpr double kScale = 2;
// Given as fractions from 0 to 1, not 0 to 255. It is shared by the shop bag's body, the
// highlighted history icon and the tip text, so changing it recolours all three.
const gfx::Color kAccent(0.96f, 0.48f, 0.43f, 1.0f);

// An empty byte buffer returns false without writing anything, so a picture whose PNG data came
// out empty counts as a failure rather than leaving an empty file behind.
bool writeBytes(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes) {
    return !bytes.empty() &&
           base::FileManager::writeAtomically(file, {reinterpret_cast<const char*>(bytes.data()), bytes.size()});
}

// Each picture gets a fresh context of its own size at kScale. The body does all the drawing on it
// before makeImage takes the result.
gfx::Image draw(gfx::Size size, const std::function<void(gfx::Context&)>& body) {
    auto ctx = gfx::Context::create(size, kScale);
    body(*ctx);
    return ctx->makeImage();
}

// A 40-pt tile: a dark fill with two slightly lighter 4-pt dots on the diagonal, centred at
// (10,10) and (30,30).
gfx::Image background() {
    return draw({40, 40}, [](gfx::Context& ctx) {
        ctx.setFillColor(gfx::Color::fromRGB255(46, 34, 40));
        ctx.fillRect({0, 0, 40, 40});
        ctx.setFillColor(gfx::Color::fromRGB255(58, 44, 50));
        ctx.fillEllipse({8, 8, 4, 4});
        ctx.fillEllipse({28, 28, 4, 4});
    });
}

// The same 40-pt tile size as the background. It is a darker fill with a one-point lighter strip
// along its top edge.
gfx::Image leftColumn() {
    return draw({40, 40}, [](gfx::Context& ctx) {
        ctx.setFillColor(gfx::Color::fromRGB255(30, 20, 24));
        ctx.fillRect({0, 0, 40, 40});
        ctx.setFillColor(gfx::Color::fromRGB255(40, 28, 33));
        ctx.fillRect({0, 0, 40, 1});
    });
}

gfx::Image closeCross() {
    return draw({24, 24}, [](gfx::Context& ctx) {
        gfx::Path cross;
        cross.moveTo({6, 6});
        cross.lineTo({18, 18});
        // The second moveTo starts a new subpath, so the two diagonals are stroked separately and
        // do not join at (18,18).
        cross.moveTo({18, 6});
        cross.lineTo({6, 18});
        ctx.setStrokeColor(gfx::Color::white());
        ctx.setLineWidth(2.5);
        ctx.setLineCap(gfx::LineCap::Round);
        ctx.strokePath(cross);
    });
}

gfx::Image shopBag() {
    return draw({30, 30}, [](gfx::Context& ctx) {
        ctx.setFillColor(kAccent);
        ctx.fillPath(gfx::Path::roundedRect({5, 10, 20, 16}, 3));
        gfx::Path handle;
        // A half circle of radius 5 centred on the body's top edge at (15,10), running from angle
        // pi to 0, so its ends sit at x 10 and x 20 on that edge.
        handle.addArc({15, 10}, 5, std::numbers::pi, 0, false);
        ctx.setStrokeColor(gfx::Color::white());
        ctx.setLineWidth(2);
        ctx.strokePath(handle);
        ctx.setFillColor(gfx::Color::white());
        ctx.fillEllipse({13, 15, 4, 4});
    });
}

gfx::Image historyClock(const gfx::Color& color) {
    // The colour is captured by value. Each call's body keeps its own colour: white for the plain
    // icon and kAccent for the highlighted one.
    return draw({28, 28}, [color](gfx::Context& ctx) {
        ctx.setStrokeColor(color);
        ctx.setLineWidth(2.2);
        ctx.strokePath(gfx::Path::ellipse({3, 3, 22, 22}));
        gfx::Path hands;
        hands.moveTo({14, 8});
        hands.lineTo({14, 14});
        hands.lineTo({19, 17});
        // The ring above is already stroked, so the round cap only affects the hands. Both share
        // the colour and 2.2 width.
        ctx.setLineCap(gfx::LineCap::Round);
        ctx.strokePath(hands);
    });
}

// The body fills the top 70 % of the height and the tail hangs from it to near the bottom left.
// For 166 x 100 the body is 162 x 70 at (2,2), the tail runs from x 19.9 and 46.5 on y 70 down to
// (13.3, 98), and the text starts at (12, 22).
gfx::Image tipBubble(gfx::Size size, const std::string& text) {
    return draw(size, [size, text](gfx::Context& ctx) {
        const double w = size.width, h = size.height;
        ctx.setFillColor(gfx::Color::white());
        ctx.fillPath(gfx::Path::roundedRect({2, 2, w - 4, h * 0.7}, 10));
        gfx::Path tail;
        tail.moveTo({w * 0.12, h * 0.7});
        tail.lineTo({w * 0.08, h - 2});
        tail.lineTo({w * 0.28, h * 0.7});
        tail.close();
        ctx.fillPath(tail);
        ctx.drawText(text, gfx::Point{12, h * 0.22}, gfx::Font::system(13), kAccent);
    });
}

gfx::Image placeholder() {
    return draw({60, 60}, [](gfx::Context& ctx) {
        ctx.setFillColor(gfx::Color::fromRGB255(236, 236, 236));
        ctx.fillEllipse({6, 6, 48, 48});
        ctx.setFillColor(gfx::Color::fromRGB255(210, 210, 210));
        ctx.fillEllipse({22, 20, 6, 6});
        ctx.fillEllipse({34, 20, 6, 6});
        ctx.fillPath(gfx::Path::roundedRect({22, 34, 18, 4}, 2));
    });
}

}  // namespace

int main(int argc, char** argv) {
    const std::filesystem::path root =
        argc > 1 ? std::filesystem::path(argv[1]) : base::sourceTreeRoot() / "resources";
    const std::filesystem::path folder = root / "stickers";
    std::filesystem::create_directories(folder);
    // All nine pictures are drawn into this table before any file is written.
    const struct {
        const char* name;
        gfx::Image image;
    } pictures[] = {
        {"BG", background()},
        {"LeftView", leftColumn()},
        {"close_exp", closeCross()},
        {"market_exp", shopBag()},
        {"HistoryIcon", historyClock(gfx::Color::white())},
        {"HistoryIcon_r", historyClock(kAccent)},
        {"mask", tipBubble({166, 100}, "商城里有更多贴纸哦")},
        {"mask_title_for_exp_detail", tipBubble({180, 108}, "点一下贴纸就能用")},
        {"gr_void", placeholder()},
    };
    bool ok = true;
    // The write sits left of the && so every picture is still written after an earlier failure; ok
    // ends false if any write failed.
    for (const auto& p : pictures) ok = writeBytes(folder / (std::string(p.name) + "@2x.png"), p.image.pngData()) && ok;
    // One line for the whole folder, on stdout even on failure; the exit code also tells success
    // from failure.
    std::printf("%s %s\n", ok ? "wrote" : "FAILED writing", folder.c_str());
    return ok ? 0 : 1;
}
