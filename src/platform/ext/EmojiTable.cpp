/*
 * Draws and indexes the emoji keyboard's fixed code set. A constant design table gives each code
 * its kind, its name and either a face style or a sign. The constructor turns that table into
 * entries, numbering their characters from U+E000 in table order, and builds a code-to-index map.
 * picture() renders a design on first request into the box that boxSize() gives its kind, at scale
 * 2, and keeps the image by code under a mutex. placeholder() draws one rounded box per size and
 * keeps it. All artwork is drawn in a square of side s, with coordinates written as fractions of
 * s.
 */
#include "platform/ext/EmojiTable.h"

#include <cmath>
#include <numbers>

#include "platform/gfx/Context.h"
#include "platform/gfx/Path.h"
#include "platform/gfx/TextMeasurer.h"

namespace ext {

namespace {

// ---- the artwork: simple flat faces and signs, drawn in a square of side `s`

enum class EmojiEyes { Dots, Happy, Sleepy, Wink, Hearts, Shades, Wide, Angry };
enum class EmojiMouth { Smile, Grin, Frown, O, Flat, Small };

// Table rows fill these fields by position (eyes, mouth, tears, blush, skin), so a row that stops
// early keeps the defaults for the rest.
struct EmojiFaceStyle {
    EmojiEyes eyes = EmojiEyes::Dots;
    EmojiMouth mouth = EmojiMouth::Smile;
    bool tears = false;
    bool blush = false;
    uint32_t skin = 0xFFCC4D;
};

enum class EmojiSign { Like, Heart, Star, Sun, Rain, Flower };

// isFace decides whether `face` or `sign` is drawn; the other is left value-initialised and
// ignored. emojiRender reads `background` only outside the small kind.
struct EmojiDesign {
    const char* code;
    int kind;
    const char* name;
    bool isFace;
    EmojiFaceStyle face;
    EmojiSign sign;
    uint32_t background;  // big emoji only
};

// Row order is meaningful: a row's index becomes its character's offset from kEmojiFirstCharacter.
// Inserting or reordering rows therefore changes the character of every later code. picture() also
// finds a design here by a linear search on the code.
const EmojiDesign kEmojiDesigns[] = {
    {"e001", kEmojiKindSmall, "微笑", true, {EmojiEyes::Dots, EmojiMouth::Smile}, {}, 0},
    {"e002", kEmojiKindSmall, "大笑", true, {EmojiEyes::Happy, EmojiMouth::Grin}, {}, 0},
    {"e003", kEmojiKindSmall, "眨眼", true, {EmojiEyes::Wink, EmojiMouth::Smile}, {}, 0},
    {"e004", kEmojiKindSmall, "流泪", true, {EmojiEyes::Sleepy, EmojiMouth::Frown, true}, {}, 0},
    {"e005", kEmojiKindSmall, "生气", true, {EmojiEyes::Angry, EmojiMouth::Frown, false, false, 0xF4845F}, {}, 0},
    {"e006", kEmojiKindSmall, "色", true, {EmojiEyes::Hearts, EmojiMouth::Grin}, {}, 0},
    {"e007", kEmojiKindSmall, "酷", true, {EmojiEyes::Shades, EmojiMouth::Smile}, {}, 0},
    {"e008", kEmojiKindSmall, "惊讶", true, {EmojiEyes::Wide, EmojiMouth::O}, {}, 0},
    {"e009", kEmojiKindSmall, "困", true, {EmojiEyes::Sleepy, EmojiMouth::Small}, {}, 0},
    {"e010", kEmojiKindSmall, "害羞", true, {EmojiEyes::Happy, EmojiMouth::Small, false, true}, {}, 0},
    {"e011", kEmojiKindSmall, "赞", false, {}, EmojiSign::Like, 0},
    {"e012", kEmojiKindSmall, "爱心", false, {}, EmojiSign::Heart, 0},
    {"e013", kEmojiKindSmall, "星星", false, {}, EmojiSign::Star, 0},
    {"e014", kEmojiKindSmall, "太阳", false, {}, EmojiSign::Sun, 0},
    {"e015", kEmojiKindSmall, "下雨", false, {}, EmojiSign::Rain, 0},
    {"e016", kEmojiKindSmall, "花", false, {}, EmojiSign::Flower, 0},
    {"b001", kEmojiKindBig, "你好", true, {EmojiEyes::Dots, EmojiMouth::Grin}, {}, 0xFFE5B4},
    {"b002", kEmojiKindBig, "谢谢", true, {EmojiEyes::Happy, EmojiMouth::Smile, false, true}, {}, 0xFAD4E0},
    {"b003", kEmojiKindBig, "哈哈", true, {EmojiEyes::Happy, EmojiMouth::Grin}, {}, 0xD8F0C8},
    {"b004", kEmojiKindBig, "好的", true, {EmojiEyes::Wink, EmojiMouth::Smile}, {}, 0xCFE6FA},
    {"b005", kEmojiKindBig, "晚安", true, {EmojiEyes::Sleepy, EmojiMouth::Small}, {}, 0xDCD6F7},
    {"b006", kEmojiKindBig, "加油", true, {EmojiEyes::Dots, EmojiMouth::O, false, true}, {}, 0xFFD6C2},
};

// byCharacter() subtracts this value to get an index. With the 22 rows above, the characters run
// from U+E000 ("e001") to U+E015 ("b006").
constexpr char32_t kEmojiFirstCharacter = 0xE000;

gfx::Color emojiColor(uint32_t rgb, float alpha = 1.0f) { return gfx::Color::fromHex(rgb, alpha); }

// Two mirrored cubic curves run from the bottom tip at cy + 0.38 w up to the top notch at cy −
// 0.22 w. The path is built from already-scaled values, so callers pass points, not fractions.
gfx::Path emojiHeartPath(double cx, double cy, double w) {
    gfx::Path p;
    p.moveTo({cx, cy + 0.38 * w});
    p.curveTo({cx - 0.62 * w, cy - 0.02 * w}, {cx - 0.36 * w, cy - 0.58 * w}, {cx, cy - 0.22 * w});
    p.curveTo({cx + 0.36 * w, cy - 0.58 * w}, {cx + 0.62 * w, cy - 0.02 * w}, {cx, cy + 0.38 * w});
    p.close();
    return p;
}

// Ten points alternate between the outer radius and the inner radius (0.45 × outer), 36° apart.
// The first point sits at −π/2, which is the top tip because y grows downward here.
gfx::Path emojiStarPath(double cx, double cy, double outer) {
    gfx::Path p;
    const double inner = outer * 0.45;
    for (int i = 0; i < 10; ++i) {
        const double r = (i % 2 == 0) ? outer : inner;
        const double a = -std::numbers::pi / 2 + i * std::numbers::pi / 5;
        const gfx::Point pt{cx + r * std::cos(a), cy + r * std::sin(a)};
        if (i == 0) {
            p.moveTo(pt);
        } else {
            p.lineTo(pt);
        }
    }
    p.close();
    return p;
}

// Points and width are fractions of s and are scaled here. Stroke colour, width and round cap are
// set on the context itself, so they remain in effect for whatever is drawn next.
void emojiStrokeQuad(gfx::Context& c, double s, double x0, double y0, double cx, double cy, double x1, double y1,
                     double width, const gfx::Color& color) {
    c.setStrokeColor(color);
    c.setLineWidth(width * s);
    c.setLineCap(gfx::LineCap::Round);
    c.beginPath();
    c.moveTo(x0 * s, y0 * s);
    c.addQuadCurveTo(cx * s, cy * s, x1 * s, y1 * s);
    c.strokePath();
}

// Draws one eye centred at (x, y), given in fractions of s. Wink and Shades draw nothing here
// because emojiDrawFace handles both eyes of those styles itself. Angry uses the dot eye; its
// brows come from emojiDrawFace.
void emojiDrawEye(gfx::Context& c, double s, double x, double y, EmojiEyes eyes, const gfx::Color& ink) {
    switch (eyes) {
        case EmojiEyes::Dots:
        case EmojiEyes::Angry:
            c.setFillColor(ink);
            c.fillEllipse({(x - 0.05) * s, (y - 0.07) * s, 0.1 * s, 0.14 * s});
            break;
        case EmojiEyes::Happy:
            // The control point lies above the ends, giving an arc that bulges up; Sleepy below
            // places it underneath, so that arc bulges down.
            emojiStrokeQuad(c, s, x - 0.08, y + 0.03, x, y - 0.08, x + 0.08, y + 0.03, 0.045, ink);
            break;
        case EmojiEyes::Sleepy:
            emojiStrokeQuad(c, s, x - 0.08, y, x, y + 0.08, x + 0.08, y, 0.045, ink);
            break;
        case EmojiEyes::Hearts:
            c.setFillColor(emojiColor(0xE8344E));
            c.fillPath(emojiHeartPath(x * s, y * s, 0.2 * s));
            break;
        case EmojiEyes::Wide:
            c.setFillColor(gfx::Color::white());
            c.fillEllipse({(x - 0.09) * s, (y - 0.09) * s, 0.18 * s, 0.18 * s});
            c.setFillColor(ink);
            c.fillEllipse({(x - 0.045) * s, (y - 0.045) * s, 0.09 * s, 0.09 * s});
            break;
        case EmojiEyes::Wink:
        case EmojiEyes::Shades:
            break;
    }
}

// Layers are painted back to front: skin disc and outline, blush, eyes, brows, tears, mouth.
// Anything painted later covers what was painted earlier.
void emojiDrawFace(gfx::Context& c, double s, const EmojiFaceStyle& f) {
    const gfx::Color ink = emojiColor(0x5A3A1A);
    // The disc is inset by 5% on each side, which leaves room for the outline. For s = 20, m = 1
    // and the stroke is 0.7 wide.
    const double m = 0.05 * s;
    c.setFillColor(emojiColor(f.skin));
    c.fillEllipse({m, m, s - 2 * m, s - 2 * m});
    c.setStrokeColor(emojiColor(0xD99E2B));
    c.setLineWidth(0.035 * s);
    c.strokeEllipse({m, m, s - 2 * m, s - 2 * m});

    if (f.blush) {
        c.setFillColor(emojiColor(0xF78DA7, 0.7f));
        c.fillEllipse({0.18 * s, 0.54 * s, 0.16 * s, 0.09 * s});
        c.fillEllipse({0.66 * s, 0.54 * s, 0.16 * s, 0.09 * s});
    }
    switch (f.eyes) {
        case EmojiEyes::Wink:
            // The left eye is a dot and the right eye is the Happy arc.
            emojiDrawEye(c, s, 0.35, 0.40, EmojiEyes::Dots, ink);
            emojiDrawEye(c, s, 0.65, 0.40, EmojiEyes::Happy, ink);
            break;
        case EmojiEyes::Shades: {
            c.setFillColor(emojiColor(0x222222));
            c.fillPath(gfx::Path::roundedRect({0.2 * s, 0.32 * s, 0.26 * s, 0.16 * s}, 0.05 * s));
            c.fillPath(gfx::Path::roundedRect({0.54 * s, 0.32 * s, 0.26 * s, 0.16 * s}, 0.05 * s));
            // This bar joins the two lenses.
            c.fillRect({0.44 * s, 0.35 * s, 0.12 * s, 0.04 * s});
            break;
        }
        default:
            emojiDrawEye(c, s, 0.35, 0.40, f.eyes, ink);
            emojiDrawEye(c, s, 0.65, 0.40, f.eyes, ink);
            break;
    }
    // Each brow runs from the outer top (0.24 or 0.76) down toward the middle (0.42 or 0.58),
    // giving the frowning slant.
    if (f.eyes == EmojiEyes::Angry) {
        c.setStrokeColor(ink);
        c.setLineWidth(0.045 * s);
        c.setLineCap(gfx::LineCap::Round);
        c.beginPath();
        c.moveTo(0.24 * s, 0.24 * s);
        c.addLineTo(0.42 * s, 0.31 * s);
        c.moveTo(0.76 * s, 0.24 * s);
        c.addLineTo(0.58 * s, 0.31 * s);
        c.strokePath();
    }
    if (f.tears) {
        c.setFillColor(emojiColor(0x6EC1F0));
        c.fillEllipse({0.27 * s, 0.48 * s, 0.08 * s, 0.15 * s});
        c.fillEllipse({0.65 * s, 0.48 * s, 0.08 * s, 0.15 * s});
    }
    switch (f.mouth) {
        case EmojiMouth::Smile:
            emojiStrokeQuad(c, s, 0.32, 0.62, 0.5, 0.80, 0.68, 0.62, 0.05, ink);
            break;
        case EmojiMouth::Grin: {
            c.setFillColor(emojiColor(0x8A2C1D));
            c.beginPath();
            // The top lip is a straight edge from 0.28 to 0.72. A quadratic curve pulled down to
            // 0.94 then returns to the start, closing a filled half-moon.
            c.moveTo(0.28 * s, 0.58 * s);
            c.addLineTo(0.72 * s, 0.58 * s);
            c.addQuadCurveTo(0.5 * s, 0.94 * s, 0.28 * s, 0.58 * s);
            c.closePath();
            c.fillPath();
            break;
        }
        case EmojiMouth::Frown:
            emojiStrokeQuad(c, s, 0.34, 0.76, 0.5, 0.60, 0.66, 0.76, 0.05, ink);
            break;
        case EmojiMouth::O:
            c.setFillColor(emojiColor(0x8A2C1D));
            c.fillEllipse({0.43 * s, 0.6 * s, 0.14 * s, 0.18 * s});
            break;
        case EmojiMouth::Flat:
            emojiStrokeQuad(c, s, 0.38, 0.7, 0.5, 0.7, 0.62, 0.7, 0.05, ink);
            break;
        case EmojiMouth::Small:
            emojiStrokeQuad(c, s, 0.42, 0.68, 0.5, 0.75, 0.58, 0.68, 0.045, ink);
            break;
    }
}

// Signs replace the face entirely. Each one paints its own shapes onto the square.
void emojiDrawSign(gfx::Context& c, double s, EmojiSign sign) {
    switch (sign) {
        case EmojiSign::Like: {
            c.setFillColor(emojiColor(0xF7726E));
            c.fillEllipse({0.05 * s, 0.05 * s, 0.9 * s, 0.9 * s});
            const gfx::Font font = gfx::Font::boldSystem(0.56 * s);
            // The character is centred by its single-line size, as measured by the current text
            // measurer in this bold font at 0.56 s.
            const gfx::Size size = gfx::TextMeasurer::current()->singleLineSize("赞", font);
            c.drawText("赞", {(s - size.width) / 2, (s - size.height) / 2}, font, gfx::Color::white());
            break;
        }
        case EmojiSign::Heart:
            c.setFillColor(emojiColor(0xE8344E));
            c.fillPath(emojiHeartPath(0.5 * s, 0.55 * s, 0.95 * s));
            break;
        case EmojiSign::Star:
            c.setFillColor(emojiColor(0xFFC83D));
            c.fillPath(emojiStarPath(0.5 * s, 0.54 * s, 0.47 * s));
            break;
        case EmojiSign::Sun: {
            c.setStrokeColor(emojiColor(0xF59E0B));
            c.setLineWidth(0.07 * s);
            c.setLineCap(gfx::LineCap::Round);
            c.beginPath();
            // Eight rays are drawn, one every 45°, each from radius 0.32 to radius 0.45. They are
            // stroked before the disc of radius 0.25 is filled.
            for (int i = 0; i < 8; ++i) {
                const double a = i * std::numbers::pi / 4;
                c.moveTo((0.5 + 0.32 * std::cos(a)) * s, (0.5 + 0.32 * std::sin(a)) * s);
                c.addLineTo((0.5 + 0.45 * std::cos(a)) * s, (0.5 + 0.45 * std::sin(a)) * s);
            }
            c.strokePath();
            c.setFillColor(emojiColor(0xFFC83D));
            c.fillEllipse({0.25 * s, 0.25 * s, 0.5 * s, 0.5 * s});
            break;
        }
        case EmojiSign::Rain: {
            c.setStrokeColor(emojiColor(0x3B9AE1));
            c.setLineWidth(0.07 * s);
            c.setLineCap(gfx::LineCap::Round);
            c.beginPath();
            // Three drops each slant 0.06 to the left as they fall from 0.66 to 0.88.
            for (double x : {0.3, 0.5, 0.7}) {
                c.moveTo(x * s, 0.66 * s);
                c.addLineTo((x - 0.06) * s, 0.88 * s);
            }
            c.strokePath();
            c.setFillColor(emojiColor(0x9AA5B1));
            // Three overlapping ellipses form the cloud's bumps, and the rectangle fills in its
            // flat underside.
            c.fillEllipse({0.08 * s, 0.3 * s, 0.4 * s, 0.34 * s});
            c.fillEllipse({0.28 * s, 0.14 * s, 0.44 * s, 0.44 * s});
            c.fillEllipse({0.52 * s, 0.28 * s, 0.4 * s, 0.36 * s});
            c.fillRect({0.28 * s, 0.42 * s, 0.46 * s, 0.22 * s});
            break;
        }
        case EmojiSign::Flower: {
            c.setFillColor(emojiColor(0xF49AC1));
            // Five petals of radius 0.2 are centred 0.22 from the middle, the first straight up
            // and the rest 72° apart. The centre disc is painted over them afterwards.
            for (int i = 0; i < 5; ++i) {
                const double a = -std::numbers::pi / 2 + i * 2 * std::numbers::pi / 5;
                const double cx = 0.5 + 0.22 * std::cos(a);
                const double cy = 0.5 + 0.22 * std::sin(a);
                c.fillEllipse({(cx - 0.2) * s, (cy - 0.2) * s, 0.4 * s, 0.4 * s});
            }
            c.setFillColor(emojiColor(0xFFC83D));
            c.fillEllipse({0.36 * s, 0.36 * s, 0.28 * s, 0.28 * s});
            break;
        }
    }
}

// If no context can be created, an empty image is returned. picture() stores whatever comes back,
// so later requests for that code get the same result.
gfx::Image emojiRender(const EmojiDesign& design) {
    const gfx::Size box = EmojiTable::boxSize(design.kind);
    auto c = gfx::Context::create(box, 2.0);
    if (!c) {
        return {};
    }
    // Boxes are square, so s is their width. Kinds other than small fall through to the sticker
    // drawing below.
    const double s = box.width;
    if (design.kind == kEmojiKindSmall) {
        if (design.isFace) {
            emojiDrawFace(*c, s, design.face);
        } else {
            emojiDrawSign(*c, s, design.sign);
        }
        return c->makeImage();
    }
    // A sticker: a soft card, the face above, its word below.
    c->setFillColor(emojiColor(design.background));
    // The card is inset 1 point on every side, with a corner radius of 0.18 s. For s = 60 that
    // gives a 58 × 58 card at (1, 1) with radius 10.8.
    c->fillPath(gfx::Path::roundedRect({1, 1, s - 2, s - 2}, 0.18 * s));
    // The face takes 0.62 s. For s = 60 it is 37.2 wide, drawn 11.4 from the left and 3.6 from the
    // top. save/restore keeps the translation from shifting the caption drawn next.
    const double face = 0.62 * s;
    c->save();
    c->translateBy((s - face) / 2, 0.06 * s);
    emojiDrawFace(*c, face, design.face);
    c->restore();
    // The caption uses a 0.2 s font (12 for s = 60), is centred horizontally, and sits with its
    // bottom 0.03 s above the square's bottom edge.
    const gfx::Font font = gfx::Font::boldSystem(0.2 * s);
    const gfx::Size size = gfx::TextMeasurer::current()->singleLineSize(design.name, font);
    c->drawText(design.name, {(s - size.width) / 2, s - size.height - 0.03 * s}, font, emojiColor(0x5A3A1A));
    return c->makeImage();
}

}  // namespace

// Characters are handed out consecutively in row order. If a code appeared twice, emplace would
// keep the first index, yet every row would still get its own entry and character.
EmojiTable::EmojiTable() {
    char32_t next = kEmojiFirstCharacter;
    for (const auto& design : kEmojiDesigns) {
        byCode_.emplace(design.code, entries_.size());
        entries_.push_back(EmojiEntry{design.code, design.kind, design.name, next++});
    }
}

// The table is built on the first call; as a function-local static it is initialised only once,
// even when first reached from several threads. It is never deleted.
const EmojiTable& EmojiTable::shared() {
    static const EmojiTable* table = new EmojiTable();
    return *table;
}

// The std::less<> map allows lookup by string_view without building a std::string. An unknown code
// gives null.
const EmojiEntry* EmojiTable::find(std::string_view code) const {
    const auto it = byCode_.find(code);
    return it == byCode_.end() ? nullptr : &entries_[it->second];
}

// This inverts the constructor's numbering: U+E003, for example, gives entries_[3]. Anything
// outside the range, kUnknownCharacter included, gives null.
const EmojiEntry* EmojiTable::byCharacter(char32_t c) const {
    if (c < kEmojiFirstCharacter || c >= kEmojiFirstCharacter + entries_.size()) {
        return nullptr;
    }
    return &entries_[c - kEmojiFirstCharacter];
}

// Returns pointers into entries_, in table order. entries_ does not change after construction.
std::vector<const EmojiEntry*> EmojiTable::ofKind(int kind) const {
    std::vector<const EmojiEntry*> out;
    for (const auto& e : entries_) {
        if (e.kind == kind) {
            out.push_back(&e);
        }
    }
    return out;
}

int EmojiTable::kindOf(std::string_view code) const {
    const EmojiEntry* e = find(code);
    return e ? e->kind : 0;
}

// Any kind other than 1 or 2 gets 0 × 0, so it takes no space in a layout.
gfx::Size EmojiTable::boxSize(int kind) {
    if (kind == kEmojiKindSmall) {
        return {20, 20};
    }
    if (kind == kEmojiKindBig) {
        return {60, 60};
    }
    return {0, 0};
}

// The lock is held while rendering, so simultaneous first requests for a code render it once and
// the other callers wait. An entry whose code has no design gets an empty image, and that empty
// image is stored too.
gfx::Image EmojiTable::picture(const EmojiEntry& entry) const {
    std::lock_guard lock(mutex_);
    if (auto it = pictures_.find(entry.code); it != pictures_.end()) {
        return it->second;
    }
    gfx::Image image;
    for (const auto& design : kEmojiDesigns) {
        if (entry.code == design.code) {
            image = emojiRender(design);
            break;
        }
    }
    pictures_.emplace(entry.code, image);
    return image;
}

// Any kind other than big, 0 included, shares the small slot and the small box. If the context
// cannot be created, the slot stays null and the next call tries again. The outline width is at
// least 1 point: 1 for the 20-point box, 3 for the 60-point box.
gfx::Image EmojiTable::placeholder(int kind) {
    static std::mutex mutex;
    static gfx::Image small, big;
    std::lock_guard lock(mutex);
    gfx::Image& slot = kind == kEmojiKindBig ? big : small;
    if (slot.isNull()) {
        const gfx::Size box = boxSize(kind == kEmojiKindBig ? kEmojiKindBig : kEmojiKindSmall);
        if (auto c = gfx::Context::create(box, 2.0)) {
            c->setFillColor(gfx::Color::withWhite(0.88f));
            c->fillPath(gfx::Path::roundedRect({1, 1, box.width - 2, box.height - 2}, box.width * 0.18));
            c->setStrokeColor(gfx::Color::withWhite(0.7f));
            c->setLineWidth(std::max(1.0, box.width * 0.05));
            c->strokePath(gfx::Path::roundedRect({1, 1, box.width - 2, box.height - 2}, box.width * 0.18));
            slot = c->makeImage();
        }
    }
    return slot;
}

}  // namespace ext
