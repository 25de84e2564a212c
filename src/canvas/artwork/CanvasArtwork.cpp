// Draws the canvas's own artwork into a folder (resources/canvas): the layer handles, the
// corner pictures of the picture-corner bubbles and the style icons of the choosers. The
// icons are the real bubbles drawn small, so they change with the drawing code; run it again
// after changing a style:   build/src/canvas/canvas_artwork resources/canvas
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "canvas/CanvasMerge.h"
#include "canvas/JTextFrameView.h"
#include "platform/gfx/Context.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/Path.h"
#include "platform/gfx/Png.h"

namespace {

using gfx::Color;
using gfx::Context;
using gfx::Path;
using gfx::Point;
using gfx::Rect;

// The output folder, set by main before any picture is written; every file name is joined onto it.
std::filesystem::path gOut;

bool savePng(const gfx::Image& image, const std::string& name) {
    // If encoding yields no bytes, no file is created and false is returned. Otherwise the result
    // reflects the stream state after the write.
    const auto data = gfx::Png::encode(image);
    if (data.empty()) return false;
    std::ofstream f(gOut / name, std::ios::binary);
    f.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    std::printf("%s %zu bytes\n", name.c_str(), data.size());
    return static_cast<bool>(f);
}

Color rgb(int r, int g, int b, float a = 1.0f) { return Color::fromRGB255(r, g, b, a); }

// Everything is drawn on a 100-point square and scaled to the picture.
bool drawPicture(const std::string& name, double side, double scale, const std::function<void(Context&)>& draw) {
    auto c = Context::create({side, side}, scale);
    if (!c) return false;
    // Maps the 100-unit drawing space onto `side`. At side 30 the factor is 0.3, so the disc
    // ring's 9-unit stroke becomes 2.7 points.
    c->scaleBy(side / 100.0, side / 100.0);
    // Round caps and joins hold for every stroke of every picture unless a drawer changes them.
    c->setLineCap(gfx::LineCap::Round);
    c->setLineJoin(gfx::LineJoin::Round);
    draw(*c);
    return savePng(c->makeImage(), name);
}

// Rotates about the square's centre (50, 50) rather than its corner, so a tilted shape stays
// inside the square. Degrees are converted to radians.
void turnAbout(Context& c, double degrees) {
    c.translateBy(50, 50);
    c.rotateBy(degrees * std::numbers::pi / 180);
    c.translateBy(-50, -50);
}

void line(Context& c, Point a, Point b) {
    // Each segment gets a fresh path, so strokes made earlier are not stroked again.
    c.beginPath();
    c.moveTo(a.x, a.y);
    c.addLineTo(b.x, b.y);
    c.strokePath();
}

void fillStroke(Context& c, const Path& p, const Color& fill, const Color& stroke, double width) {
    // The fill comes first so that the outline lies on top of it.
    c.setFillColor(fill);
    c.fillPath(p);
    c.setStrokeColor(stroke);
    c.setLineWidth(width);
    c.strokePath(p);
}

// ---- handles: a coloured disc in a white ring with a white sign

void handleDisc(Context& c, const Color& colour) {
    c.setFillColor(Color::white());
    // A 96-unit white disc with a coloured 82-unit disc inset by 7 leaves a 7-unit white ring. The
    // white 9-unit stroke it sets is what the sign drawn afterwards uses.
    c.fillEllipse({2, 2, 96, 96});
    c.setFillColor(colour);
    c.fillEllipse({9, 9, 82, 82});
    c.setStrokeColor(Color::white());
    c.setLineWidth(9);
}

void arrowHead(Context& c, Point tip, Point from) {
    // The direction from `from` to `tip`. The two barbs run 15 units back from the tip at ±0.6
    // rad. For example, tip (68,68) from (32,32) gives a = π/4.
    const double a = std::atan2(tip.y - from.y, tip.x - from.x);
    const double len = 15, spread = 0.6;
    c.beginPath();
    c.moveTo(tip.x - len * std::cos(a - spread), tip.y - len * std::sin(a - spread));
    c.addLineTo(tip.x, tip.y);
    c.addLineTo(tip.x - len * std::cos(a + spread), tip.y - len * std::sin(a + spread));
    c.strokePath();
}

void drawHandles() {
    const Color red = rgb(232, 72, 72), blue = rgb(52, 136, 230), green = rgb(40, 170, 130);
    drawPicture("JdeleteBtn@2x.png", 30, 2, [&](Context& c) {
        handleDisc(c, red);
        line(c, {34, 34}, {66, 66});
        line(c, {66, 34}, {34, 66});
    });
    drawPicture("JzoomBtn@2x.png", 40, 2, [&](Context& c) {
        handleDisc(c, blue);
        // Thinner than the delete cross's 9, so the double arrow with its heads fits inside the
        // disc.
        c.setLineWidth(7);
        line(c, {32, 32}, {68, 68});
        arrowHead(c, {68, 68}, {32, 32});
        arrowHead(c, {32, 32}, {68, 68});
    });
    drawPicture("JmirrorBtn@2x.png", 30, 2, [&](Context& c) {
        handleDisc(c, green);
        c.setLineWidth(5);
        // Dashes 6 on and 7 off for the centre line. The reset two lines down makes the outline of
        // the right half solid.
        c.setLineDash(0, {6, 7});
        line(c, {50, 24}, {50, 76});
        c.setLineDash(0, {});
        // The left half is filled and the right half only outlined, giving two mirrored triangles
        // on either side of the dashed axis.
        Path left;
        left.moveTo({43, 30});
        left.lineTo({43, 70});
        left.lineTo({22, 70});
        left.close();
        c.setFillColor(Color::white());
        c.fillPath(left);
        Path right;
        right.moveTo({57, 30});
        right.lineTo({57, 70});
        right.lineTo({78, 70});
        right.close();
        c.setLineWidth(5);
        c.strokePath(right);
    });
}

// ---- egg set (style 5): eggs with faces above, fried eggs below

Path eggShape(double cx, double cy, double w, double h) {
    Path p;
    // Four cubic curves from the top point, mirrored left to right, widest at cy + 0.12h. egg()
    // gives top 12, bottom 92 and the widest part at y ≈ 61.6, spanning x 19 to 81.
    p.moveTo({cx, cy - h / 2});
    p.curveTo({cx + w * 0.42, cy - h / 2}, {cx + w / 2, cy + h * 0.05}, {cx + w / 2, cy + h * 0.12});
    p.curveTo({cx + w / 2, cy + h * 0.36}, {cx + w * 0.28, cy + h / 2}, {cx, cy + h / 2});
    p.curveTo({cx - w * 0.28, cy + h / 2}, {cx - w / 2, cy + h * 0.36}, {cx - w / 2, cy + h * 0.12});
    p.curveTo({cx - w / 2, cy + h * 0.05}, {cx - w * 0.42, cy - h / 2}, {cx, cy - h / 2});
    p.close();
    return p;
}

void faceDots(Context& c, double cx, double cy, double gap) {
    c.setFillColor(rgb(70, 50, 30));
    // Eyes sit `gap` either side of cx, pink cheeks lie 8 lower and further out, and a radius-5
    // smile arc runs from 0.3 to π − 0.3 rad.
    c.fillEllipse({cx - gap - 4, cy - 4, 8, 9});
    c.fillEllipse({cx + gap - 4, cy - 4, 8, 9});
    c.setFillColor(rgb(255, 150, 150, 0.8f));
    c.fillEllipse({cx - gap - 9, cy + 8, 10, 6});
    c.fillEllipse({cx + gap - 1, cy + 8, 10, 6});
    c.setStrokeColor(rgb(70, 50, 30));
    c.setLineWidth(3);
    c.beginPath();
    c.addArc(cx, cy + 8, 5, 0.3, std::numbers::pi - 0.3, true);
    c.strokePath();
}

void egg(Context& c, double tilt) {
    // The rotation comes before both shape and face, so the face tilts with the egg.
    turnAbout(c, tilt);
    fillStroke(c, eggShape(50, 52, 62, 80), rgb(255, 252, 238), rgb(214, 170, 60), 4);
    faceDots(c, 50, 58, 12);
}

void friedEgg(Context& c, double tilt) {
    turnAbout(c, tilt);
    Path white;
    const int bumps = 7;
    // Runs 57 steps (i = 0…56), where i = 56 returns to angle 2π. The radius 36 ± 5 gives 7 bumps,
    // and y is squashed by 0.8. For example, i = 0 gives r = 36 and the point (86, 52).
    for (int i = 0; i <= bumps * 8; ++i) {
        const double a = 2 * std::numbers::pi * i / (bumps * 8);
        const double r = 36 + 5 * std::sin(a * bumps);
        const Point p{50 + r * std::cos(a), 52 + r * 0.8 * std::sin(a)};
        if (i == 0) white.moveTo(p); else white.lineTo(p);
    }
    white.close();
    fillStroke(c, white, Color::white(), rgb(214, 170, 60), 4);
    // A 32-unit yolk centred on (50,50) with a small translucent highlight near its upper left.
    fillStroke(c, Path::ellipse({34, 34, 32, 32}), rgb(255, 196, 40), rgb(232, 150, 20), 3);
    c.setFillColor(Color::white().withAlpha(0.8f));
    c.fillEllipse({41, 40, 9, 7});
}

// ---- dog set (style 6): puppy heads above, paw prints below

void dogHead(Context& c, bool facingLeft) {
    const Color fur = rgb(252, 226, 180), ear = rgb(150, 82, 40), line = rgb(78, 17, 10);
    if (facingLeft) {
        // Flips across x = 50, so the left-facing head is the same drawing mirrored.
        c.translateBy(100, 0);
        c.scaleBy(-1, 1);
    }
    // Ears are drawn before the head so that the head overlaps them.
    fillStroke(c, Path::ellipse({14, 20, 26, 46}), ear, line, 3);
    fillStroke(c, Path::ellipse({62, 22, 26, 44}), ear, line, 3);
    fillStroke(c, Path::ellipse({22, 22, 58, 56}), fur, line, 3.5);
    c.setFillColor(line);
    c.fillEllipse({38, 42, 7, 9});
    c.fillEllipse({58, 42, 7, 9});
    fillStroke(c, Path::ellipse({40, 56, 22, 16}), rgb(255, 244, 226), line, 2.5);
    c.setFillColor(line);
    c.fillEllipse({46, 56, 10, 7});
    c.setFillColor(rgb(240, 110, 110));
    c.fillEllipse({47, 67, 8, 8});
}

void paw(Context& c, double tilt, const Color& fill, const Color& stroke) {
    turnAbout(c, tilt);
    // One main pad and four toe ovals share the same fill and outline, all turned together.
    fillStroke(c, Path::ellipse({30, 44, 40, 34}), fill, stroke, 3);
    fillStroke(c, Path::ellipse({20, 28, 15, 19}), fill, stroke, 3);
    fillStroke(c, Path::ellipse({35, 16, 14, 19}), fill, stroke, 3);
    fillStroke(c, Path::ellipse({51, 16, 14, 19}), fill, stroke, 3);
    fillStroke(c, Path::ellipse({65, 28, 15, 19}), fill, stroke, 3);
}

// ---- cat set (style 7): ears above, paws with pink pads below

void catEar(Context& c, double tilt) {
    turnAbout(c, tilt);
    Path outer;
    outer.moveTo({18, 88});
    outer.lineTo({42, 14});
    outer.lineTo({82, 88});
    outer.close();
    // The outer ear has a 7-unit black outline; the inner pink triangle is filled without an
    // outline.
    fillStroke(c, outer, rgb(204, 204, 204), Color::black(), 7);
    Path inner;
    inner.moveTo({34, 82});
    inner.lineTo({44, 40});
    inner.lineTo({66, 82});
    inner.close();
    c.setFillColor(rgb(255, 170, 185));
    c.fillPath(inner);
}

void catPaw(Context& c, double tilt) {
    turnAbout(c, tilt);
    fillStroke(c, Path::ellipse({18, 30, 64, 56}), rgb(230, 230, 230), Color::black(), 6);
    c.setFillColor(rgb(255, 160, 178));
    c.fillEllipse({38, 56, 24, 18});
    c.fillEllipse({28, 40, 11, 12});
    c.fillEllipse({44, 35, 12, 12});
    c.fillEllipse({61, 40, 11, 12});
}

// ---- wow set (style 8): a "WOW" burst, a bang, action lines and a star

Path burst(double cx, double cy, double outer, double inner, int spikes, double turn = 0) {
    Path p;
    // Makes 2·spikes vertices π/spikes apart, alternating outer and inner radius and starting at
    // angle `turn`. For example, burst(50,50,48,32,12) has 24 points 15° apart.
    for (int i = 0; i < spikes * 2; ++i) {
        const double a = turn + std::numbers::pi * i / spikes;
        const double r = i % 2 == 0 ? outer : inner;
        const Point q{cx + r * std::cos(a), cy + r * std::sin(a)};
        if (i == 0) p.moveTo(q); else p.lineTo(q);
    }
    p.close();
    return p;
}

void wowBurst(Context& c) {
    fillStroke(c, burst(50, 50, 48, 32, 12), rgb(255, 214, 40), Color::black(), 4);
    gfx::TextStyle style;
    style.font = gfx::Font::named("Helvetica-Bold", 26);
    style.color = rgb(226, 40, 40);
    style.alignment = gfx::TextAlignment::Center;
    // Centred across the full width in the band from y 33 to 67, over the burst's middle.
    c.drawText("WOW", Rect(0, 33, 100, 34), style);
}

void bang(Context& c) {
    fillStroke(c, burst(50, 50, 46, 30, 9, 0.2), rgb(236, 60, 60), Color::black(), 4);
    c.setFillColor(Color::white());
    Path mark;
    mark.moveTo({44, 24});
    mark.lineTo({56, 24});
    mark.lineTo({53, 58});
    mark.lineTo({47, 58});
    mark.close();
    c.fillPath(mark);
    c.fillEllipse({44, 63, 12, 12});
}

void actionLines(Context& c) {
    c.setStrokeColor(Color::black());
    c.setLineWidth(7);
    line(c, {62, 22}, {84, 8});
    line(c, {36, 40}, {12, 30});
    line(c, {58, 52}, {88, 52});
    c.setLineWidth(5);
    line(c, {28, 62}, {12, 80});
    // A small 4-spike spark at (56,76) joins the action lines.
    fillStroke(c, burst(56, 76, 14, 6, 4), rgb(255, 214, 40), Color::black(), 3);
}

void star(Context& c) {
    fillStroke(c, burst(50, 52, 44, 19, 5, -std::numbers::pi / 2), rgb(255, 214, 40), Color::black(), 5);
    c.setFillColor(Color::white().withAlpha(0.85f));
    c.fillEllipse({38, 34, 9, 7});
}

void drawCorners() {
    // Corner pictures are 100 points at scale 1. Each left/right pair uses the same drawer with
    // opposite tilt, or with the dog head's mirror flag.
    const double s = 100, k = 1;
    drawPicture("left_top_egg.png", s, k, [](Context& c) { egg(c, -22); });
    drawPicture("right_top_egg.png", s, k, [](Context& c) { egg(c, 22); });
    drawPicture("left_bottom_egg.png", s, k, [](Context& c) { friedEgg(c, -12); });
    drawPicture("right_bottom_egg.png", s, k, [](Context& c) { friedEgg(c, 12); });
    // The lambdas capture these by reference, which holds because drawPicture calls them before it
    // returns.
    const Color pawFill = rgb(120, 62, 32), pawLine = rgb(78, 17, 10);
    drawPicture("left_top.png", s, k, [](Context& c) { dogHead(c, true); });
    drawPicture("right_top.png", s, k, [](Context& c) { dogHead(c, false); });
    drawPicture("left_bottom.png", s, k, [&](Context& c) { paw(c, -25, pawFill, pawLine); });
    drawPicture("right_bottom.png", s, k, [&](Context& c) { paw(c, 25, pawFill, pawLine); });
    drawPicture("left_top_cat.png", s, k, [](Context& c) { catEar(c, -14); });
    drawPicture("right_top_cat.png", s, k, [](Context& c) { catEar(c, 14); });
    drawPicture("left_bottom_cat.png", s, k, [](Context& c) { catPaw(c, -10); });
    drawPicture("right_bottom_cat.png", s, k, [](Context& c) { catPaw(c, 10); });
    drawPicture("left_top_wow.png", s, k, [](Context& c) { wowBurst(c); });
    drawPicture("right_top_wow.png", s, k, [](Context& c) { bang(c); });
    drawPicture("left_bottom_wow.png", s, k, [](Context& c) { actionLines(c); });
    drawPicture("right_bottom_wow.png", s, k, [](Context& c) { star(c); });
}

// ---- style icons: each bubble drawn small on a slate tile

void drawIcons() {
    // Pairs a style number with its icon's file name. The order only changes the order of the
    // printed lines.
    const struct {
        int style;
        const char* name;
    } icons[] = {
        {2, "jedit_none_textIcon.png"},     {5, "jedit_egg_textIcon.png"},       {6, "jedit_dog_textIcon.png"},
        {7, "jedit_cat_textIcon.png"},      {8, "jedit_wow_textIcon.png"},       {1, "jedit_normal_textIcon.png"},
        {4, "jedit_PicCorner_textIcon.png"}, {3, "jedit_PinkCorner_textIcon.png"},
    };
    for (const auto& icon : icons) {
        // Every style listed is 1 to 8, so a frame is always returned here.
        auto frame = JTextFrameView::customTextFrameViewWithMode(icon.style);
        // setFrame comes before setPoint because, once a frame is set up, setFrame puts the
        // geometry back to the start geometry and would undo the chosen points.
        frame->setFrame({0, 0, 200, 200});
        frame->mTextView()->setText("对白");
        // The first four points span a box from (38,66) to (162,103), leaving the fifth below it
        // at (52,160).
        frame->setPoint({{38, 66}, {162, 66}, {38, 103}, {162, 103}, {52, 160}});
        // Edit mode off, so the icon shows the bubble without its handles.
        frame->showEditMode(false);
        auto c = Context::create({200, 200}, 1.0);
        // A slate rounded tile with corner radius 28 behind each bubble.
        c->setFillColor(rgb(112, 128, 150));
        c->fillPath(Path::roundedRect({0, 0, 200, 200}, 28));
        canvas::drawViewHierarchyInRect(*frame, *c, {0, 0, 200, 200});
        savePng(c->makeImage(), icon.name);
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Any argument count but one output folder prints the usage line and exits with 2.
    if (argc != 2) {
        std::fprintf(stderr, "usage: canvas_artwork <output folder>\n");
        return 2;
    }
    gOut = argv[1];
    // The folder is created, with any missing parents, before the first file is written into it.
    std::filesystem::create_directories(gOut);
    drawHandles();
    drawCorners();
    // The icons draw real bubbles, which load the pictures just written.
    gfx::Image::setResourcesRoot(std::filesystem::absolute(gOut));
    // Runs last because the bubbles it draws need the handle and corner pictures already written.
    drawIcons();
    return 0;
}
