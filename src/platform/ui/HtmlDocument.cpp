#include "platform/ui/HtmlDocument.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <vector>

#include <litehtml/litehtml.h>
// (after litehtml.h, which it needs)
#include <litehtml/el_text.h>

#include "platform/base/RunLoop.h"
#include "platform/gfx/Color.h"
#include "platform/gfx/Context.h"
#include "platform/gfx/Font.h"
#include "platform/gfx/Path.h"
#include "platform/gfx/ScaledPicture.h"
#include "platform/gfx/TextMeasurer.h"
#include "platform/ui/HtmlPageGuard.h"
#include "platform/ui/HtmlText.h"

namespace ui {
namespace html_detail {

// The engine's defaults for every element (it ships none of its own): block and list
// boxes, headings, lists, tables, and links in the platform's tint.
constexpr const char* kDefaultStyleSheet = R"CSS(
html, address, blockquote, body, dd, div, dl, dt, fieldset, form, h1, h2, h3, h4, h5, h6, hr,
ol, p, pre, ul, center, menu, dir, header, footer, section, article, nav, aside, main, figure,
figcaption, details, summary, legend { display: block; }
head, script, style, title, meta, link, base, noscript, template, iframe, object, embed,
input[type=hidden] { display: none; }
li { display: list-item; }
table { display: table; border-collapse: separate; border-spacing: 2px; }
thead { display: table-header-group; vertical-align: middle; }
tbody { display: table-row-group; vertical-align: middle; }
tfoot { display: table-footer-group; vertical-align: middle; }
tr { display: table-row; vertical-align: inherit; }
td, th { display: table-cell; vertical-align: inherit; padding: 1px; }
col { display: table-column; }
colgroup { display: table-column-group; }
caption { display: table-caption; text-align: center; }
th { font-weight: bold; text-align: center; }
img { display: inline-block; }
body { margin: 8px; }
h1 { font-size: 2em; margin: 0.67em 0; }
h2 { font-size: 1.5em; margin: 0.75em 0; }
h3 { font-size: 1.17em; margin: 0.83em 0; }
h4, p, blockquote, ul, fieldset, form, ol, dl, dir, menu, figure { margin: 1em 0; }
h5 { font-size: 0.83em; margin: 1.5em 0; }
h6 { font-size: 0.75em; margin: 1.67em 0; }
h1, h2, h3, h4, h5, h6, b, strong { font-weight: bold; }
blockquote, figure { margin-left: 40px; margin-right: 40px; }
i, cite, em, var, address { font-style: italic; }
pre, tt, code, kbd, samp { font-family: monospace; }
pre { white-space: pre; }
big { font-size: 1.17em; }
small, sub, sup { font-size: 0.83em; }
sub { vertical-align: sub; }
sup { vertical-align: super; }
s, strike, del { text-decoration: line-through; }
u, ins { text-decoration: underline; }
hr { border-top: 1px solid #c8c7cc; margin: 0.5em 0; }
ol, ul, dir, menu { padding-left: 40px; }
dd { margin-left: 40px; }
ol { list-style-type: decimal; }
ul, menu, dir { list-style-type: disc; }
ul ul, ol ul { list-style-type: circle; }
ol ul, ul ol, ul ul, ol ol { margin-top: 0; margin-bottom: 0; }
center { text-align: center; }
a[href] { color: #007aff; text-decoration: underline; }
br { display: block; }
)CSS";

// ---- addresses

std::string htmlSchemeOf(std::string_view url) {
    const size_t colon = url.find(':');
    if (colon == std::string_view::npos || colon == 0) return {};
    if (!std::isalpha(static_cast<unsigned char>(url[0]))) return {};
    for (size_t i = 1; i < colon; ++i) {
        const unsigned char c = static_cast<unsigned char>(url[i]);
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return {};
    }
    return htmlLower(url.substr(0, colon));
}

// Removes "." and ".." segments from an absolute path.
std::string htmlNormalizePath(const std::string& path) {
    std::vector<std::string> parts;
    size_t pos = 1;
    while (pos <= path.size()) {
        size_t end = path.find('/', pos);
        if (end == std::string::npos) end = path.size();
        std::string part = path.substr(pos, end - pos);
        const bool last = end == path.size();
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
            if (last) parts.emplace_back();
        } else if (part == ".") {
            if (last) parts.emplace_back();
        } else {
            parts.push_back(part);
        }
        pos = end + 1;
    }
    std::string out;
    for (const auto& p : parts) out += "/" + p;
    return out.empty() ? "/" : out;
}

std::string htmlResolve(const std::string& base, const std::string& relativeIn) {
    std::string relative = relativeIn;
    // Blanks around an address in an attribute do not count.
    while (!relative.empty() && htmlIsSpace(static_cast<unsigned char>(relative.front()))) relative.erase(0, 1);
    while (!relative.empty() && htmlIsSpace(static_cast<unsigned char>(relative.back()))) relative.pop_back();
    if (!htmlSchemeOf(relative).empty()) return relative;
    const std::string scheme = htmlSchemeOf(base);
    if (scheme.empty()) return relative;
    std::string_view rest = std::string_view(base).substr(scheme.size() + 1);
    std::string origin = base.substr(0, scheme.size() + 1);
    if (rest.starts_with("//")) {
        const size_t end = rest.find_first_of("/?#", 2);
        const size_t len = end == std::string_view::npos ? rest.size() : end;
        origin += std::string(rest.substr(0, len));
        rest.remove_prefix(len);
    }
    const size_t pathEnd = rest.find_first_of("?#");
    std::string path(rest.substr(0, pathEnd));
    std::string query;
    if (pathEnd != std::string_view::npos && rest[pathEnd] == '?') {
        const size_t hash = rest.find('#', pathEnd);
        query = std::string(rest.substr(pathEnd, hash == std::string_view::npos ? std::string_view::npos : hash - pathEnd));
    }
    if (path.empty()) path = "/";
    if (relative.empty()) return origin + path + query;
    if (relative.starts_with("//")) return scheme + ":" + relative;
    if (relative.front() == '#') return origin + path + query + relative;
    if (relative.front() == '?') return origin + path + relative;
    const size_t tail = relative.find_first_of("?#");
    std::string relPath = relative.substr(0, tail);
    const std::string suffix = tail == std::string::npos ? std::string() : relative.substr(tail);
    if (!relPath.starts_with("/")) {
        const size_t slash = path.rfind('/');
        relPath = path.substr(0, slash + 1) + relPath;
    }
    return origin + htmlNormalizePath(relPath) + suffix;
}

// ---- the document container

struct PageFont {
    gfx::Font font;
    unsigned decoration = 0;
    gfx::FontMetrics metrics;
};

// A picture of the page: its natural size (for the layout) once it has arrived, and the copy
// kept to draw, no larger than the page shows it (none past the page's picture memory).
struct PagePicture {
    gfx::Image image;
    gfx::Size naturalSize;
    size_t bytes = 0;  // memory taken by the kept copy, reserved when it was admitted
    bool arrived = false;
};

gfx::Color htmlColor(const litehtml::web_color& c) {
    return gfx::Color::fromRGB255(c.red, c.green, c.blue, static_cast<float>(c.alpha) / 255.0f);
}

gfx::Rect htmlRect(const litehtml::position& p) { return gfx::Rect(p.x, p.y, p.width, p.height); }

// The family for a CSS font-family list: generic and unknown names take the system font
// (Noto Sans CJK SC, which has the Chinese glyphs); the app's table names keep their mapping;
// monospace names map to Courier.
gfx::Font htmlFontFor(std::string_view families, double size, bool bold) {
    std::string first;
    size_t pos = 0;
    while (pos <= families.size()) {
        size_t end = families.find(',', pos);
        if (end == std::string_view::npos) end = families.size();
        std::string name(families.substr(pos, end - pos));
        name.erase(std::remove(name.begin(), name.end(), '"'), name.end());
        name.erase(std::remove(name.begin(), name.end(), '\''), name.end());
        while (!name.empty() && htmlIsSpace(static_cast<unsigned char>(name.front()))) name.erase(0, 1);
        while (!name.empty() && htmlIsSpace(static_cast<unsigned char>(name.back()))) name.pop_back();
        if (!name.empty()) {
            first = name;
            break;
        }
        pos = end + 1;
    }
    const std::string lower = htmlLower(first);
    gfx::Font font = gfx::Font::system(size);
    if (lower == "monospace" || lower.find("mono") != std::string::npos || lower.find("courier") != std::string::npos ||
        lower.find("consol") != std::string::npos) {
        font = gfx::Font::named("Courier", size);
    } else if (!lower.empty()) {
        const gfx::Font named = gfx::Font::named(first, size);
        // Names outside the table would go to fontconfig as they are; pages name fonts of
        // other systems, so those fall back to the system font instead.
        if (!named.families().starts_with(first + ",")) font = named;
    }
    return bold ? font.withWeight(gfx::FontWeight::Bold) : font;
}


// A rectangle of page coordinates that grows to hold what is added (nothing at first).
struct PageReach {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool any = false;

    void add(const litehtml::position& p, int slack = 0) {
        add(p.left() - slack, p.top() - slack, p.right() + slack, p.bottom() + slack);
    }
    void add(const PageReach& r) {
        if (r.any) add(r.left, r.top, r.right, r.bottom);
    }
    void add(int l, int t, int r, int b) {
        if (!any) {
            left = l, top = t, right = r, bottom = b;
            any = true;
            return;
        }
        left = std::min(left, l), top = std::min(top, t), right = std::max(right, r), bottom = std::max(bottom, b);
    }
    // Edges count, as they do in the engine's own test.
    bool meets(const litehtml::position& a) const {
        return any && left <= a.right() && right >= a.left() && bottom >= a.top() && top <= a.bottom();
    }
};

class PageContainer final : public litehtml::document_container {
public:
    PageContainer(std::string pageURL, const HtmlLimits& limits, const HtmlStop* stop)
        : pageURL_(std::move(pageURL)),
          baseURL_(pageURL_),
          maxPictures_(limits.maxPictures),
          maxPictureBytes_(limits.maxPictureBytes),
          guard_(limits, stop) {}

    std::string pageURL_;
    std::string baseURL_;
    std::string title_;
    size_t maxPictures_;
    int viewportWidth_ = 375;
    int viewportHeight_ = 667;
    std::vector<std::unique_ptr<PageFont>> fonts_;
    std::map<std::string, PagePicture> pictures_;
    size_t pictureBytes_ = 0;
    bool picturesFull_ = false;  // a picture found no room
    size_t maxPictureBytes_;
    std::multimap<std::string, litehtml::element*> images_;
    bool imagesFound_ = false;
    std::vector<std::string> newRequests_;
    std::vector<litehtml::position> clips_;
    gfx::Context* context_ = nullptr;
    HtmlPageGuard guard_;
    std::optional<litehtml::position> drawArea_;  // while drawing
    double pixelsPerPoint_ = 1;                   // while drawing
    // While an element's own painting is found (see PageDrawReach): what the calls would paint
    // is added here instead, and whether a list marker showed a picture.
    PageReach* recording_ = nullptr;
    bool markerPictures_ = false;
    std::optional<gfx::Rect> sketch_;             // strokes of small text not yet filled
    gfx::Color sketchColor_;
    HtmlDrawWork drawWork_;

    std::string resolve(const char* src, const char* baseurl) const {
        const std::string base = baseurl && *baseurl ? htmlResolve(baseURL_, baseurl) : baseURL_;
        return htmlResolve(base, src ? src : "");
    }

    const gfx::Image* picture(const std::string& url) const {
        auto it = pictures_.find(url);
        if (it == pictures_.end() || !it->second.arrived || it->second.image.isNull()) return nullptr;
        return &it->second.image;
    }

    // The largest size (points) the page shows the picture at: each <img> of it at its
    // declared size (one side given: the other by the picture's proportions), a picture
    // without one — and a background or list marker — at its natural size within the view's
    // width.
    gfx::Size shownSize(const std::string& url, const gfx::Size& natural, const litehtml::element::ptr& root) {
        gfx::Size within = natural;
        if (natural.width > viewportWidth_) {
            within = gfx::Size{double(viewportWidth_), natural.height * viewportWidth_ / natural.width};
        }
        if (!imagesFound_) findImages(root);
        auto [first, last] = images_.equal_range(url);
        if (first == last) return within;
        gfx::Size shown;
        for (auto it = first; it != last; ++it) {
            const litehtml::position box = it->second->get_placement();
            gfx::Size use = within;
            if (box.width > 0 && box.height > 0) {
                use = gfx::Size{double(box.width), double(box.height)};
            } else if (box.width > 0 && natural.width > 0) {
                use = gfx::Size{double(box.width), box.width * natural.height / natural.width};
            } else if (box.height > 0 && natural.height > 0) {
                use = gfx::Size{box.height * natural.width / natural.height, double(box.height)};
            }
            shown = gfx::Size{std::max(shown.width, use.width), std::max(shown.height, use.height)};
        }
        return shown;
    }

    // The page's <img> elements by resolved address, found once (the page's elements do not
    // change after parsing).
    void findImages(const litehtml::element::ptr& root) {
        imagesFound_ = true;
        std::vector<litehtml::element*> stack;
        if (root) stack.push_back(root.get());
        while (!stack.empty()) {
            litehtml::element* el = stack.back();
            stack.pop_back();
            const char* tag = el->get_tagName();
            const char* src = el->get_attr("src");
            if (tag && src && std::strcmp(tag, "img") == 0) images_.emplace(resolve(src, nullptr), el);
            for (size_t i = 0, n = el->get_children_count(); i < n; ++i) {
                stack.push_back(el->get_child(static_cast<int>(i)).get());
            }
        }
    }

    // The engine offers every element of the page to each drawing, inside the area or not;
    // what lies outside it (by `slack`, for glyphs reaching out of their box) is not drawn.
    bool offArea(const litehtml::position& p, int slack = 0) const {
        if (!drawArea_) return false;
        const auto& a = *drawArea_;
        return p.right() + slack < a.left() || p.left() - slack > a.right() || p.bottom() + slack < a.top() ||
               p.top() - slack > a.bottom();
    }

    // Strokes standing for text too small to read, joined along a line (one fill for the
    // words of a line); drawn before anything else is.
    void sketch(gfx::Context& ctx, const gfx::Rect& stroke, const gfx::Color& color) {
        if (sketch_ && clips_.empty() && sketchColor_ == color && sketch_->minY() == stroke.minY() &&
            sketch_->height() == stroke.height() && stroke.minX() >= sketch_->minX() &&
            stroke.minX() <= sketch_->maxX() + stroke.height() * 2) {
            sketch_ = gfx::Rect(sketch_->minX(), sketch_->minY(), std::max(sketch_->maxX(), stroke.maxX()) - sketch_->minX(),
                                stroke.height());
            return;
        }
        flushSketch(ctx);
        if (!clips_.empty()) {
            beginDraw(ctx);
            ctx.setFillColor(color);
            ctx.fillRect(stroke);
            ctx.restore();
            return;
        }
        sketch_ = stroke;
        sketchColor_ = color;
    }
    void flushSketch(gfx::Context& ctx) {
        if (!sketch_) return;
        ctx.setFillColor(sketchColor_);
        ctx.fillRect(*sketch_);
        sketch_.reset();
    }

    // Applies the engine's clip boxes for one drawing call.
    void beginDraw(gfx::Context& ctx) {
        if (sketch_) flushSketch(ctx);
        ctx.save();
        for (const auto& clip : clips_) ctx.clipToRect(htmlRect(clip));
    }

    litehtml::uint_ptr create_font(const litehtml::tchar_t* faceName, int size, int weight, litehtml::font_style,
                                   unsigned int decoration, litehtml::font_metrics* fm) override {
        auto entry = std::make_unique<PageFont>();
        // Sizes from the page are clamped: a glyph a million points high is no text to draw.
        entry->font = htmlFontFor(faceName ? faceName : "", std::clamp(size, 1, 512), weight >= 600);
        entry->decoration = decoration;
        entry->metrics = gfx::TextMeasurer::current()->fontMetrics(entry->font);
        if (fm) {
            fm->ascent = static_cast<int>(std::ceil(entry->metrics.ascender));
            fm->descent = static_cast<int>(std::ceil(entry->metrics.descender));
            fm->height = fm->ascent + fm->descent + static_cast<int>(std::lround(entry->metrics.leading));
            fm->x_height = static_cast<int>(std::lround(entry->font.size() * 0.5));
            fm->draw_spaces = (decoration & (litehtml::font_decoration_underline | litehtml::font_decoration_linethrough |
                                             litehtml::font_decoration_overline)) != 0;
        }
        fonts_.push_back(std::move(entry));
        return reinterpret_cast<litehtml::uint_ptr>(fonts_.back().get());
    }

    void delete_font(litehtml::uint_ptr) override {}  // freed with the page

    int text_width(const litehtml::tchar_t* text, litehtml::uint_ptr hFont) override {
        const auto* font = reinterpret_cast<const PageFont*>(hFont);
        if (!font || !text || !*text || guard_.stopped()) return 0;
        return static_cast<int>(std::lround(gfx::TextMeasurer::current()->singleLineSize(text, font->font).width));
    }

    void draw_text(litehtml::uint_ptr hdc, const litehtml::tchar_t* text, litehtml::uint_ptr hFont,
                   litehtml::web_color color, const litehtml::position& pos) override {
        if (recording_) return recording_->add(pos, pos.height);
        auto* ctx = reinterpret_cast<gfx::Context*>(hdc);
        const auto* font = reinterpret_cast<const PageFont*>(hFont);
        if (!ctx || !font || !text || !*text || offArea(pos, pos.height) || guard_.stopped()) return;
        const double ascent = std::ceil(font->metrics.ascender);
        const double descent = std::ceil(font->metrics.descender);
        const double baseline = pos.bottom() - descent;
        const gfx::Color c = htmlColor(color);
        const std::string_view run(text);
        const bool shows = htmlShowsInk(run);
        const bool decorated = (font->decoration & (litehtml::font_decoration_underline |
                                                    litehtml::font_decoration_linethrough |
                                                    litehtml::font_decoration_overline)) != 0;
        // Text too small to read at this scale: one stroke for the words of a line, no shaping.
        if (shows && font->font.size() * pixelsPerPoint_ < kHtmlSketchPixels) {
            ++drawWork_.textRunsSketched;
            const gfx::Rect stroke(pos.x, baseline - ascent * 0.6, pos.width, ascent * 0.6);
            sketch(*ctx, stroke, c.withAlpha(c.a * 0.4f));
            return;
        }
        if (!shows && !decorated) {
            ++drawWork_.textRunsSkipped;
            return;
        }
        flushSketch(*ctx);
        beginDraw(*ctx);
        if (shows) {
            ++drawWork_.textRuns;
            ctx->drawText(text, gfx::Point{static_cast<double>(pos.x), baseline - ascent}, font->font, c);
        } else {
            ++drawWork_.textRunsSkipped;
        }
        const double thickness = std::max(1.0, font->font.size() / 16.0);
        ctx->setFillColor(c);
        if (font->decoration & litehtml::font_decoration_underline) {
            ctx->fillRect(gfx::Rect(pos.x, baseline + std::max(1.0, descent / 3), pos.width, thickness));
        }
        if (font->decoration & litehtml::font_decoration_linethrough) {
            ctx->fillRect(gfx::Rect(pos.x, baseline - ascent * 0.3, pos.width, thickness));
        }
        if (font->decoration & litehtml::font_decoration_overline) {
            ctx->fillRect(gfx::Rect(pos.x, baseline - ascent, pos.width, thickness));
        }
        ctx->restore();
    }

    int pt_to_px(int pt) const override { return static_cast<int>(std::lround(pt * 96.0 / 72.0)); }
    int get_default_font_size() const override { return 16; }
    const litehtml::tchar_t* get_default_font_name() const override { return "sans-serif"; }

    void draw_list_marker(litehtml::uint_ptr hdc, const litehtml::list_marker& marker) override {
        if (recording_) {
            // Where a marker's picture stands depends on the picture's size.
            if (!marker.image.empty()) markerPictures_ = true;
            return recording_->add(marker.pos, marker.pos.height);
        }
        auto* ctx = reinterpret_cast<gfx::Context*>(hdc);
        if (!ctx || offArea(marker.pos, marker.pos.height) || guard_.stopped()) return;
        beginDraw(*ctx);
        const gfx::Rect box = htmlRect(marker.pos);
        if (!marker.image.empty()) {
            if (const auto* img = picture(resolve(marker.image.c_str(), marker.baseurl))) ctx->drawImage(*img, box);
            ctx->restore();
            return;
        }
        ctx->setFillColor(htmlColor(marker.color));
        ctx->setStrokeColor(htmlColor(marker.color));
        switch (marker.marker_type) {
            case litehtml::list_style_type_none:
                break;
            case litehtml::list_style_type_circle:
                ctx->setLineWidth(1);
                ctx->strokeEllipse(box.insetBy(0.5, 0.5));
                break;
            case litehtml::list_style_type_square:
                ctx->fillRect(box);
                break;
            case litehtml::list_style_type_disc:
                ctx->fillEllipse(box);
                break;
            default:
                if (const auto* font = reinterpret_cast<const PageFont*>(marker.font)) {
                    // Counting styles: the number and a stop, ending where the marker box ends.
                    const std::string label = std::to_string(marker.index) + ".";
                    const double width = gfx::TextMeasurer::current()->singleLineSize(label, font->font).width;
                    const double top = box.maxY() - box.height() / 2 - font->metrics.lineHeight / 2;
                    ctx->drawText(label, gfx::Point{box.maxX() - width, top}, font->font, htmlColor(marker.color));
                } else {
                    ctx->fillEllipse(box);
                }
                break;
        }
        ctx->restore();
    }

    void load_image(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl, bool) override {
        if (!src || !*src) return;
        const std::string url = resolve(src, baseurl);
        const std::string scheme = htmlSchemeOf(url);
        if (scheme != "http" && scheme != "https") return;
        if (pictures_.count(url) || pictures_.size() >= maxPictures_) return;
        pictures_.emplace(url, PagePicture{});
        newRequests_.push_back(url);
    }

    void get_image_size(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl, litehtml::size& sz) override {
        sz.width = 0;
        sz.height = 0;
        if (!src) return;
        // The natural size, also of a picture shown as an empty box (past the page's memory).
        auto it = pictures_.find(resolve(src, baseurl));
        if (it != pictures_.end() && it->second.arrived) {
            sz.width = static_cast<int>(std::lround(it->second.naturalSize.width));
            sz.height = static_cast<int>(std::lround(it->second.naturalSize.height));
        }
    }

    void draw_background(litehtml::uint_ptr hdc, const litehtml::background_paint& bg) override {
        if (recording_) return recording_->add(bg.clip_box);
        auto* ctx = reinterpret_cast<gfx::Context*>(hdc);
        if (!ctx || offArea(bg.clip_box) || guard_.stopped()) return;
        beginDraw(*ctx);
        const gfx::Rect clip = htmlRect(bg.clip_box);
        const double radius = bg.border_radius.top_left_x;
        if (radius > 0) {
            ctx->clipToRoundedRect(htmlRect(bg.border_box), radius);
        } else {
            ctx->clipToRect(clip);
        }
        if (bg.color.alpha > 0) {
            ctx->setFillColor(htmlColor(bg.color));
            ctx->fillRect(clip);
        }
        if (!bg.image.empty() && bg.image_size.width > 0 && bg.image_size.height > 0) {
            if (const auto* img = picture(resolve(bg.image.c_str(), bg.baseurl.c_str()))) {
                // The engine gives the picture's place in page coordinates; its repeats fill the
                // box as one pattern, drawn only where the box meets the area drawn (a page may
                // make a tile as small as it likes and a box as large).
                const gfx::Rect tile(bg.position_x, bg.position_y, bg.image_size.width, bg.image_size.height);
                const bool repeatX = bg.repeat == litehtml::background_repeat_repeat ||
                                     bg.repeat == litehtml::background_repeat_repeat_x;
                const bool repeatY = bg.repeat == litehtml::background_repeat_repeat ||
                                     bg.repeat == litehtml::background_repeat_repeat_y;
                const gfx::Rect area = drawArea_ ? clip.intersection(htmlRect(*drawArea_)) : clip;
                if (!area.isNull()) ctx->drawTiledImage(*img, tile, area, repeatX, repeatY);
            }
        }
        ctx->restore();
    }

    void draw_borders(litehtml::uint_ptr hdc, const litehtml::borders& borders, const litehtml::position& drawPos,
                      bool) override {
        if (recording_) return recording_->add(drawPos);
        auto* ctx = reinterpret_cast<gfx::Context*>(hdc);
        if (!ctx || offArea(drawPos) || guard_.stopped()) return;
        beginDraw(*ctx);
        const gfx::Rect r = htmlRect(drawPos);
        auto side = [&](const litehtml::border& b, const gfx::Rect& strip) {
            if (b.width <= 0 || b.style == litehtml::border_style_none || b.style == litehtml::border_style_hidden) return;
            ctx->setFillColor(htmlColor(b.color));
            ctx->fillRect(strip);
        };
        side(borders.top, gfx::Rect(r.minX(), r.minY(), r.width(), borders.top.width));
        side(borders.bottom, gfx::Rect(r.minX(), r.maxY() - borders.bottom.width, r.width(), borders.bottom.width));
        side(borders.left, gfx::Rect(r.minX(), r.minY(), borders.left.width, r.height()));
        side(borders.right, gfx::Rect(r.maxX() - borders.right.width, r.minY(), borders.right.width, r.height()));
        ctx->restore();
    }

    void set_caption(const litehtml::tchar_t* caption) override { title_ = caption ? caption : ""; }

    void set_base_url(const litehtml::tchar_t* base) override {
        if (!base || !*base) return;
        const std::string resolved = htmlResolve(pageURL_, base);
        const std::string scheme = htmlSchemeOf(resolved);
        if (scheme == "http" || scheme == "https") baseURL_ = resolved;
    }

    void link(const std::shared_ptr<litehtml::document>&, const litehtml::element::ptr&) override {}
    void on_anchor_click(const litehtml::tchar_t*, const litehtml::element::ptr&) override {}
    void set_cursor(const litehtml::tchar_t*) override {}

    void transform_text(litehtml::tstring& text, litehtml::text_transform tt) override {
        // ASCII only: case has no meaning for CJK text.
        if (tt == litehtml::text_transform_uppercase) {
            for (auto& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        } else if (tt == litehtml::text_transform_lowercase) {
            for (auto& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        } else if (tt == litehtml::text_transform_capitalize && !text.empty()) {
            text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
        }
    }

    // Outside style sheets are not fetched: a page shows with its own <style> only.
    void import_css(litehtml::tstring&, const litehtml::tstring&, litehtml::tstring&) override {}

    void set_clip(const litehtml::position& pos, const litehtml::border_radiuses&, bool, bool) override {
        clips_.push_back(pos);
    }
    void del_clip() override {
        if (!clips_.empty()) clips_.pop_back();
    }

    void get_client_rect(litehtml::position& client) const override {
        client = litehtml::position(0, 0, viewportWidth_, viewportHeight_);
    }

    std::shared_ptr<litehtml::element> create_element(const litehtml::tchar_t* tag, const litehtml::string_map&,
                                                      const std::shared_ptr<litehtml::document>& doc) override {
        return guard_.makeElement(tag ? tag : "", doc);
    }

    void get_media_features(litehtml::media_features& media) const override {
        media.type = litehtml::media_type_screen;
        media.width = viewportWidth_;
        media.height = viewportHeight_;
        media.device_width = viewportWidth_;
        media.device_height = viewportHeight_;
        media.color = 8;
        media.monochrome = 0;
        media.color_index = 256;
        media.resolution = 96;
    }

    void get_language(litehtml::tstring& language, litehtml::tstring& culture) const override {
        language = "zh";
        culture = "zh-CN";
    }

    // Words for line breaking: runs between blanks, and every CJK character on its own (a line
    // may break between any two), with closing punctuation kept on the character before it and
    // opening punctuation on the one after. Each piece is an engine object, so a run of blanks
    // is one piece (it shows as one blank, or as its own width in <pre>); other white space
    // stays one character a piece (a line break in <pre> must be "\n" alone); a word longer
    // than kHtmlMaxWordBytes goes in slices. The limits check counts pieces the same way.
    void split_text(const char* text, const std::function<void(const litehtml::tchar_t*)>& onWord,
                    const std::function<void(const litehtml::tchar_t*)>& onSpace) override {
        if (!text || guard_.stopped()) return;
        const std::string_view s(text);
        std::string word;
        bool breakBefore = false;
        auto flush = [&] {
            if (!word.empty()) onWord(word.c_str());
            word.clear();
        };
        size_t i = 0;
        while (i < s.size()) {
            const size_t at = i;
            const char32_t cp = htmlNextCodePoint(s, i);
            const std::string_view ch = s.substr(at, i - at);
            if (cp < 0x80 && htmlIsSpace(static_cast<unsigned char>(cp))) {
                flush();
                if (cp == ' ') {
                    while (i < s.size() && s[i] == ' ') ++i;
                }
                onSpace(std::string(s.substr(at, i - at)).c_str());
                breakBefore = false;
                continue;
            }
            if (word.size() + ch.size() > kHtmlMaxWordBytes) flush();
            if (htmlIsClosingPunctuation(cp)) {
                word += ch;
                breakBefore = true;
                continue;
            }
            const bool wide = htmlIsWide(cp);
            if (breakBefore || (wide && !word.empty() && !word.ends_with("（") && !word.ends_with("《") &&
                                !word.ends_with("「") && !word.ends_with("“") && !word.ends_with("【"))) {
                flush();
            }
            word += ch;
            breakBefore = wide && !htmlIsOpeningPunctuation(cp);
        }
        flush();
    }
};

// What a drawing walks. The engine offers every element of the page to each drawing, inside
// the area or not (it tests the area only where it paints), so a drawing of one tile of a long
// page walks the whole page. After a layout each element gets its reach: everything it and the
// elements below it may paint, in page coordinates — its own painting found once by drawing it
// alone with the container recording what it would be asked to paint (with the slack the
// container allows glyphs), a word by its box — placed as the engine places them when it draws
// (a child at its parent's content origin, a table's rows and cells at the table's, a fixed
// element at the viewport's). A drawing then marks the elements whose reach misses the area
// with the engine's own flag for elements it leaves out, and clears the marks when it is done:
// the engine paints just what it painted before and walks only the elements around the area.
// Only children of blocks are marked: an inline element's background is found from its
// children's flags, and a table's rows and cells are drawn whatever their flags (their contents
// are marked instead).
class PageDrawReach {
public:
    void invalidate() { nodes_.clear(); }

    // Finds the reach of every element below `root` (nothing when the engine throws or the
    // page was left meanwhile: the drawing then walks the whole page).
    void build(litehtml::element& root, PageContainer& c) {
        nodes_.clear();
        c.markerPictures_ = false;
        try {
            add(root, 0, 0, c);
        } catch (const std::exception&) {
            nodes_.clear();
        }
        c.recording_ = nullptr;
        c.clips_.clear();
        if (c.guard_.stopped() || nodes_.empty() || nodes_[0].kind == Kind::Unit) nodes_.clear();
    }

    // Marks the elements the drawing of `area` need not walk; answers the elements left to walk.
    size_t mark(const litehtml::position& area, std::vector<litehtml::element*>& marked) const {
        if (nodes_.empty()) return 0;
        // A point more on every side, for what rounding may shift.
        const litehtml::position wide(area.x - 1, area.y - 1, area.width + 2, area.height + 2);
        size_t walked = nodes_[0].elements;
        std::vector<uint32_t> entered{0};
        while (!entered.empty()) {
            const Node& parent = nodes_[entered.back()];
            const uint32_t at = entered.back();
            entered.pop_back();
            for (uint32_t i = at + 1; i < parent.end; i = nodes_[i].end) {
                const Node& child = nodes_[i];
                const bool meets = child.reach.meets(wide);
                if (parent.kind == Kind::Block && !meets) {
                    if (child.element->skip()) continue;
                    child.element->skip(true);
                    marked.push_back(child.element);
                    walked -= child.elements;
                    continue;
                }
                // A table's rows and cells are walked whatever their flags: their contents are
                // marked instead.
                if (child.kind != Kind::Unit && (meets || parent.kind == Kind::Table)) entered.push_back(i);
            }
        }
        return walked;
    }

private:
    enum class Kind : uint8_t {
        Block,  // its children are walked one by one: each may be marked
        Table,  // a table, row group or row: its cells are drawn unmarked
        Unit,   // walked or left whole (text, inline elements, what is not drawn)
    };
    struct Node {
        litehtml::element* element = nullptr;
        PageReach reach;
        uint32_t end = 0;       // past the nodes below it
        uint32_t elements = 1;  // it and the elements below it
        Kind kind = Kind::Unit;
    };

    static Kind kindOf(litehtml::element& el) {
        if (el.get_children_count() == 0) return Kind::Unit;
        switch (el.get_display()) {
            case litehtml::display_block:
            case litehtml::display_inline_block:
            case litehtml::display_list_item:
            case litehtml::display_table_cell:
            case litehtml::display_table_caption:
                return Kind::Block;
            case litehtml::display_table:
            case litehtml::display_inline_table:
            case litehtml::display_table_row_group:
            case litehtml::display_table_header_group:
            case litehtml::display_table_footer_group:
            case litehtml::display_table_row:
                return Kind::Table;
            default:
                return Kind::Unit;
        }
    }

    // What `el` paints itself when drawn at (x, y): recorded from its own drawing.
    static PageReach ownReach(litehtml::element& el, int x, int y, PageContainer& c) {
        PageReach own;
        const litehtml::position& pos = el.get_position();
        if (dynamic_cast<litehtml::el_text*>(&el)) {
            own.add(litehtml::position(x + pos.x, y + pos.y, pos.width, pos.height), pos.height);
            return own;
        }
        c.recording_ = &own;
        el.draw(0, x, y, nullptr);
        c.recording_ = nullptr;
        return own;
    }

    // Where the engine draws the children of `el`, drawn itself at (x, y).
    static void childOrigin(litehtml::element& el, int x, int y, int& cx, int& cy) {
        const litehtml::position& pos = el.get_position();
        switch (el.get_display()) {
            case litehtml::display_table_row_group:
            case litehtml::display_table_header_group:
            case litehtml::display_table_footer_group:
            case litehtml::display_table_row:
                cx = x, cy = y;  // the table's content origin, which they were given
                return;
            default:
                cx = x + pos.x, cy = y + pos.y;
        }
    }

    // (A word is never fixed: asking would walk up its inline parents.)
    static bool isFixed(litehtml::element& el) {
        return !dynamic_cast<litehtml::el_text*>(&el) && el.get_element_position() == litehtml::element_position_fixed;
    }

    // The node of `el` (drawn at (x, y)) and those below it; answers its index.
    uint32_t add(litehtml::element& el, int x, int y, PageContainer& c) {
        const uint32_t at = static_cast<uint32_t>(nodes_.size());
        nodes_.push_back(Node{&el});
        if (!el.is_visible()) {
            // Not drawn, nor anything below it.
            nodes_[at].elements = count(el);
            nodes_[at].end = at + 1;
            return at;
        }
        PageReach reach = ownReach(el, x, y, c);
        const Kind kind = kindOf(el);
        uint32_t elements = 1;
        int cx = 0, cy = 0;
        childOrigin(el, x, y, cx, cy);
        for (size_t i = 0, n = el.get_children_count(); i < n; ++i) {
            const auto child = el.get_child(static_cast<int>(i));
            if (!child) continue;
            const bool fixed = isFixed(*child);
            const int ox = fixed ? 0 : cx, oy = fixed ? 0 : cy;
            if (kind == Kind::Unit) {
                elements += fold(*child, ox, oy, c, reach);
            } else {
                const uint32_t index = add(*child, ox, oy, c);
                reach.add(nodes_[index].reach);
                elements += nodes_[index].elements;
            }
        }
        Node& node = nodes_[at];
        node.reach = reach;
        node.kind = kind;
        node.elements = elements;
        node.end = static_cast<uint32_t>(nodes_.size());
        return at;
    }

    // The reach of `el` and those below it added to `reach`, without nodes of their own;
    // answers their number.
    size_t fold(litehtml::element& el, int x, int y, PageContainer& c, PageReach& reach) {
        if (!el.is_visible()) return count(el);
        reach.add(ownReach(el, x, y, c));
        size_t elements = 1;
        int cx = 0, cy = 0;
        childOrigin(el, x, y, cx, cy);
        for (size_t i = 0, n = el.get_children_count(); i < n; ++i) {
            const auto child = el.get_child(static_cast<int>(i));
            if (!child) continue;
            const bool fixed = isFixed(*child);
            elements += fold(*child, fixed ? 0 : cx, fixed ? 0 : cy, c, reach);
        }
        return elements;
    }

    static size_t count(litehtml::element& el) {
        size_t n = 1;
        for (size_t i = 0, k = el.get_children_count(); i < k; ++i) {
            if (const auto child = el.get_child(static_cast<int>(i))) n += count(*child);
        }
        return n;
    }

    std::vector<Node> nodes_;
};

}  // namespace html_detail

namespace hd = html_detail;

namespace {
std::atomic<size_t> htmlMainThreadLayouts{0};
std::atomic<size_t> htmlMainThreadDraws{0};
std::atomic<size_t> htmlMainThreadParsedBytes{0};
std::atomic<size_t> htmlPagesAlive{0};
}  // namespace

// Counted from the start of its parse, which builds most of it.
struct HtmlDocument::Impl {
    Impl() { ++htmlPagesAlive; }
    ~Impl() { --htmlPagesAlive; }
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    // Outlives the container, whose guard reads it.
    std::shared_ptr<const HtmlStop> stop;
    // The container outlives the document that points at it; the context holds the master
    // style sheet the document was made with.
    std::unique_ptr<hd::PageContainer> container;
    std::unique_ptr<litehtml::context> context;
    litehtml::document::ptr document;
    gfx::Size size;
    int laidOutWidth = -1;
    // The reach of each element, found at the first drawing after a layout.
    hd::PageDrawReach reach;
    bool reachFound = false;
};

HtmlDocument::HtmlDocument(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

HtmlDocument::~HtmlDocument() {
    // The document first: its elements release fonts through the container.
    if (impl_) impl_->document.reset();
}

size_t HtmlDocument::alive() { return htmlPagesAlive.load(); }

std::optional<std::string> HtmlDocument::checkLimits(std::string_view html, const HtmlLimits& limits) {
    return limits.checkPage(html);
}

std::string HtmlDocument::resolveURL(const std::string& base, const std::string& relative) {
    return hd::htmlResolve(base, relative);
}


size_t HtmlDocument::mainThreadParsedBytes() { return htmlMainThreadParsedBytes.load(); }

std::unique_ptr<HtmlDocument> HtmlDocument::parse(std::string_view html, const std::string& pageURL, std::string* error,
                                                  const HtmlLimits& limits, std::shared_ptr<const HtmlStop> stop) {
    if (base::RunLoop::isMainThread()) htmlMainThreadParsedBytes += html.size();
    auto fail = [&](std::string why) -> std::unique_ptr<HtmlDocument> {
        if (error) *error = std::move(why);
        return nullptr;
    };
    if (auto why = checkLimits(html, limits)) return fail(*why);
    if (stop && stop->stopped()) return fail("the page was left");
    auto impl = std::make_unique<Impl>();
    impl->stop = std::move(stop);
    impl->container = std::make_unique<hd::PageContainer>(pageURL, limits, impl->stop.get());
    impl->context = std::make_unique<litehtml::context>();
    impl->container->guard_.beginMatching();
    try {
        impl->context->load_master_stylesheet(hd::kDefaultStyleSheet);
        // The engine reads up to a NUL byte; a page is text, so the rest is dropped.
        const std::string text(html.substr(0, html.find('\0')));
        impl->document = litehtml::document::createFromUTF8(text.c_str(), impl->container.get(), impl->context.get());
    } catch (const std::exception&) {
        impl->document.reset();
    }
    if (impl->stop && impl->stop->stopped()) {
        impl->document.reset();
        return fail("the page was left");
    }
    if (!impl->document || !impl->document->root()) return fail("the page cannot be read");
    return std::unique_ptr<HtmlDocument>(new HtmlDocument(std::move(impl)));
}

size_t HtmlDocument::mainThreadLayouts() { return htmlMainThreadLayouts.load(); }

size_t HtmlDocument::mainThreadDraws() { return htmlMainThreadDraws.load(); }

gfx::Size HtmlDocument::layout(double width, double viewportHeight) {
    auto& s = *impl_;
    if (base::RunLoop::isMainThread()) ++htmlMainThreadLayouts;
    const int w = std::max(1, static_cast<int>(std::floor(width)));
    s.container->viewportWidth_ = w;
    s.container->viewportHeight_ = std::max(1, static_cast<int>(std::lround(viewportHeight)));
    s.container->guard_.beginLayout();
    try {
        s.document->media_changed();
        s.document->render(w);
        s.size = gfx::Size{static_cast<double>(std::max(s.document->width(), w)), static_cast<double>(s.document->height())};
    } catch (const std::exception&) {
        s.size = gfx::Size{static_cast<double>(w), 0};
    }
    s.laidOutWidth = w;
    s.reach.invalidate();
    s.reachFound = false;
    return s.size;
}

gfx::Size HtmlDocument::size() const { return impl_->size; }

void HtmlDocument::draw(gfx::Context& context, const gfx::Rect& clip) {
    auto& s = *impl_;
    if (base::RunLoop::isMainThread()) ++htmlMainThreadDraws;
    litehtml::position area(static_cast<int>(std::floor(clip.minX())), static_cast<int>(std::floor(clip.minY())),
                            static_cast<int>(std::ceil(clip.width())) + 1, static_cast<int>(std::ceil(clip.height())) + 1);
    auto& c = *s.container;
    c.clips_.clear();
    c.drawArea_ = area;
    c.drawWork_ = {};
    const gfx::AffineTransform toPixels = context.pixelTransform();
    c.pixelsPerPoint_ = std::sqrt(std::abs(toPixels.a * toPixels.d - toPixels.b * toPixels.c));
    if (!s.reachFound && s.document->root()) {
        s.reach.build(*s.document->root(), c);
        s.reachFound = true;
    }
    std::vector<litehtml::element*> marked;
    c.drawWork_.elementsWalked = s.reach.mark(area, marked);
    context.save();
    try {
        s.document->draw(reinterpret_cast<litehtml::uint_ptr>(&context), 0, 0, &area);
    } catch (const std::exception&) {
    }
    for (auto* el : marked) el->skip(false);
    c.flushSketch(context);
    context.restore();
    s.container->clips_.clear();
    s.container->drawArea_.reset();
}

std::string HtmlDocument::linkAt(gfx::Point point) {
    auto& s = *impl_;
    const int x = static_cast<int>(std::floor(point.x));
    const int y = static_cast<int>(std::floor(point.y));
    litehtml::element::ptr el = s.document->root() ? s.document->root()->get_element_by_point(x, y, x, y) : nullptr;
    for (; el; el = el->parent()) {
        const char* tag = el->get_tagName();
        if (tag && hd::htmlLower(tag) == "a") {
            const char* href = el->get_attr("href");
            if (!href) continue;
            return hd::htmlResolve(s.container->baseURL_, href);
        }
    }
    return {};
}

std::optional<double> HtmlDocument::anchorTop(std::string_view id) {
    auto& s = *impl_;
    if (id.empty() || !s.document->root()) return std::nullopt;
    // Only plain names make a selector; anything else finds nothing.
    for (char c : id) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') return std::nullopt;
    }
    s.container->guard_.beginMatching();
    try {
        litehtml::element::ptr el = s.document->root()->select_one("#" + std::string(id));
        if (!el) el = s.document->root()->select_one("a[name=" + std::string(id) + "]");
        if (el) return el->get_placement().y;
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

const HtmlWork& HtmlDocument::work() const { return impl_->container->guard_.work(); }

const HtmlDrawWork& HtmlDocument::drawWork() const { return impl_->container->drawWork_; }

const std::string& HtmlDocument::title() const { return impl_->container->title_; }

const std::string& HtmlDocument::baseURL() const { return impl_->container->baseURL_; }

std::vector<std::string> HtmlDocument::takePictureRequests() { return std::exchange(impl_->container->newRequests_, {}); }

HtmlPictureSize HtmlDocument::admitPicture(const std::string& url, const gfx::Image& image, double screenScale) {
    auto& c = *impl_->container;
    auto it = c.pictures_.find(url);
    if (it == c.pictures_.end() || it->second.arrived || image.isNull()) return {};
    hd::PagePicture& picture = it->second;
    picture.arrived = true;
    picture.naturalSize = image.size();
    // A list marker's picture stands where its size puts it.
    if (c.markerPictures_) impl_->reachFound = false;
    // The stored pixels as they are shown (a turned photo shows its height as its width).
    const bool turned = gfx::orientationSwapsSides(image.orientation());
    const double upWidth = turned ? image.pixelHeight() : image.pixelWidth();
    const double upHeight = turned ? image.pixelWidth() : image.pixelHeight();
    const gfx::Size shown = c.shownSize(url, picture.naturalSize, impl_->document ? impl_->document->root() : nullptr);
    const double factor =
        std::min(1.0, std::max(shown.width * screenScale / upWidth, shown.height * screenScale / upHeight));
    HtmlPictureSize size{std::max(1, static_cast<int>(std::ceil(upWidth * factor - 1e-6))),
                         std::max(1, static_cast<int>(std::ceil(upHeight * factor - 1e-6))), false};
    size.scaledDown = size.pixelWidth < upWidth || size.pixelHeight < upHeight;
    const size_t bytes = size_t(size.pixelWidth) * size_t(size.pixelHeight) * 4;
    if (bytes > c.maxPictureBytes_ - std::min(c.maxPictureBytes_, c.pictureBytes_)) {
        c.picturesFull_ = true;
        return {};
    }
    picture.bytes = bytes;
    c.pictureBytes_ += bytes;
    return size;
}

void HtmlDocument::keepPicture(const std::string& url, const gfx::Image& kept) {
    auto& c = *impl_->container;
    auto it = c.pictures_.find(url);
    if (it == c.pictures_.end() || !it->second.arrived || it->second.bytes == 0 || !it->second.image.isNull()) return;
    if (kept.isNull()) {
        c.pictureBytes_ -= it->second.bytes;
        it->second.bytes = 0;
        return;
    }
    it->second.image = kept;
}

gfx::Image HtmlDocument::pictureAtSize(const gfx::Image& image, HtmlPictureSize size) {
    if (image.isNull() || size.pixelWidth <= 0 || size.pixelHeight <= 0) return {};
    if (!size.scaledDown) return image;
    return gfx::scalePicture(image, size.pixelWidth, size.pixelHeight);
}

void HtmlDocument::setPicture(const std::string& url, const gfx::Image& image, double screenScale) {
    const HtmlPictureSize size = admitPicture(url, image, screenScale);
    if (size.pixelWidth > 0) keepPicture(url, pictureAtSize(image, size));
}

size_t HtmlDocument::pictureBytes() const { return impl_->container->pictureBytes_; }

bool HtmlDocument::pictureMemoryFull() const { return impl_->container->picturesFull_; }

bool HtmlDocument::hasPicture(const std::string& url) const { return impl_->container->picture(url) != nullptr; }

gfx::Image HtmlDocument::keptPicture(const std::string& url) const {
    const auto* image = impl_->container->picture(url);
    return image ? *image : gfx::Image();
}

}  // namespace ui
