/*
 * Draws made-up pictures for sample data from a file name alone. The name chooses a kind by
 * keywords and a size (a per-kind default, or a "_<w>x<h>" suffix), and an FNV-1a hash of the name
 * seeds a splitmix64 generator, so one name always yields the same picture. draw hands a context
 * and that one generator to a per-kind routine built from drawFace, drawBubble, drawShapes and
 * drawPanel, which take random numbers in a fixed order. render runs isPictureName, kindFor,
 * sizeFor, draw and encode in turn, and pictureOfThumbnail and thumbnailOf map a "_t" name to its
 * picture and cut and scale a picture to thumbnail size.
 */
#include "sample-service/ArtWork.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <numbers>

#include "platform/gfx/Context.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/Jpeg.h"
#include "platform/gfx/Png.h"
#include "platform/gfx/ScaledPicture.h"

namespace sample {
namespace art_detail {

using gfx::Color;
using gfx::Context;
using gfx::Rect;

// Used for the half-turn arcs of the mouths.
constexpr double kPi = std::numbers::pi;

// A small calm palette, so every picture of the sample data looks like one family.
constexpr std::array<std::uint32_t, 8> kGrounds = {0xFDE2E4, 0xE2ECE9, 0xFFF1C1, 0xD7E3FC,
                                                   0xE8DFF5, 0xDFF7E3, 0xFFE5D0, 0xE0F4FF};
// Accents go over the pale grounds, mostly with some transparency so the ground shows through.
constexpr std::array<std::uint32_t, 8> kAccents = {0xF25F5C, 0x247BA0, 0x70C1B3, 0xFFB400,
                                                   0x6A4C93, 0xFF7F50, 0x2EC4B6, 0xE71D36};
constexpr std::array<std::uint32_t, 4> kSkins = {0xFFD7B5, 0xF1C27D, 0xFFE0BD, 0xE8B98F};
constexpr std::array<std::uint32_t, 5> kHair = {0x2B2D42, 0x5C3D2E, 0x8D5524, 0x3D405B, 0xB5651D};
// One colour for every outline, eye and smile, so faces, bubbles and panel borders match.
constexpr std::uint32_t kInk = 0x2B2D42;

// 64-bit FNV-1a over the name's bytes: XOR each byte in, then multiply by the FNV prime. Unlike
// std::hash, the result is fixed by the code, which keeps the seed and so the picture the same on
// every platform.
std::uint64_t fnv1a(std::string_view text) {
    std::uint64_t h = 1469598103934665603ull;
    for (unsigned char c : text) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

// splitmix64: the same name gives the same sequence on every machine.
class ArtRandom {
public:
    // Each next() adds a fixed increment to the state and scrambles a copy, so the sequence
    // depends only on the seed.
    explicit ArtRandom(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // The top 53 bits divided by 2^53 fill a double's mantissa exactly, giving a value in [0, 1).
    double unit() { return static_cast<double>(next() >> 11) / static_cast<double>(1ull << 53); }
    double between(double lo, double hi) { return lo + (hi - lo) * unit(); }
    // count must be positive; zero would be a division by zero in the modulo.
    int pick(int count) { return static_cast<int>(next() % static_cast<std::uint64_t>(count)); }
    template <size_t N>
    Color colorOf(const std::array<std::uint32_t, N>& palette) {
        // Costs exactly one pick per colour, which matters because every later draw shifts with
        // it.
        return Color::fromHex(palette[static_cast<size_t>(pick(static_cast<int>(N)))]);
    }

private:
    std::uint64_t state_;
};

Color ink() { return Color::fromHex(kInk); }

// Plain substring search on already lowered text, so "face" also matches "surface".
bool containsWord(const std::string& lower, std::initializer_list<std::string_view> words) {
    for (auto word : words) {
        if (lower.find(word) != std::string::npos) return true;
    }
    return false;
}

std::string lowered(std::string_view text) {
    std::string out(text);
    // The cast to unsigned char keeps std::tolower defined for bytes above 127.
    for (auto& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Gives the text after the last dot, or empty when there is no dot or the last dot sits in a
// folder name: "a.b/c" gives "", "x/cat.PNG" gives "PNG", and "cat." gives "".
std::string_view extensionOf(std::string_view name) {
    size_t slash = name.find_last_of('/');
    size_t dot = name.find_last_of('.');
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return {};
    return name.substr(dot + 1);
}

// Round face: head, hair, eyes, cheeks and a mouth whose shape is the mood (smile, "O", grin,
// wink).
void drawFace(Context& c, double cx, double cy, double r, ArtRandom& random) {
    // Skin, hair and mood are drawn first and in this order; reordering them changes every face.
    const Color skin = random.colorOf(kSkins);
    const Color hair = random.colorOf(kHair);
    const int mood = random.pick(4);
    const Rect head(cx - r, cy - r, 2 * r, 2 * r);
    c.setFillColor(skin);
    c.fillEllipse(head);
    // The hair ellipse reaches above the head, so clipping to the head keeps only the part inside
    // the circle; restore drops the clip before the outline is stroked.
    c.save();
    c.clipToPath(gfx::Path::ellipse(head));
    c.setFillColor(hair);
    c.fillEllipse(Rect(cx - r * 1.25, cy - r * 1.75, r * 2.5, r * 1.5));
    c.restore();
    c.setStrokeColor(ink());
    c.setLineWidth(std::max(1.0, r * 0.06));
    c.strokeEllipse(head);

    // Two translucent pink cheeks, mirrored about cx: the left starts at cx - 0.72r, the right
    // ends at cx + 0.72r.
    c.setFillColor(Color::fromHex(0xFF8FA3, 0.55f));
    c.fillEllipse(Rect(cx - r * 0.72, cy + r * 0.12, r * 0.3, r * 0.18));
    c.fillEllipse(Rect(cx + r * 0.42, cy + r * 0.12, r * 0.3, r * 0.18));

    c.setFillColor(ink());
    const double eyeW = r * 0.14, eyeH = r * 0.2, eyeY = cy - r * 0.12;
    c.fillEllipse(Rect(cx - r * 0.35 - eyeW / 2, eyeY - eyeH / 2, eyeW, eyeH));
    c.setLineCap(gfx::LineCap::Round);
    // Mood 3 is a wink: the right eye becomes a short line instead of a dot.
    if (mood == 3) {
        c.beginPath();
        c.moveTo(cx + r * 0.25, eyeY);
        c.addLineTo(cx + r * 0.45, eyeY);
        c.strokePath();
    } else {
        c.fillEllipse(Rect(cx + r * 0.35 - eyeW / 2, eyeY - eyeH / 2, eyeW, eyeH));
    }
    const double mouthY = cy + r * 0.3;
    // Mood 1 is an "O" mouth, mood 2 a grin (a closed half-disc with a red tongue), and moods 0
    // and 3 a smiling arc.
    if (mood == 1) {
        c.fillEllipse(Rect(cx - r * 0.1, mouthY - r * 0.05, r * 0.2, r * 0.24));
    } else if (mood == 2) {
        c.beginPath();
        c.addArc(cx, mouthY - r * 0.05, r * 0.3, 0, kPi, true);
        c.closePath();
        c.fillPath();
        c.setFillColor(Color::fromHex(0xF25F5C));
        c.fillEllipse(Rect(cx - r * 0.12, mouthY + r * 0.08, r * 0.24, r * 0.14));
    } else {
        c.beginPath();
        c.addArc(cx, mouthY - r * 0.2, r * 0.34, kPi * 0.2, kPi * 0.8, true);
        c.strokePath();
    }
}

// The tail is filled and stroked before the ellipse, so the bubble covers the tail's base and its
// outline, making the two look joined.
void drawBubble(Context& c, const Rect& r, bool tailLeft) {
    gfx::Path bubble = gfx::Path::ellipse(r);
    // The tail's base sits at 30% or 70% of the width, and its tip leans outward by another 12%
    // and hangs 35% of the height below the bubble.
    const double tailX = tailLeft ? r.x() + r.width() * 0.3 : r.x() + r.width() * 0.7;
    const double baseY = r.y() + r.height() * 0.9;
    gfx::Path tail;
    tail.moveTo({tailX - r.width() * 0.08, baseY});
    tail.lineTo({tailX + (tailLeft ? -r.width() * 0.12 : r.width() * 0.12), r.maxY() + r.height() * 0.35});
    tail.lineTo({tailX + r.width() * 0.08, baseY});
    tail.close();
    c.setFillColor(Color::white());
    c.setStrokeColor(ink());
    c.setLineWidth(std::max(1.0, r.height() * 0.05));
    c.fillPath(tail);
    c.strokePath(tail);
    c.fillPath(bubble);
    c.strokePath(bubble);
    // Grey bars stand for the words.
    c.setFillColor(Color::fromHex(0xB0B3C0));
    // Two grey bars, 55% and 38% of the width, centred and set at 36% and 58% of the height.
    const double lineH = r.height() * 0.1;
    for (int i = 0; i < 2; ++i) {
        const double w = r.width() * (i == 0 ? 0.55 : 0.38);
        c.fillRect(Rect(r.midX() - w / 2, r.y() + r.height() * (0.36 + 0.22 * i), w, lineH));
    }
}

// Each shape takes, in order: colour, alpha, size, x, y, form, plus an aspect for rounded boxes.
// Size is 22–48% of the shorter side, so area.width() - s stays non-negative and every shape fits
// inside the area.
void drawShapes(Context& c, const Rect& area, ArtRandom& random, int count) {
    const double unit = std::min(area.width(), area.height());
    for (int i = 0; i < count; ++i) {
        Color color = random.colorOf(kAccents).withAlpha(static_cast<float>(random.between(0.55, 0.9)));
        const double s = unit * random.between(0.22, 0.48);
        const double x = area.x() + random.between(0, area.width() - s);
        const double y = area.y() + random.between(0, area.height() - s);
        c.setFillColor(color);
        switch (random.pick(3)) {
        case 0:
            c.fillEllipse(Rect(x, y, s, s));
            break;
        case 1:
            c.fillPath(gfx::Path::roundedRect(Rect(x, y, s, s * random.between(0.6, 1.0)), s * 0.18));
            break;
        default: {
            gfx::Path triangle;
            triangle.moveTo({x + s / 2, y});
            triangle.lineTo({x + s, y + s});
            triangle.lineTo({x, y + s});
            triangle.close();
            c.fillPath(triangle);
        }
        }
    }
}

// Four to six shapes on one ground colour.
void drawSquare(Context& c, double w, double h, ArtRandom& random) {
    c.setFillColor(random.colorOf(kGrounds));
    c.fillRect(Rect(0, 0, w, h));
    drawShapes(c, Rect(0, 0, w, h), random, 4 + random.pick(3));
}

// Clipping keeps the ground, face and bubble inside the panel. The border is stroked after restore
// because a stroke straddles the edge and a clipped one would show only its inner half.
void drawPanel(Context& c, const Rect& panel, ArtRandom& random, double line) {
    c.save();
    c.clipToRect(panel);
    c.setFillColor(random.colorOf(kGrounds));
    c.fillRect(panel);
    c.setFillColor(random.colorOf(kAccents).withAlpha(0.35f));
    c.fillRect(Rect(panel.x(), panel.y() + panel.height() * 0.75, panel.width(), panel.height() * 0.25));
    // Face radius is 22% of the shorter side, centred at 62% of the height and 30–70% across.
    const double r = std::min(panel.width(), panel.height()) * 0.22;
    const double cx = panel.x() + panel.width() * random.between(0.3, 0.7);
    const double cy = panel.y() + panel.height() * 0.62;
    drawFace(c, cx, cy, r, random);
    // Two picks in three get a bubble, on the side away from the face. Its tail side is !left, so
    // a bubble on the left gets its tail at 70% and points right toward the face.
    if (random.pick(3) != 0) {
        const bool left = cx > panel.midX();
        const double bw = panel.width() * 0.42, bh = panel.height() * 0.24;
        const double bx = left ? panel.x() + panel.width() * 0.06 : panel.maxX() - bw - panel.width() * 0.06;
        drawBubble(c, Rect(bx, panel.y() + panel.height() * 0.08, bw, bh), !left);
    }
    c.restore();
    c.setStrokeColor(ink());
    c.setLineWidth(line);
    c.strokeRect(panel);
}

// A page of two to four panels with a character and a speech bubble in each.
void drawComic(Context& c, double w, double h, ArtRandom& random) {
    c.setFillColor(Color::white());
    c.fillRect(Rect(0, 0, w, h));
    // Margin is 4% of the shorter side, gap 75% of that, line at least 1.5. For 600 x 600: m = 24,
    // gap = 18, line = 4.8, and each half panel is (552 - 18) / 2 = 267 high.
    const double m = std::min(w, h) * 0.04, gap = m * 0.75, line = std::max(1.5, std::min(w, h) * 0.008);
    const double iw = w - 2 * m, ih = h - 2 * m;
    std::vector<Rect> panels;
    // Layouts: two stacked rows, one wide panel over two, or a 2 x 2 grid.
    switch (random.pick(3)) {
    case 0:  // two rows
        panels = {Rect(m, m, iw, (ih - gap) / 2), Rect(m, m + (ih + gap) / 2, iw, (ih - gap) / 2)};
        break;
    case 1:  // one wide on top, two below
        panels = {Rect(m, m, iw, (ih - gap) / 2), Rect(m, m + (ih + gap) / 2, (iw - gap) / 2, (ih - gap) / 2),
                  Rect(m + (iw + gap) / 2, m + (ih + gap) / 2, (iw - gap) / 2, (ih - gap) / 2)};
        break;
    default:  // four
        for (int i = 0; i < 4; ++i) {
            // i % 2 is the column and i / 2 the row; at 600 x 600 the second column and row start
            // at 24 + 285 = 309.
            panels.emplace_back(m + (i % 2) * (iw + gap) / 2, m + (i / 2) * (ih + gap) / 2, (iw - gap) / 2, (ih - gap) / 2);
        }
    }
    for (const auto& panel : panels) drawPanel(c, panel, random, line);
}

// Shoulders are an accent ellipse starting just below the middle, with the face over them at 30%
// of the shorter side.
void drawAvatar(Context& c, double w, double h, ArtRandom& random) {
    c.setFillColor(random.colorOf(kGrounds));
    c.fillRect(Rect(0, 0, w, h));
    const double s = std::min(w, h);
    c.setFillColor(random.colorOf(kAccents));
    c.fillEllipse(Rect(w / 2 - s * 0.42, h / 2 + s * 0.28, s * 0.84, s * 0.6));
    drawFace(c, w / 2, h / 2 - s * 0.04, s * 0.3, random);
}

// For 750 x 300: pw = min(150, 186) = 150, ph = 186, top = 57, and with a 15 spacing the three
// panels start at x = 240, 405 and 570, leaving 30 at the right. The face sits at x = 150 with
// radius 84.
void drawBanner(Context& c, double w, double h, ArtRandom& random) {
    const Color ground = random.colorOf(kGrounds);
    c.setFillColor(ground);
    c.fillRect(Rect(0, 0, w, h));
    c.setFillColor(random.colorOf(kAccents).withAlpha(0.25f));
    c.fillEllipse(Rect(-h * 0.3, -h * 0.4, h * 1.2, h * 1.2));
    c.setFillColor(random.colorOf(kAccents).withAlpha(0.2f));
    c.fillEllipse(Rect(w - h * 0.7, h * 0.35, h, h));
    drawFace(c, h * 0.5, h * 0.52, h * 0.28, random);
    // A strip of three small panels on the right.
    const double pw = std::min(w * 0.2, h * 0.62), ph = h * 0.62, top = (h - ph) / 2;
    for (int i = 0; i < 3; ++i) {
        drawPanel(c, Rect(w - (3 - i) * (pw + h * 0.05) - h * 0.05, top, pw, ph), random, std::max(1.5, h * 0.012));
    }
}

// A character on a clear ground with a white sticker border.
void drawSticker(Context& c, double w, double h, ArtRandom& random) {
    // A white disc 6% of the shorter side wider than the face on every side makes the border; on a
    // clear ground everything else stays transparent.
    const double s = std::min(w, h);
    const double cx = w / 2, cy = h / 2, r = s * 0.36;
    c.setFillColor(Color::white());
    c.fillEllipse(Rect(cx - r - s * 0.06, cy - r - s * 0.06, 2 * r + s * 0.12, 2 * r + s * 0.12));
    drawFace(c, cx, cy, r, random);
    if (random.pick(2) == 0) {  // a small heart
        // The heart sits near the face's upper right; four cubic curves run from the top notch
        // down to the point at hy + hs and back up the other side.
        const double hs = s * 0.16, hx = cx + r * 0.75, hy = cy - r * 0.95;
        gfx::Path heart;
        heart.moveTo({hx, hy + hs * 0.3});
        heart.curveTo({hx, hy}, {hx - hs * 0.5, hy}, {hx - hs * 0.5, hy + hs * 0.3});
        heart.curveTo({hx - hs * 0.5, hy + hs * 0.6}, {hx, hy + hs * 0.75}, {hx, hy + hs});
        heart.curveTo({hx, hy + hs * 0.75}, {hx + hs * 0.5, hy + hs * 0.6}, {hx + hs * 0.5, hy + hs * 0.3});
        heart.curveTo({hx + hs * 0.5, hy}, {hx, hy}, {hx, hy + hs * 0.3});
        heart.close();
        c.setFillColor(Color::fromHex(0xE71D36));
        c.fillPath(heart);
    }
}

}  // namespace art_detail

using namespace art_detail;

// The first match wins, so "banner_face.png" is a Banner. Folder names count too, and anything
// unmatched is Square.
ArtKind ArtWork::kindFor(std::string_view name) {
    const std::string lower = lowered(name);
    if (containsWord(lower, {"banner"})) return ArtKind::Banner;
    if (containsWord(lower, {"avatar", "portrait", "face"})) return ArtKind::Avatar;
    if (containsWord(lower, {"sticker", "exp", "packages"})) return ArtKind::Sticker;
    if (containsWord(lower, {"comic", "cartoon", "article", "post", "thumb", "pic"})) return ArtKind::Comic;
    return ArtKind::Square;
}

// Example: "banner_320x100.png" gives stem "banner_320x100", suffix "320x100", so 320 x 100.
// "x_9999x5.jpg" clamps to 2048 x 16, and "x_12x.png" fails to parse and keeps the kind's default.
void ArtWork::sizeFor(std::string_view name, ArtKind kind, int& width, int& height) {
    switch (kind) {
    case ArtKind::Banner: width = 750, height = 300; break;
    case ArtKind::Avatar: width = height = 200; break;
    case ArtKind::Sticker: width = height = 240; break;
    case ArtKind::Comic: width = height = 600; break;
    case ArtKind::Square: width = height = 400; break;
    }
    // "_<w>x<h>" right before the extension.
    std::string_view stem = name.substr(0, name.size() - std::min(name.size(), extensionOf(name).size() + 1));
    size_t underscore = stem.find_last_of('_');
    if (underscore == std::string_view::npos) return;
    std::string_view suffix = stem.substr(underscore + 1);
    size_t x = suffix.find('x');
    if (x == std::string_view::npos) return;
    int w = 0, h = 0;
    auto a = std::from_chars(suffix.data(), suffix.data() + x, w);
    auto b = std::from_chars(suffix.data() + x + 1, suffix.data() + suffix.size(), h);
    // Both numbers must fill their parts exactly, so "10x20px" is rejected. from_chars accepts a
    // leading minus for int, so "-5x20" parses and its width clamps to 16.
    if (a.ec != std::errc() || b.ec != std::errc() || a.ptr != suffix.data() + x || b.ptr != suffix.data() + suffix.size()) return;
    width = std::clamp(w, 16, 2048);
    height = std::clamp(h, 16, 2048);
}

gfx::Image ArtWork::draw(std::string_view name, ArtKind kind, int width, int height, bool clearGround) {
    // Only a sticker asked for a clear ground is drawn without an opaque backing; other kinds
    // ignore clearGround.
    const bool opaque = kind != ArtKind::Sticker || !clearGround;
    auto context = Context::create(gfx::Size{static_cast<double>(width), static_cast<double>(height)}, 1.0, opaque);
    if (!context) return {};
    // drawSticker paints no background, so an opaque sticker needs this white ground.
    if (kind == ArtKind::Sticker && opaque) {
        context->setFillColor(Color::white());
        context->fillRect(Rect(0, 0, width, height));
    }
    // The seed uses the name as given, not lowered, so "A.png" and "a.png" differ. Size does not
    // affect the seed, and most draws are proportions, so one name at two sizes gets the same
    // layout and colours.
    ArtRandom random(fnv1a(name));
    const double w = width, h = height;
    switch (kind) {
    case ArtKind::Square: drawSquare(*context, w, h, random); break;
    case ArtKind::Comic: drawComic(*context, w, h, random); break;
    case ArtKind::Avatar: drawAvatar(*context, w, h, random); break;
    case ArtKind::Banner: drawBanner(*context, w, h, random); break;
    case ArtKind::Sticker: drawSticker(*context, w, h, random); break;
    }
    return context->makeImage();
}

// Case-insensitive: "PHOTO.JPEG" counts.
bool ArtWork::isPictureName(std::string_view name) {
    const std::string ext = lowered(extensionOf(name));
    return ext == "png" || ext == "jpg" || ext == "jpeg";
}

std::vector<std::uint8_t> ArtWork::renderPng(std::string_view name, ArtKind kind, int width, int height) {
    gfx::Image image = draw(name, kind, width, height);
    // An image that could not be drawn gives an empty byte vector rather than an encoding attempt.
    return image ? gfx::Png::encode(image) : std::vector<std::uint8_t>{};
}

// Only a ".png" name gets PNG; every other name gets JPEG at quality 0.9. Empty encoder output
// becomes nullopt.
std::optional<EncodedPicture> ArtWork::encode(const gfx::Image& image, std::string_view name) {
    if (!image) return std::nullopt;
    EncodedPicture picture;
    if (lowered(extensionOf(name)) == "png") {
        picture.bytes = gfx::Png::encode(image);
        picture.contentType = "image/png";
    } else {
        picture.bytes = gfx::Jpeg::encode(image, 0.9);
        picture.contentType = "image/jpeg";
    }
    if (picture.bytes.empty()) return std::nullopt;
    return picture;
}

// A given size overrides both the name's suffix and the default, clamped to the same 16–2048
// range.
std::optional<EncodedPicture> ArtWork::render(std::string_view name, std::optional<std::pair<int, int>> size) {
    if (!isPictureName(name)) return std::nullopt;
    const ArtKind kind = kindFor(name);
    int width = 0, height = 0;
    sizeFor(name, kind, width, height);
    if (size) {
        width = std::clamp(size->first, 16, 2048);
        height = std::clamp(size->second, 16, 2048);
    }
    // PNG names get a clear ground, which only changes stickers, since JPEG cannot hold
    // transparency.
    const bool png = lowered(extensionOf(name)) == "png";
    return encode(draw(name, kind, width, height, png), name);
}

// Example: "comics/cat_t.jpg" maps to "comics/cat.jpg". isPictureName guarantees a non-empty
// extension after a dot, so dropping extension.size() + 1 characters is in range.
std::optional<std::string> ArtWork::pictureOfThumbnail(std::string_view name) {
    if (!isPictureName(name)) return std::nullopt;
    const std::string_view extension = extensionOf(name);
    const std::string_view stem = name.substr(0, name.size() - extension.size() - 1);
    // "_t" after something that is not a folder's end: "a/_t.png" is no thumbnail of "a/.png".
    if (stem.size() < 3 || !stem.ends_with("_t") || stem[stem.size() - 3] == '/') return std::nullopt;
    return std::string(stem.substr(0, stem.size() - 2)) + "." + std::string(extension);
}

// Example: 400 x 300 to 100 x 100. Since 400·100 > 300·100, cutWidth = round(300·100/100) = 300,
// and the middle 300 x 300 from x = 50 is scaled. The products are 64-bit so large sizes cannot
// overflow int.
gfx::Image ArtWork::thumbnailOf(const gfx::Image& picture, int width, int height) {
    if (!picture || width <= 0 || height <= 0) return {};
    const int pictureWidth = picture.pixelWidth(), pictureHeight = picture.pixelHeight();
    // The largest part of the picture in the thumbnail's proportions, about its middle.
    int cutWidth = pictureWidth, cutHeight = pictureHeight;
    if (static_cast<int64_t>(pictureWidth) * height > static_cast<int64_t>(pictureHeight) * width) {
        cutWidth = std::max(1, static_cast<int>(std::lround(static_cast<double>(pictureHeight) * width / height)));
    } else {
        cutHeight = std::max(1, static_cast<int>(std::lround(static_cast<double>(pictureWidth) * height / width)));
    }
    gfx::Image part = picture;
    if (cutWidth != pictureWidth || cutHeight != pictureHeight) {
        // Cropping happens only when the proportions differ. Integer halving leaves an odd
        // leftover pixel on the right or bottom.
        part = picture.cropped(Rect((pictureWidth - cutWidth) / 2, (pictureHeight - cutHeight) / 2, cutWidth, cutHeight));
    }
    return gfx::scalePicture(part, width, height);
}

}  // namespace sample
