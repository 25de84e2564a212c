// account-artwork: draws the account pages' pictures.
//
//   build/tools/account-artwork/account-artwork [resources folder]   (default: <source>/resources)
//
// login_logo, login_close, login_phone, login_password     the login page (@2x PNG)
// login_wechat, login_weibo, login_qq                      the three platforms, 48 x 48 pt
// account_back, triangle, NavigationBar-Backgroud          the earlier container's header
// portraitChoosed, register_avatar                         avatar check mark and placeholder
// avatar_1.jpg ... avatar_30.jpg                           the default avatars, 200 x 200 px
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <numbers>
#include <string>

#include "platform/base/FileManager.h"
#include "platform/gfx/Context.h"
#include "platform/gfx/Font.h"
#include "platform/gfx/Jpeg.h"
#include "platform/gfx/Path.h"
#include "platform/base/SourceTree.h"

namespace {

constexpr double kScale = 2;
const gfx::Color kCoral = gfx::Color::fromRGB255(247, 114, 110);
const gfx::Color kGrey = gfx::Color::fromRGB255(150, 150, 150);

// Returns false without touching the file when the encoder produced no bytes, so a failed encode
// counts as a failed write in main.
bool writeBytes(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes) {
    return !bytes.empty() &&
           base::FileManager::writeAtomically(file, {reinterpret_cast<const char*>(bytes.data()), bytes.size()});
}

// Builds a new context of size points times scale pixels, lets body paint it and snapshots it.
// Each picture gets its own context, so settings such as line cap never carry over from one
// picture to the next.
gfx::Image draw(gfx::Size size, const std::function<void(gfx::Context&)>& body, double scale = kScale) {
    auto ctx = gfx::Context::create(size, scale);
    body(*ctx);
    return ctx->makeImage();
}

void bubbleZ(gfx::Context& ctx, double x, double y, double w, double h, const gfx::Color& fill, const gfx::Color& ink) {
    // The corner radius is 0.3 h; for the logo's call (h = 40) that is 12 pt.
    gfx::Path bubble = gfx::Path::roundedRect({x, y, w, h}, h * 0.3);
    gfx::Path tail;
    // The tail starts 1 pt above the bubble's bottom edge, so the two fills overlap and no seam
    // shows between them.
    tail.moveTo({x + w * 0.22, y + h - 1});
    tail.lineTo({x + w * 0.16, y + h * 1.35});
    tail.lineTo({x + w * 0.45, y + h - 1});
    tail.close();
    ctx.setFillColor(fill);
    ctx.fillPath(bubble);
    ctx.fillPath(tail);
    // The Z is one open polyline (top bar, diagonal, bottom bar) spanning the middle 40% of the
    // width and 44% of the height.
    gfx::Path z;
    z.moveTo({x + w * 0.3, y + h * 0.28});
    z.lineTo({x + w * 0.7, y + h * 0.28});
    z.lineTo({x + w * 0.3, y + h * 0.72});
    z.lineTo({x + w * 0.7, y + h * 0.72});
    ctx.setStrokeColor(ink);
    // The stroke width scales with the bubble: h = 40 gives 4.8 pt.
    ctx.setLineWidth(h * 0.12);
    ctx.setLineCap(gfx::LineCap::Round);
    ctx.setLineJoin(gfx::LineJoin::Round);
    ctx.strokePath(z);
}

gfx::Image logo() {
    return draw({96, 96}, [](gfx::Context& ctx) {
        ctx.setFillColor(kCoral);
        // A 4 pt inset on each side of the 96 pt canvas; at kScale this logo is 192 x 192 px.
        ctx.fillPath(gfx::Path::roundedRect({4, 4, 88, 88}, 22));
        bubbleZ(ctx, 20, 22, 56, 40, gfx::Color::white(), kCoral);
    });
}

gfx::Image closeCross() {
    return draw({44, 44}, [](gfx::Context& ctx) {
        gfx::Path cross;
        // Two subpaths (two moveTo calls), so a single stroke draws both diagonals, crossing at
        // the canvas centre (22, 22).
        cross.moveTo({15, 15});
        cross.lineTo({29, 29});
        cross.moveTo({29, 15});
        cross.lineTo({15, 29});
        ctx.setStrokeColor(kGrey);
        ctx.setLineWidth(2);
        ctx.setLineCap(gfx::LineCap::Round);
        ctx.strokePath(cross);
    });
}

gfx::Image phoneIcon() {
    return draw({22, 22}, [](gfx::Context& ctx) {
        ctx.setStrokeColor(kCoral);
        ctx.setLineWidth(1.6);
        ctx.strokePath(gfx::Path::roundedRect({6, 2, 10, 18}, 2.2));
        ctx.setFillColor(kCoral);
        // The dot is centred at (11, 17), in the middle of the outline, which spans x 6 to 16.
        ctx.fillEllipse({10, 16, 2, 2});
    });
}

gfx::Image lockIcon() {
    return draw({22, 22}, [](gfx::Context& ctx) {
        ctx.setStrokeColor(kCoral);
        ctx.setLineWidth(1.6);
        gfx::Path shackle;
        // A half circle of radius 4 about (11, 9). Its ends at (7, 9) and (15, 9) lie on the top
        // edge of the body drawn next (y = 9), so the shackle sits on the body.
        shackle.addArc({11, 9}, 4, std::numbers::pi, 2 * std::numbers::pi, true);
        ctx.strokePath(shackle);
        ctx.strokePath(gfx::Path::roundedRect({5, 9, 12, 10}, 2));
        ctx.setFillColor(kCoral);
        ctx.fillEllipse({10, 12.5, 2, 3});
    });
}

gfx::Image wechat() {
    return draw({48, 48}, [](gfx::Context& ctx) {
        ctx.setFillColor(gfx::Color::fromRGB255(9, 187, 7));
        ctx.fillEllipse({0, 0, 48, 48});
        ctx.setFillColor(gfx::Color::white());
        // Two overlapping white ellipses form the two bubbles. The green eye dots are painted
        // after them, so the order of the fills matters.
        ctx.fillEllipse({9, 12, 20, 16});
        ctx.fillEllipse({20, 20, 19, 15});
        ctx.setFillColor(gfx::Color::fromRGB255(9, 187, 7));
        for (double x : {15.0, 21.0}) ctx.fillEllipse({x, 17, 2.6, 2.6});
        for (double x : {25.5, 31.0}) ctx.fillEllipse({x, 25, 2.2, 2.2});
    });
}

gfx::Image weibo() {
    return draw({48, 48}, [](gfx::Context& ctx) {
        ctx.setFillColor(gfx::Color::fromRGB255(230, 22, 45));
        ctx.fillEllipse({0, 0, 48, 48});
        ctx.setFillColor(gfx::Color::white());
        ctx.fillEllipse({9, 17, 28, 19});
        ctx.setFillColor(gfx::Color::fromRGB255(40, 40, 40));
        ctx.fillEllipse({17, 23, 9, 8});
        ctx.setFillColor(gfx::Color::white());
        ctx.fillEllipse({20, 25, 2.5, 2.5});
        gfx::Path arc;
        // A quarter arc of radius 6 about (34, 14), from angle -π/2 to 0.
        arc.addArc({34, 14}, 6, -std::numbers::pi / 2, 0, false);
        ctx.setStrokeColor(gfx::Color::fromRGB255(255, 190, 60));
        ctx.setLineWidth(2.2);
        ctx.setLineCap(gfx::LineCap::Round);
        ctx.strokePath(arc);
    });
}

gfx::Image qq() {
    return draw({48, 48}, [](gfx::Context& ctx) {
        ctx.setFillColor(gfx::Color::fromRGB255(18, 150, 219));
        ctx.fillEllipse({0, 0, 48, 48});
        // Layers go back to front: dark body, white belly, white eyes, dark pupils, then the
        // yellow beak and feet over the rest.
        ctx.setFillColor(gfx::Color::fromRGB255(30, 30, 30));
        ctx.fillEllipse({15, 9, 18, 30});
        ctx.setFillColor(gfx::Color::white());
        ctx.fillEllipse({18, 20, 12, 16});
        for (double x : {18.5, 25.0}) ctx.fillEllipse({x, 13, 4.5, 5});
        ctx.setFillColor(gfx::Color::fromRGB255(30, 30, 30));
        for (double x : {20.0, 26.5}) ctx.fillEllipse({x, 14.5, 2, 2.5});
        ctx.setFillColor(gfx::Color::fromRGB255(255, 190, 30));
        ctx.fillEllipse({19, 18, 10, 4});
        ctx.fillEllipse({13, 36, 9, 4});
        ctx.fillEllipse({26, 36, 9, 4});
    });
}

gfx::Image backChevron() {
    return draw({44, 44}, [](gfx::Context& ctx) {
        gfx::Path chevron;
        chevron.moveTo({25, 13});
        chevron.lineTo({16, 22});
        chevron.lineTo({25, 31});
        ctx.setStrokeColor(gfx::Color::white());
        ctx.setLineWidth(2.4);
        ctx.setLineCap(gfx::LineCap::Round);
        ctx.setLineJoin(gfx::LineJoin::Round);
        ctx.strokePath(chevron);
    });
}

gfx::Image triangle() {
    return draw({15, 10}, [](gfx::Context& ctx) {
        gfx::Path up;
        // The apex is at the middle of the 15 pt top edge and the base spans the full width at y =
        // 10, so the triangle touches all four sides of the canvas.
        up.moveTo({7.5, 0});
        up.lineTo({15, 10});
        up.lineTo({0, 10});
        up.close();
        ctx.setFillColor(gfx::Color::white());
        ctx.fillPath(up);
    });
}

gfx::Image headerTile() {
    // A tile as tall as the container's header: coral, a little deeper at the bottom.
    return draw({8, 108}, [](gfx::Context& ctx) {
        // One 1 pt row per y. t runs from 0 on row 0 to 1 on row 107, so the colour moves from
        // (247, 114, 110) to (235, 100, 100) out of 255. The top row matches kCoral exactly.
        for (int y = 0; y < 108; ++y) {
            const float t = static_cast<float>(y) / 107.0f;
            ctx.setFillColor(gfx::Color((247 - 12 * t) / 255.0f, (114 - 14 * t) / 255.0f, (110 - 10 * t) / 255.0f));
            ctx.fillRect({0, static_cast<double>(y), 8, 1});
        }
    });
}

gfx::Image checkMark() {
    return draw({27, 26}, [](gfx::Context& ctx) {
        ctx.setFillColor(kCoral);
        // The disc is centred at (14, 13) on the 27 x 26 canvas, and the tick is placed around
        // that centre.
        ctx.fillEllipse({3, 2, 22, 22});
        gfx::Path tick;
        tick.moveTo({8.5, 13});
        tick.lineTo({12.5, 17});
        tick.lineTo({19.5, 9});
        ctx.setStrokeColor(gfx::Color::white());
        ctx.setLineWidth(2.4);
        ctx.setLineCap(gfx::LineCap::Round);
        ctx.setLineJoin(gfx::LineJoin::Round);
        ctx.strokePath(tick);
    });
}

gfx::Image avatarPlaceholder() {
    return draw({86, 86}, [](gfx::Context& ctx) {
        ctx.setFillColor(gfx::Color::fromRGB255(225, 225, 225));
        ctx.fillEllipse({0, 0, 86, 86});
        ctx.setFillColor(gfx::Color::white());
        // The camera body and its top bump are drawn in white. A grey disc and a smaller white
        // disc, both centred at (43, 45), are then painted over the body to form the lens.
        // Reordering these fills would hide the lens.
        ctx.fillPath(gfx::Path::roundedRect({25, 32, 36, 26}, 5));
        ctx.fillPath(gfx::Path::roundedRect({36, 27, 14, 8}, 2));
        ctx.setFillColor(gfx::Color::fromRGB255(225, 225, 225));
        ctx.fillEllipse({35, 37, 16, 16});
        ctx.setFillColor(gfx::Color::white());
        ctx.fillEllipse({38.5, 40.5, 9, 9});
    });
}

gfx::Color hue(double h, double s, double v) {
    const double c = v * s, x = c * (1 - std::fabs(std::fmod(h / 60.0, 2) - 1)), m = v - c;
    double r = 0, g = 0, b = 0;
    // Any h of 300 or more, including out-of-range values, falls to the last branch.
    if (h < 60) { r = c; g = x; } else if (h < 120) { r = x; g = c; } else if (h < 180) { g = c; b = x; }
    else if (h < 240) { g = x; b = c; } else if (h < 300) { r = x; b = c; } else { r = c; b = x; }
    return gfx::Color(static_cast<float>(r + m), static_cast<float>(g + m), static_cast<float>(b + m));
}

// Thirty faces: ground colour by hue, with the eyes, mouth and cheeks varying by number.
gfx::Image avatar(int n) {
    return draw(
        {200, 200},
        [n](gfx::Context& ctx) {
            // The ground hue steps 37° per avatar and wraps at 360. Avatar 1 is 0°, avatar 2 is
            // 37° and avatar 30 is 1073 mod 360 = 353°.
            const double h = std::fmod((n - 1) * 37.0, 360.0);
            ctx.setFillColor(hue(h, 0.35, 0.97));
            ctx.fillRect({0, 0, 200, 200});
            // The face disc uses the opposite hue (h + 180), at lower saturation.
            ctx.setFillColor(hue(std::fmod(h + 180, 360), 0.18, 1.0));
            ctx.fillEllipse({40, 46, 120, 120});
            const gfx::Color ink = gfx::Color::fromRGB255(60, 50, 50);
            ctx.setFillColor(ink);
            // n % 3 moves the eyes down by 0, 4 or 8 pt. When n % 4 == 0 the eyes are 5 pt slits
            // instead of 12 pt ovals; for example, avatar 4 has eyeY 96 and eyeH 5.
            const double eyeY = 92 + (n % 3) * 4, eyeH = (n % 4 == 0) ? 5 : 12;
            ctx.fillEllipse({74, eyeY, 11, eyeH});
            ctx.fillEllipse({115, eyeY, 11, eyeH});
            gfx::Path mouth;
            // The control-point offset is -4, 1, 6, 11 or 16 pt for n % 5 = 0 to 4. A quadratic's
            // midpoint lies half that offset from y = 130; avatar 4 has smile = 16, so the mouth's
            // middle is at y 138.
            const double smile = (n % 5) * 5 - 4;
            mouth.moveTo({82, 130});
            mouth.quadTo({100, 130 + smile}, {118, 130});
            ctx.setStrokeColor(ink);
            ctx.setLineWidth(4);
            ctx.setLineCap(gfx::LineCap::Round);
            ctx.strokePath(mouth);
            // Translucent coral cheeks are drawn on odd-numbered avatars only.
            if (n % 2 == 1) {
                ctx.setFillColor(kCoral.withAlpha(0.55f));
                ctx.fillEllipse({58, 114, 18, 10});
                ctx.fillEllipse({124, 114, 18, 10});
            }
            // A tuft or a bow, every third face.
            if (n % 3 == 0) {
                ctx.setFillColor(hue(h, 0.7, 0.85));
                ctx.fillEllipse({88, 34, 24, 24});
            }
        },
        1.0);
}

}  // namespace

int main(int argc, char** argv) {
    const std::filesystem::path root =
        argc > 1 ? std::filesystem::path(argv[1]) : base::sourceTreeRoot() / "resources";
    const std::filesystem::path folder = root / "account";
    // Creates the account folder and its parents so the writes have a target. This overload throws
    // std::filesystem::filesystem_error if the folder cannot be made.
    std::filesystem::create_directories(folder);
    const struct {
        const char* name;
        gfx::Image (*make)();
    } pictures[] = {
        {"login_logo", logo},           {"login_close", closeCross},   {"login_phone", phoneIcon},
        {"login_password", lockIcon},   {"login_wechat", wechat},      {"login_weibo", weibo},
        {"login_qq", qq},               {"account_back", backChevron}, {"triangle", triangle},
        {"NavigationBar-Backgroud", headerTile}, {"portraitChoosed", checkMark}, {"register_avatar", avatarPlaceholder},
    };
    // The write sits before && ok, so one failure never skips the remaining writes. Every picture
    // is still attempted, and ok ends false if any write failed.
    bool ok = true;
    for (const auto& p : pictures) ok = writeBytes(folder / (std::string(p.name) + "@2x.png"), p.make().pngData()) && ok;
    for (int i = 1; i <= 30; ++i) {
        // The avatars are JPEGs at quality 0.9 with no @2x suffix. Because avatar draws at scale
        // 1.0, each file is 200 x 200 px.
        ok = writeBytes(folder / ("avatar_" + std::to_string(i) + ".jpg"), gfx::Jpeg::encode(avatar(i), 0.9)) && ok;
    }
    std::printf("%s %s\n", ok ? "wrote" : "FAILED writing", folder.c_str());
    // The exit status is nonzero when any file could not be written.
    return ok ? 0 : 1;
}
