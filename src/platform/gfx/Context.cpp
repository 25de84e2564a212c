/*
 * Draws through cairo onto an owned image surface, onto caller pixels or onto a recording surface,
 * and offers filling, stroking, clipping, pictures, shadows and text. Impl holds the cairo objects
 * plus the state that cairo does not carry (fill and stroke colours, which may be patterns, and an
 * alpha applied to every paint); that state is pushed and popped in step with cairo_save and
 * cairo_restore. Transparency groups record the save depth at which they began, so a plain restore
 * never pops past them. The shape helpers build their paths inside withPathAside, which leaves a
 * path being built with moveTo and addLineTo untouched. Text goes through pango layouts kept under
 * a key, so that drawing the same text again skips shaping.
 */
#include "platform/gfx/Context.h"

#include <cairo.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

#include "platform/gfx/ScaledPicture.h"
#include "platform/gfx/internal/ArcGeometry.h"
#include "platform/gfx/internal/Blur.h"
#include "platform/gfx/ScaledPicture.h"
#include "platform/gfx/internal/KeptText.h"
#include "platform/gfx/internal/PangoText.h"

namespace gfx {

namespace {

// A cairo surface over an Image's pixels, for reading only.
struct ContextImageSurface {
    cairo_surface_t* surface = nullptr;
    explicit ContextImageSurface(const Bitmap& bitmap) {
        // The bitmap keeps its pixels; the surface only points at them, so the bitmap must outlive
        // the surface. cairo takes a mutable pointer, hence the const_cast.
        surface = cairo_image_surface_create_for_data(const_cast<std::uint8_t*>(bitmap.data()), CAIRO_FORMAT_ARGB32,
                                                      bitmap.width(), bitmap.height(), bitmap.stride());
    }
    ~ContextImageSurface() {
        if (surface) cairo_surface_destroy(surface);
    }
    ContextImageSurface(const ContextImageSurface&) = delete;
    ContextImageSurface& operator=(const ContextImageSurface&) = delete;
    // Callers test this before making a pattern. A failed creation gives an error surface, and
    // nothing is painted from it.
    bool ok() const { return surface && cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS; }
};

// The fields map one to one: a, b, c, d, tx, ty become cairo's xx, yx, xy, yy, x0, y0. The reverse
// mapping elsewhere in this file uses the same order.
cairo_matrix_t contextCairoMatrix(const AffineTransform& t) {
    cairo_matrix_t m;
    cairo_matrix_init(&m, t.a, t.b, t.c, t.d, t.tx, t.ty);
    return m;
}

// A process-wide count shared by every context. Relaxed ordering suffices because only the total
// is read, by picturesPainted.
std::atomic<std::uint64_t> gPicturesPainted{0};

void contextCountPicturePaint() { gPicturesPainted.fetch_add(1, std::memory_order_relaxed); }

// Refuses null, non-finite and zero-sized rects. Negative sizes pass, and callers standardize
// them.
bool contextRectUsable(const Rect& r) {
    return !r.isNull() && std::isfinite(r.x()) && std::isfinite(r.y()) && std::isfinite(r.width()) &&
           std::isfinite(r.height()) && r.width() != 0 && r.height() != 0;
}

}  // namespace

struct Context::Impl {
    // Colours may be patterns, and the alpha multiplies every paint, so this state lives here
    // rather than in cairo. A copy goes into `saved` alongside each cairo_save.
    struct ContextState {
        Color fill = Color::black();
        Color stroke = Color::black();
        double alpha = 1.0;
    };
    cairo_surface_t* surface = nullptr;
    cairo_t* cr = nullptr;
    // The size in points; pixelWidth and pixelHeight are the same size in device pixels.
    Size size;
    double scale = 1;
    int pixelWidth = 0;
    int pixelHeight = 0;
    bool opaque = false;
    bool drawingToScreen = false;
    ContextState state;
    // One entry per save(). restore() and endTransparencyGroup pop it.
    std::vector<ContextState> saved;
    std::vector<std::pair<std::size_t, double>> groups;  // saved depth at begin, outer alpha
    PangoContext* pango = nullptr;

    ~Impl() {
        layouts.clear();  // before the pango context their layouts use (they hold it too)
        if (pango) g_object_unref(pango);
        if (cr) cairo_destroy(cr);
        if (surface) cairo_surface_destroy(surface);
    }

    void setSolidSource(const Color& c, double extraAlpha = 1.0) {
        // Components are clamped to 0…1, and the alpha folds in the context alpha and extraAlpha.
        // A colour alpha of 0.5 under a context alpha of 0.5 paints at 0.25.
        cairo_set_source_rgba(cr, std::clamp(c.r, 0.0f, 1.0f), std::clamp(c.g, 0.0f, 1.0f), std::clamp(c.b, 0.0f, 1.0f),
                              std::clamp(static_cast<double>(c.a) * state.alpha * extraAlpha, 0.0, 1.0));
    }

    // Pattern source tiling an upright copy of the picture at its point size from the
    // current origin. False when the picture cannot be used.
    bool setPatternSource(const Image& image, Image& keepAlive) {
        // fixOrientation's upright copy is held in keepAlive, because the surface below only
        // borrows its pixels. The caller keeps keepAlive until the paint is done.
        keepAlive = image.fixOrientation();
        if (!keepAlive) return false;
        ContextImageSurface src(*keepAlive.bitmap());
        if (!src.ok()) return false;
        cairo_pattern_t* pattern = cairo_pattern_create_for_surface(src.surface);
        cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
        cairo_pattern_set_filter(pattern, CAIRO_FILTER_GOOD);
        cairo_matrix_t m;
        // A pattern matrix maps user space to pattern pixels, so scaling by the picture scale
        // shows one picture point per user unit. A 100-pixel picture at scale 2 therefore repeats
        // every 50 units.
        cairo_matrix_init_scale(&m, keepAlive.scale(), keepAlive.scale());
        cairo_pattern_set_matrix(pattern, &m);
        cairo_set_source(cr, pattern);
        // cairo_set_source takes its own reference, so the pattern handle can be released at once.
        cairo_pattern_destroy(pattern);
        return true;
    }

    void fillCurrent(const Color& color, FillRule rule, bool preserve) {
        cairo_set_fill_rule(cr, rule == FillRule::EvenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
        // A pattern fill clips to the path and paints, so that the context alpha can be applied
        // through cairo_paint_with_alpha. The restore drops both the clip and the pattern source,
        // but the path remains, for a stroke that follows when preserve is set.
        if (const Image* pattern = color.patternImage()) {
            Image keep;
            cairo_save(cr);
            if (setPatternSource(*pattern, keep)) {
                cairo_clip_preserve(cr);
                cairo_paint_with_alpha(cr, state.alpha);
                contextCountPicturePaint();
            }
            cairo_restore(cr);
            if (!preserve) cairo_new_path(cr);
            return;
        }
        setSolidSource(color);
        if (preserve) {
            cairo_fill_preserve(cr);
        } else {
            cairo_fill(cr);
        }
    }

    void strokeCurrent(const Color& color, bool preserve) {
        if (const Image* pattern = color.patternImage()) {
            // A pattern stroke is drawn at full strength into a group, which is then painted with
            // the context alpha, because cairo_stroke takes no alpha of its own. The preserved
            // path outlives the group for the new_path or for the caller.
            cairo_push_group(cr);
            Image keep;
            if (setPatternSource(*pattern, keep)) {
                cairo_stroke_preserve(cr);
                contextCountPicturePaint();
            }
            cairo_pop_group_to_source(cr);
            cairo_paint_with_alpha(cr, state.alpha);
            if (!preserve) cairo_new_path(cr);
            return;
        }
        setSolidSource(color);
        if (preserve) {
            cairo_stroke_preserve(cr);
        } else {
            cairo_stroke(cr);
        }
    }

    void appendPath(const Path& path) {
        for (const Path::Element& e : path.elements()) {
            // The number of points each element uses: three for a curve, none for a close, one
            // otherwise. An element with any non-finite point among those is skipped instead of
            // being passed to cairo.
            const int used = e.op == Path::Op::Curve ? 3 : (e.op == Path::Op::Close ? 0 : 1);
            bool finite = true;
            for (int i = 0; i < used; ++i) finite = finite && std::isfinite(e.points[i].x) && std::isfinite(e.points[i].y);
            if (!finite) continue;
            switch (e.op) {
                case Path::Op::Move: cairo_move_to(cr, e.points[0].x, e.points[0].y); break;
                case Path::Op::Line: cairo_line_to(cr, e.points[0].x, e.points[0].y); break;
                case Path::Op::Curve:
                    cairo_curve_to(cr, e.points[0].x, e.points[0].y, e.points[1].x, e.points[1].y, e.points[2].x,
                                   e.points[2].y);
                    break;
                case Path::Op::Close: cairo_close_path(cr); break;
            }
        }
    }

    // Runs `body` with the current path set aside, so clip and shape helpers leave the
    // caller's path-in-progress alone.
    template <class F>
    void withPathAside(F body) {
        // The path is cleared again after body, so nothing body leaves behind mixes into the
        // caller's path. Only a successfully copied, non-empty path is put back.
        cairo_path_t* kept = cairo_copy_path(cr);
        cairo_new_path(cr);
        body();
        cairo_new_path(cr);
        if (kept) {
            if (kept->status == CAIRO_STATUS_SUCCESS && kept->num_data > 0) cairo_append_path(cr, kept);
            cairo_path_destroy(kept);
        }
    }

    // Paints the whole stored picture through `storedToUser` (stored pixel space → user
    // space); `clip` is where it lands in user space.
    void paintBitmap(const Image& image, const AffineTransform& storedToUser, const Rect& clip) {
        // A singular transform cannot be inverted into the pattern matrix, so nothing is drawn.
        if (!storedToUser.isInvertible()) return;
        ContextImageSurface src(*image.bitmap());
        if (!src.ok()) return;
        cairo_pattern_t* pattern = cairo_pattern_create_for_surface(src.surface);
        cairo_pattern_set_filter(pattern, CAIRO_FILTER_GOOD);
        // cairo pattern matrices map user space to pattern space, hence the inverse.
        const cairo_matrix_t m = contextCairoMatrix(storedToUser.inverted());
        cairo_pattern_set_matrix(pattern, &m);
        contextCountPicturePaint();
        cairo_matrix_t ctm;
        cairo_get_matrix(cr, &ctm);
        // storedToUser followed by the current transform, with cairo's fields read back in the
        // order contextCairoMatrix writes them.
        const AffineTransform toDevice = storedToUser.concat(AffineTransform{ctm.xx, ctm.yx, ctm.xy, ctm.yy, ctm.x0, ctm.y0});
        // A shear or rotation term above 1e-9 in size counts as turned.
        if (std::fabs(toDevice.b) > 1e-9 || std::fabs(toDevice.c) > 1e-9) {
            // Turned: a clip along slanted edges would make cairo build a mask and composite
            // through it (pixman's slow general path). Without extension the pattern ends at
            // the picture's edge by itself; the edge fades over half a picture pixel on each
            // side instead of being cut, which is all that differs.
            cairo_pattern_set_extend(pattern, CAIRO_EXTEND_NONE);
            withPathAside([&] {
                cairo_set_source(cr, pattern);
                cairo_paint_with_alpha(cr, state.alpha);
            });
            cairo_pattern_destroy(pattern);
            return;
        }
        // Upright: PAD repeats the edge pixels outward, and the rectangle clip then cuts the
        // picture exactly at `clip`, so its edges stay sharp.
        cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
        withPathAside([&] {
            cairo_save(cr);
            const Rect r = clip.standardized();
            cairo_rectangle(cr, r.x(), r.y(), r.width(), r.height());
            cairo_clip(cr);
            cairo_set_source(cr, pattern);
            cairo_paint_with_alpha(cr, state.alpha);
            cairo_restore(cr);
        });
        cairo_pattern_destroy(pattern);
    }

    // The upright picture stretched so that its point rectangle `from` lands on `to`.
    void paintImageCell(const Image& image, const Rect& from, const Rect& to) {
        // An empty source rect or a zero-size target draws nothing. A negative target size passes
        // and flips the picture through kx or ky.
        if (from.width() <= 0 || from.height() <= 0 || to.width() == 0 || to.height() == 0) return;
        const double sw = image.pixelWidth(), sh = image.pixelHeight();
        const AffineTransform orient = orientationTransform(image.orientation(), sw, sh);
        // A 100×50-point picture drawn into a 200×100 rect gives kx = ky = 2. At scale 2, its
        // 200×100 upright pixels are first halved to points and then doubled.
        const double kx = to.width() / from.width(), ky = to.height() / from.height();
        // stored px → upright px → upright points → user
        const AffineTransform toUser = orient.concat(AffineTransform::makeScale(1.0 / image.scale(), 1.0 / image.scale()))
                                           .concat(AffineTransform::makeTranslation(-from.x(), -from.y()))
                                           .concat(AffineTransform::makeScale(kx, ky))
                                           .concat(AffineTransform::makeTranslation(to.x(), to.y()));
        // The target rect is also the clip, so only the `from` part of the picture shows.
        paintBitmap(image, toUser, to);
    }

    // One cell of a stretchable picture: the upright pixels `px` stretched onto `to`. The
    // cell is cut out first so that its edges do not blend with the neighbouring cells.
    void paintNinePatchCell(const Image& upright, const Rect& px, const Rect& to) {
        // Cells under one pixel wide or high are skipped. drawNinePatch produces these when a cap
        // spans a whole side.
        if (px.width() < 1 || px.height() < 1) return;
        ContextImageSurface src(*upright.bitmap());
        if (!src.ok()) return;
        // A sub-surface over px: when the filter samples past the cell's border, PAD repeats the
        // cell's own edge pixels rather than reading the neighbouring cell.
        cairo_surface_t* cell = cairo_surface_create_for_rectangle(src.surface, px.x(), px.y(), px.width(), px.height());
        cairo_pattern_t* pattern = cairo_pattern_create_for_surface(cell);
        cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
        cairo_pattern_set_filter(pattern, CAIRO_FILTER_GOOD);
        // A 10×4-pixel cell stretched onto a 50×4 rect at (20, 0) is scaled by 5×1 and moved by
        // 20. The inverse becomes the pattern matrix.
        const AffineTransform toUser =
            AffineTransform::makeScale(to.width() / px.width(), to.height() / px.height())
                .concat(AffineTransform::makeTranslation(to.x(), to.y()));
        const cairo_matrix_t m = contextCairoMatrix(toUser.inverted());
        cairo_pattern_set_matrix(pattern, &m);
        contextCountPicturePaint();
        withPathAside([&] {
            cairo_save(cr);
            cairo_rectangle(cr, to.x(), to.y(), to.width(), to.height());
            cairo_clip(cr);
            cairo_set_source(cr, pattern);
            cairo_paint_with_alpha(cr, state.alpha);
            cairo_restore(cr);
        });
        cairo_pattern_destroy(pattern);
        cairo_surface_destroy(cell);
    }

    void drawNinePatch(const Image& image, const Rect& rect) {
        const Image up = image.fixOrientation();
        if (!up) return;
        const double k = up.scale();
        // Caps are read from the picture as given, in points, while the cutting works on the
        // upright copy's pixels.
        const Insets caps = image.capInsets();
        // Caps on whole pixels, so each cell is a clean cut of the bitmap.
        auto px = [k](double points) { return std::round(points * k); };
        const double pw = up.pixelWidth(), ph = up.pixelHeight();
        // Each cap is rounded to whole pixels and clamped so that left plus right, and top plus
        // bottom, never exceed the bitmap. Caps of 10 and 10 points at scale 2 on a 30-pixel-wide
        // bitmap give l = 20 and r = 10.
        const double l = std::clamp(px(caps.left), 0.0, pw), r = std::clamp(px(caps.right), 0.0, pw - l);
        const double t = std::clamp(px(caps.top), 0.0, ph), b = std::clamp(px(caps.bottom), 0.0, ph - t);
        const Rect dst = rect.standardized();
        // Caps shrink together when the target is smaller than they are.
        double kx = 1, ky = 1;
        // Caps of 20 + 20 points on a 30-point-wide target shrink horizontally by 30 / 40 = 0.75.
        // The middle column then has zero width and is skipped.
        if ((l + r) / k > dst.width() && l + r > 0) kx = dst.width() / ((l + r) / k);
        if ((t + b) / k > dst.height() && t + b > 0) ky = dst.height() / ((t + b) / k);
        // Four edges per axis split the source and the target into a 3×3 grid. Corner cells keep
        // their size (times kx or ky), and the middle row and column stretch.
        const double sx[4] = {0, l, pw - r, pw};
        const double sy[4] = {0, t, ph - b, ph};
        const double dx[4] = {dst.x(), dst.x() + l / k * kx, dst.maxX() - r / k * kx, dst.maxX()};
        const double dy[4] = {dst.y(), dst.y() + t / k * ky, dst.maxY() - b / k * ky, dst.maxY()};
        for (int j = 0; j < 3; ++j) {
            for (int i = 0; i < 3; ++i) {
                const Rect from(sx[i], sy[j], sx[i + 1] - sx[i], sy[j + 1] - sy[j]);
                const Rect to(dx[i], dy[j], dx[i + 1] - dx[i], dy[j + 1] - dy[j]);
                // Empty target cells are skipped, such as the middle column when the caps fill the
                // whole width.
                if (to.width() <= 0 || to.height() <= 0) continue;
                paintNinePatchCell(up, from, to);
            }
        }
    }

    // Only the lines that reach the clip are drawn: a tall text costs what shows of it.
    void showBlocks(const detail::PangoBlocks& blocks, double x, double y, int maxLines) {
        double x0, y0, x1, y1;
        // The clip's vertical extent lets pangoShowBlocks skip lines outside it.
        cairo_clip_extents(cr, &x0, &y0, &x1, &y1);
        // pango draws with the source as set, so below full alpha the text goes into a group that
        // is then painted with the alpha.
        if (state.alpha < 1.0) cairo_push_group(cr);
        detail::pangoShowBlocks(cr, blocks, x, y, maxLines, y0, y1);
        cairo_new_path(cr);
        if (state.alpha < 1.0) {
            cairo_pop_group_to_source(cr);
            cairo_paint_with_alpha(cr, state.alpha);
        }
    }

    // One pango context for the life of this context, brought up to date when the transform's
    // scale or turn changed (each update lays out every layout made in it again at its next
    // use, so a mere move does not update it).
    std::string pangoResolution;
    PangoContext* pangoContext() {
        // The key changes with the transform's scale and turn only, so translating alone leaves
        // the context as it is.
        std::string resolution = detail::keptTextResolution(cr);
        if (!pango) {
            // The context takes its font options and resolution from cr when it is created. Later
            // changes reach it only through pango_cairo_update_context.
            pango = pango_cairo_create_context(cr);
            detail::preparePangoContext(pango);
        } else if (resolution != pangoResolution) {
            pango_cairo_update_context(cr, pango);
        }
        pangoResolution = std::move(resolution);
        return pango;
    }

    // Laid-out text by everything that shapes it (text, fonts, colours, paragraph, box, the
    // transform's scale and turn): drawing the same text again in this context skips shaping.
    // Frames of the screen keep theirs from one frame to the next instead (KeptTextLayouts).
    static constexpr std::size_t kKeptLayouts = 16;
    std::vector<std::unique_ptr<detail::KeptTextLayout>> layouts;  // the most recently used last

    detail::KeptTextLayout& layoutFor(std::string key) {
        // A linear search over at most kKeptLayouts entries. A hit is rotated to the back, which
        // keeps the least recently used entry at the front.
        for (std::size_t i = 0; i < layouts.size(); ++i) {
            if (layouts[i]->key != key) continue;
            std::rotate(layouts.begin() + static_cast<std::ptrdiff_t>(i), layouts.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                        layouts.end());
            return *layouts.back();
        }
        // On a miss, once 16 layouts are kept, the front one (the least recently used) is evicted.
        // The new entry starts empty, and drawKeptText fills it.
        if (layouts.size() >= kKeptLayouts) layouts.erase(layouts.begin());
        layouts.push_back(std::make_unique<detail::KeptTextLayout>());
        layouts.back()->key = std::move(key);
        return *layouts.back();
    }

    // Draws text within the caps in `r`: at most `maxLines` lines (0: all), and no more than
    // fit the rectangle's height (at least one).
    void drawLaidOutText(const AttributedString& text, const Rect& r, int maxLines);
    // The same with the layout kept in `kept`, laid out as far as the clip and the rectangle
    // need so far.
    void drawKeptText(PangoContext* pc, detail::KeptTextLayout& kept, const AttributedString& text, const Rect& r,
                      int maxLines);

    // Text whose box, grown by two of its largest font sizes on every side, misses the clip
    // cannot leave a mark: it is not laid out at all (a band of a split merge skips most text).
    bool textOutsideClip(const AttributedString& text, const Rect& r) {
        // Non-finite boxes are never judged to be outside, so they go on to be laid out.
        if (!std::isfinite(r.x()) || !std::isfinite(r.y()) || !std::isfinite(r.width()) || !std::isfinite(r.height())) {
            return false;
        }
        double largest = 0;
        for (const auto& run : text.runs()) largest = std::max(largest, run.font.size());
        if (!std::isfinite(largest)) return false;
        // A largest font size of 12 with a line spacing of 4 gives a margin of 2·12 + 4 + 2 = 30
        // units. Font sizes count as at most 2000, which keeps the margin bounded.
        const double margin = 2 * std::min(largest, 2000.0) + std::max(0.0, text.paragraphStyle().lineSpacing) + 2;
        double x0, y0, x1, y1;
        cairo_clip_extents(cr, &x0, &y0, &x1, &y1);
        // A negative height counts as zero here. The box is skipped only if it lies entirely
        // beyond one side of the clip.
        return r.maxX() + margin < x0 || r.x() - margin > x1 || r.y() + std::max(0.0, r.height()) + margin < y0 ||
               r.y() - margin > y1;
    }
};

// ---------------------------------------------------------------- creation

Context::Context(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

Context::~Context() = default;

std::unique_ptr<Context> Context::create(Size size, double scale, bool opaque) {
    // Written as !(scale > 0), so that a NaN scale is refused as well.
    if (!(scale > 0) || !std::isfinite(scale) || !std::isfinite(size.width) || !std::isfinite(size.height)) {
        return nullptr;
    }
    // The pixel size rounds up, less a hair, so that a product landing just above a whole number,
    // such as 100.00000000000001, still gives 100 pixels.
    const double pw = std::ceil(size.width * scale - 1e-9), ph = std::ceil(size.height * scale - 1e-9);
    if (pw < 1 || ph < 1 || pw > kMaxImageSide || ph > kMaxImageSide || pw * ph > static_cast<double>(kMaxImagePixels)) {
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    impl->pixelWidth = static_cast<int>(pw);
    impl->pixelHeight = static_cast<int>(ph);
    impl->surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, impl->pixelWidth, impl->pixelHeight);
    // When creation fails, the Impl destructor releases whatever was made.
    if (cairo_surface_status(impl->surface) != CAIRO_STATUS_SUCCESS) return nullptr;
    impl->cr = cairo_create(impl->surface);
    if (cairo_status(impl->cr) != CAIRO_STATUS_SUCCESS) return nullptr;
    impl->size = size;
    impl->scale = scale;
    impl->opaque = opaque;
    // An opaque context starts black, and makeImage later forces every pixel's alpha to 255.
    if (opaque) {
        cairo_set_source_rgb(impl->cr, 0, 0, 0);
        cairo_paint(impl->cr);
    }
    // From here on, one user unit is `scale` pixels; ctm() divides this back out.
    cairo_scale(impl->cr, scale, scale);
    cairo_set_line_width(impl->cr, 1.0);
    return std::unique_ptr<Context>(new Context(std::move(impl)));
}

std::unique_ptr<Context> Context::wrapPixels(std::uint8_t* data, int pixelWidth, int pixelHeight, int stride,
                                             double scale) {
    // The buffer stays the caller's and must outlive the context. The stride must hold a full row
    // of 4-byte pixels and be a multiple of 4. Nothing is cleared, so drawing lands on whatever
    // the buffer holds.
    if (!data || pixelWidth <= 0 || pixelHeight <= 0 || pixelWidth > kMaxImageSide || pixelHeight > kMaxImageSide ||
        stride < pixelWidth * 4 || stride % 4 != 0 || !(scale > 0) || !std::isfinite(scale)) {
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    impl->surface = cairo_image_surface_create_for_data(data, CAIRO_FORMAT_ARGB32, pixelWidth, pixelHeight, stride);
    if (cairo_surface_status(impl->surface) != CAIRO_STATUS_SUCCESS) return nullptr;
    impl->cr = cairo_create(impl->surface);
    if (cairo_status(impl->cr) != CAIRO_STATUS_SUCCESS) return nullptr;
    impl->pixelWidth = pixelWidth;
    impl->pixelHeight = pixelHeight;
    impl->scale = scale;
    // 750×1334 pixels at scale 2 give 375×667 points.
    impl->size = {pixelWidth / scale, pixelHeight / scale};
    cairo_scale(impl->cr, scale, scale);
    cairo_set_line_width(impl->cr, 1.0);
    return std::unique_ptr<Context>(new Context(std::move(impl)));
}

Rect Context::measureInk(const AffineTransform& userToPixels, const std::function<void(Context&)>& draw) {
    auto impl = std::make_unique<Impl>();
    // A recording surface with no bounds keeps the drawing without pixels, so its ink extents can
    // be read afterwards.
    impl->surface = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, nullptr);
    if (cairo_surface_status(impl->surface) != CAIRO_STATUS_SUCCESS) return Rect::null();
    impl->cr = cairo_create(impl->surface);
    if (cairo_status(impl->cr) != CAIRO_STATUS_SUCCESS) return Rect::null();
    // The reported pixel size is the largest allowed side; drawShadow bounds its visible area by
    // it.
    impl->pixelWidth = kMaxImageSide;
    impl->pixelHeight = kMaxImageSide;
    impl->size = {static_cast<double>(kMaxImageSide), static_cast<double>(kMaxImageSide)};
    const cairo_matrix_t m = contextCairoMatrix(userToPixels);
    // userToPixels replaces the matrix outright, with no scale applied, so the extents come back
    // in the space it maps into.
    cairo_set_matrix(impl->cr, &m);
    cairo_set_line_width(impl->cr, 1.0);
    // Taken before impl moves into the context, which owns the surface until this function
    // returns.
    cairo_surface_t* surface = impl->surface;
    Context context(std::move(impl));
    draw(context);
    // The flush comes before the extents are read, so all drawing made so far is counted.
    cairo_surface_flush(surface);
    double x = 0, y = 0, w = 0, h = 0;
    cairo_recording_surface_ink_extents(surface, &x, &y, &w, &h);
    // When nothing was drawn, or the ink has no area, the result is a null rect.
    if (!(w > 0) || !(h > 0)) return Rect::null();
    return Rect(x, y, w, h);
}

Size Context::size() const { return impl_->size; }
double Context::scale() const { return impl_->scale; }
int Context::pixelWidth() const { return impl_->pixelWidth; }
int Context::pixelHeight() const { return impl_->pixelHeight; }
bool Context::isOpaque() const { return impl_->opaque; }
bool Context::isDrawingToScreen() const { return impl_->drawingToScreen; }
void Context::setDrawingToScreen(bool screen) { impl_->drawingToScreen = screen; }

Image Context::makeImage() const {
    // The flush makes cairo finish any pending drawing into the pixels before they are copied.
    cairo_surface_flush(impl_->surface);
    auto bitmap = Bitmap::createUninitialized(impl_->pixelWidth, impl_->pixelHeight);
    if (!bitmap) return {};
    const unsigned char* src = cairo_image_surface_get_data(impl_->surface);
    const int stride = cairo_image_surface_get_stride(impl_->surface);
    if (!src) return {};
    // Rows are copied one at a time because cairo's stride and the bitmap's row layout may differ;
    // only width·4 bytes of each row are pixels.
    for (int y = 0; y < impl_->pixelHeight; ++y) {
        std::memcpy(bitmap->row(y), src + static_cast<std::ptrdiff_t>(y) * stride,
                    static_cast<std::size_t>(impl_->pixelWidth) * 4);
        // An opaque context forces full alpha, so even a clear or translucent paint in it comes
        // out opaque.
        if (impl_->opaque) {
            std::uint32_t* row = bitmap->row(y);
            for (int x = 0; x < impl_->pixelWidth; ++x) row[x] |= 0xFF000000u;
        }
    }
    return Image(std::move(bitmap), impl_->scale);
}

// ---------------------------------------------------------------- state

void Context::save() {
    // Our state and cairo's are pushed together, so each restore must pop both.
    impl_->saved.push_back(impl_->state);
    cairo_save(impl_->cr);
}

void Context::restore() {
    // An unmatched restore would put cairo into a permanent error state: ignore it instead.
    const std::size_t floor = impl_->groups.empty() ? 0 : impl_->groups.back().first + 1;
    if (impl_->saved.size() <= floor) return;
    impl_->state = impl_->saved.back();
    impl_->saved.pop_back();
    cairo_restore(impl_->cr);
}

// Non-finite numbers would put cairo into a permanent error state: such calls are ignored.
void Context::translateBy(double dx, double dy) {
    if (std::isfinite(dx) && std::isfinite(dy)) cairo_translate(impl_->cr, dx, dy);
}

void Context::rotateBy(double radians) {
    if (std::isfinite(radians)) cairo_rotate(impl_->cr, radians);
}

void Context::scaleBy(double sx, double sy) {
    // Zero or non-finite factors become 1e-9; scaleBy(0, 2) applies (1e-9, 2), so the matrix stays
    // invertible while drawing shrinks to nothing.
    if (sx == 0 || sy == 0 || !std::isfinite(sx) || !std::isfinite(sy)) {
        // A singular matrix would break the cairo context; nothing drawn after it could show anyway.
        sx = sx == 0 || !std::isfinite(sx) ? 1e-9 : sx;
        sy = sy == 0 || !std::isfinite(sy) ? 1e-9 : sy;
    }
    cairo_scale(impl_->cr, sx, sy);
}

void Context::concat(const AffineTransform& t) {
    if (!std::isfinite(t.a) || !std::isfinite(t.b) || !std::isfinite(t.c) || !std::isfinite(t.d) ||
        !std::isfinite(t.tx) || !std::isfinite(t.ty)) {
        return;
    }
    // A transform whose determinant is zero or non-finite is replaced by a 1e-9 scale. This hides
    // what follows instead of putting cairo into an error state.
    if (!t.isInvertible()) {
        AffineTransform safe = t;
        if (safe.determinant() == 0 || !std::isfinite(safe.determinant())) {
            safe = AffineTransform::makeScale(1e-9, 1e-9);
        }
        const cairo_matrix_t m = contextCairoMatrix(safe);
        cairo_transform(impl_->cr, &m);
        return;
    }
    const cairo_matrix_t m = contextCairoMatrix(t);
    cairo_transform(impl_->cr, &m);
}

// Divides out the creation scale, so a fresh context reports identity. After translateBy(10, 0) at
// scale 2, cairo holds x0 = 20, which reads back as 10.
AffineTransform Context::ctm() const {
    cairo_matrix_t m;
    cairo_get_matrix(impl_->cr, &m);
    const double s = impl_->scale;
    return {m.xx / s, m.yx / s, m.xy / s, m.yy / s, m.x0 / s, m.y0 / s};
}

// The raw matrix, from user space to device pixels, with the creation scale included.
AffineTransform Context::pixelTransform() const {
    cairo_matrix_t m;
    cairo_get_matrix(impl_->cr, &m);
    return {m.xx, m.yx, m.xy, m.yy, m.x0, m.y0};
}

void Context::clipToRect(const Rect& rect) {
    // A null rect clips to an empty rect, so nothing drawn afterwards shows until the matching
    // restore.
    const Rect r = rect.isNull() ? Rect(0, 0, 0, 0) : rect.standardized();
    impl_->withPathAside([&] {
        cairo_rectangle(impl_->cr, r.x(), r.y(), r.width(), r.height());
        cairo_clip(impl_->cr);
    });
}

void Context::clipToPath(const Path& path, FillRule rule) {
    impl_->withPathAside([&] {
        impl_->appendPath(path);
        cairo_set_fill_rule(impl_->cr, rule == FillRule::EvenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
        cairo_clip(impl_->cr);
    });
}

void Context::clipToRoundedRect(const Rect& rect, double radius, unsigned corners) {
    clipToPath(Path::roundedRect(rect, radius, corners));
}

// The clip's bounds in user space, from cairo's clip extents.
Rect Context::clipBoundingBox() const {
    double x0, y0, x1, y1;
    cairo_clip_extents(impl_->cr, &x0, &y0, &x1, &y1);
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

// A non-finite alpha resets to 1, and any other value is clamped to 0…1. The alpha applies at each
// later paint, not through cairo's own state.
void Context::setAlpha(double alpha) { impl_->state.alpha = std::isfinite(alpha) ? std::clamp(alpha, 0.0, 1.0) : 1.0; }

double Context::alpha() const { return impl_->state.alpha; }

void Context::beginTransparencyGroup() {
    // The alpha in force now is kept with the group, and the group's content is drawn at alpha 1,
    // so that the whole is faded just once when the group ends.
    const double outer = impl_->state.alpha;
    save();
    // The depth stored is the index of the save just made, that is, the group's own save.
    impl_->groups.emplace_back(impl_->saved.size() - 1, outer);
    impl_->state.alpha = 1.0;
    cairo_push_group(impl_->cr);
}

void Context::endTransparencyGroup(double alpha) {
    // With no group open, this does nothing.
    if (impl_->groups.empty()) return;
    const auto [depth, outer] = impl_->groups.back();
    // Saves left open inside the group close with it.
    while (impl_->saved.size() > depth + 1) {
        impl_->state = impl_->saved.back();
        impl_->saved.pop_back();
        cairo_restore(impl_->cr);
    }
    impl_->groups.pop_back();
    // The group becomes the source and is painted at the given alpha times the alpha in force when
    // the group began: 0.5 inside an outer 0.8 paints at 0.4.
    cairo_pop_group_to_source(impl_->cr);
    const double a = std::isfinite(alpha) ? std::clamp(alpha, 0.0, 1.0) : 1.0;
    cairo_paint_with_alpha(impl_->cr, a * outer);
    // Then the group's own save is popped, bringing back the outer state and clip.
    impl_->state = impl_->saved.back();
    impl_->saved.pop_back();
    cairo_restore(impl_->cr);
}

void Context::setFillColor(const Color& color) { impl_->state.fill = color; }
void Context::setStrokeColor(const Color& color) { impl_->state.stroke = color; }
const Color& Context::fillColor() const { return impl_->state.fill; }
const Color& Context::strokeColor() const { return impl_->state.stroke; }

void Context::setLineWidth(double width) {
    // A negative width becomes 0, and a non-finite one becomes 1.
    cairo_set_line_width(impl_->cr, std::isfinite(width) ? std::max(0.0, width) : 1.0);
}

void Context::setLineCap(LineCap cap) {
    cairo_set_line_cap(impl_->cr, cap == LineCap::Round    ? CAIRO_LINE_CAP_ROUND
                                  : cap == LineCap::Square ? CAIRO_LINE_CAP_SQUARE
                                                           : CAIRO_LINE_CAP_BUTT);
}

void Context::setLineJoin(LineJoin join) {
    cairo_set_line_join(impl_->cr, join == LineJoin::Round   ? CAIRO_LINE_JOIN_ROUND
                                   : join == LineJoin::Bevel ? CAIRO_LINE_JOIN_BEVEL
                                                             : CAIRO_LINE_JOIN_MITER);
}

void Context::setLineDash(double phase, const std::vector<double>& lengths) {
    // cairo refuses all-zero or negative dashes (and would enter an error state).
    bool valid = !lengths.empty();
    double total = 0;
    for (double v : lengths) {
        if (v < 0 || !std::isfinite(v)) valid = false;
        total += v;
    }
    // An empty list, any negative or non-finite length, or a zero total turns dashing off rather
    // than handing cairo a list it refuses.
    if (!valid || total <= 0) {
        cairo_set_dash(impl_->cr, nullptr, 0, 0);
        return;
    }
    // A non-finite phase becomes 0.
    cairo_set_dash(impl_->cr, lengths.data(), static_cast<int>(lengths.size()), std::isfinite(phase) ? phase : 0);
}

void Context::setShouldAntialias(bool on) {
    cairo_set_antialias(impl_->cr, on ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
}

// ---------------------------------------------------------------- shapes

void Context::fillRect(const Rect& rect) {
    if (!contextRectUsable(rect)) return;
    impl_->withPathAside([&] {
        // A rect with negative sizes is standardized first, so it fills the same area.
        const Rect r = rect.standardized();
        cairo_rectangle(impl_->cr, r.x(), r.y(), r.width(), r.height());
        impl_->fillCurrent(impl_->state.fill, FillRule::Winding, false);
    });
}

void Context::clearRect(const Rect& rect) {
    if (!contextRectUsable(rect)) return;
    impl_->withPathAside([&] {
        cairo_save(impl_->cr);
        const Rect r = rect.standardized();
        cairo_rectangle(impl_->cr, r.x(), r.y(), r.width(), r.height());
        // The CLEAR operator erases to transparent whatever the fill colour and alpha. The save
        // and restore put the operator back.
        cairo_set_operator(impl_->cr, CAIRO_OPERATOR_CLEAR);
        cairo_fill(impl_->cr);
        cairo_restore(impl_->cr);
    });
}

void Context::strokeRect(const Rect& rect) {
    // Unlike fillRect, zero or negative sizes are passed to cairo as given, so a zero-size rect
    // still strokes.
    if (rect.isNull() || !std::isfinite(rect.x()) || !std::isfinite(rect.y()) || !std::isfinite(rect.width()) ||
        !std::isfinite(rect.height())) {
        return;
    }
    impl_->withPathAside([&] {
        cairo_rectangle(impl_->cr, rect.x(), rect.y(), rect.width(), rect.height());
        impl_->strokeCurrent(impl_->state.stroke, false);
    });
}

void Context::fillEllipse(const Rect& rect) { fillPath(Path::ellipse(rect)); }

void Context::strokeEllipse(const Rect& rect) { strokePath(Path::ellipse(rect)); }

void Context::fillPath(const Path& path, FillRule rule) {
    impl_->withPathAside([&] {
        impl_->appendPath(path);
        impl_->fillCurrent(impl_->state.fill, rule, false);
    });
}

void Context::strokePath(const Path& path) {
    impl_->withPathAside([&] {
        impl_->appendPath(path);
        impl_->strokeCurrent(impl_->state.stroke, false);
    });
}

void Context::drawPath(const Path& path, DrawMode mode) {
    impl_->withPathAside([&] {
        impl_->appendPath(path);
        drawPath(mode);
    });
}

void Context::drawBorder(const Rect& bounds, double width, const Color& color, double cornerRadius, unsigned corners) {
    if (!(width > 0) || bounds.isNull() || color.isClear()) return;
    const Rect b = bounds.standardized();
    // The width is capped at half the smaller side, so the inner edge never crosses itself. A
    // width of 8 in a 10×40 box becomes 5, which fills the whole box.
    const double w = std::min({width, b.width() / 2, b.height() / 2});
    if (w <= 0) return;
    // Outer edge minus inner edge, filled even-odd: exactly the band inside the bounds.
    Path band = Path::roundedRect(b, cornerRadius, corners);
    // The inner radius shrinks by the width, so the band keeps the same thickness around the
    // corners.
    band.addPath(Path::roundedRect(b.insetBy(w, w), std::max(0.0, cornerRadius - w), corners));
    // The fill colour is swapped in and then back, so drawing a border leaves the caller's fill
    // colour as it was.
    const Color kept = impl_->state.fill;
    impl_->state.fill = color;
    fillPath(band, FillRule::EvenOdd);
    impl_->state.fill = kept;
}

void Context::drawShadow(const Path& shape, const Color& color, Size offset, double blurRadius) {
    // Only the colour's own alpha is checked. A pattern colour casts its shadow in its mean colour
    // through setSolidSource.
    if (shape.isEmpty() || color.a <= 0) return;
    cairo_t* cr = impl_->cr;
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    const AffineTransform toDevice{m.xx, m.yx, m.xy, m.yy, m.x0, m.y0};
    // The device scale, the square root of the area scale, turns the radius into pixels. At scale
    // 2, a blur radius of 6 gives a sigma of 6.
    const double unit = std::sqrt(std::fabs(toDevice.determinant()));
    const double sigma = std::max(0.0, blurRadius) * unit / 2.0;  // the radius spans about two sigmas
    const int box = detail::boxSizeForSigma(sigma);
    // Room for the blur to spread on each side of the shape, with two pixels to spare.
    const int margin = box * 2 + 2;
    Rect area = toDevice.apply(shape.boundingBox()).integral().insetBy(-margin, -margin);
    // Only what can land on the surface (offset included) is worth rendering.
    double odx = offset.width, ody = offset.height;
    // The offset is a user-space distance converted to device pixels, so it follows the
    // transform's scale and turn but not its translation.
    cairo_user_to_device_distance(cr, &odx, &ody);
    // The surface shifted back by the offset: only mask pixels that land on the surface after the
    // shift are rendered.
    const Rect visible = Rect(0, 0, impl_->pixelWidth, impl_->pixelHeight).offsetBy(-odx, -ody).insetBy(-margin, -margin);
    area = area.intersection(visible.integral());
    if (area.isEmpty()) return;
    const int w = static_cast<int>(area.width()), h = static_cast<int>(area.height());
    if (static_cast<std::int64_t>(w) * h > kMaxImagePixels) return;
    // An A8 mask holds coverage only; the colour is applied when the mask is painted.
    cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, w, h);
    if (cairo_surface_status(mask) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(mask);
        return;
    }
    cairo_t* mc = cairo_create(mask);
    // Mask space is device space shifted so that the area's corner is the mask's origin, with the
    // context's transform on top, so the shape lands where it would on the surface.
    cairo_translate(mc, -area.x(), -area.y());
    cairo_transform(mc, &m);
    for (const Path::Element& e : shape.elements()) {
        switch (e.op) {
            case Path::Op::Move: cairo_move_to(mc, e.points[0].x, e.points[0].y); break;
            case Path::Op::Line: cairo_line_to(mc, e.points[0].x, e.points[0].y); break;
            case Path::Op::Curve:
                cairo_curve_to(mc, e.points[0].x, e.points[0].y, e.points[1].x, e.points[1].y, e.points[2].x,
                               e.points[2].y);
                break;
            case Path::Op::Close: cairo_close_path(mc); break;
        }
    }
    cairo_set_source_rgba(mc, 0, 0, 0, 1);
    cairo_fill(mc);
    cairo_destroy(mc);
    // Flushed before the blur edits the pixels directly, and marked dirty afterwards so that cairo
    // reads them again.
    cairo_surface_flush(mask);
    detail::boxBlurPlane(cairo_image_surface_get_data(mask), w, h, cairo_image_surface_get_stride(mask), box);
    cairo_surface_mark_dirty(mask);

    impl_->withPathAside([&] {
        cairo_save(cr);
        // The mask and the offset are both in device pixels, so they are placed under the identity
        // matrix.
        cairo_identity_matrix(cr);
        impl_->setSolidSource(color);
        cairo_mask_surface(cr, mask, area.x() + odx, area.y() + ody);
        cairo_restore(cr);
    });
    cairo_surface_destroy(mask);
}

// ---------------------------------------------------------------- current path

void Context::beginPath() { cairo_new_path(impl_->cr); }
void Context::moveTo(double x, double y) { cairo_move_to(impl_->cr, x, y); }

// Without a current point, the first point starts a subpath, so a path can begin with addLineTo.
void Context::addLineTo(double x, double y) {
    if (cairo_has_current_point(impl_->cr)) {
        cairo_line_to(impl_->cr, x, y);
    } else {
        cairo_move_to(impl_->cr, x, y);
    }
}

void Context::addCurveTo(double c1x, double c1y, double c2x, double c2y, double x, double y) {
    // Without a current point, the curve starts at its first control point.
    if (!cairo_has_current_point(impl_->cr)) cairo_move_to(impl_->cr, c1x, c1y);
    cairo_curve_to(impl_->cr, c1x, c1y, c2x, c2y, x, y);
}

void Context::addQuadCurveTo(double cx, double cy, double x, double y) {
    // The quadratic becomes a cubic whose control points lie two thirds of the way from each end
    // toward (cx, cy). From (0,0) through (3,3) to (6,0), this gives (2,2) and (4,2).
    double x0 = cx, y0 = cy;
    if (cairo_has_current_point(impl_->cr)) {
        cairo_get_current_point(impl_->cr, &x0, &y0);
    } else {
        cairo_move_to(impl_->cr, cx, cy);
    }
    cairo_curve_to(impl_->cr, x0 + 2.0 / 3.0 * (cx - x0), y0 + 2.0 / 3.0 * (cy - y0), x + 2.0 / 3.0 * (cx - x),
                   y + 2.0 / 3.0 * (cy - y), x, y);
}

void Context::addRect(const Rect& rect) {
    if (rect.isNull()) return;
    cairo_rectangle(impl_->cr, rect.x(), rect.y(), rect.width(), rect.height());
}

void Context::addEllipse(const Rect& rect) { addPath(Path::ellipse(rect)); }

// A radius that is zero, negative or NaN, or any non-finite value, adds nothing to the path.
void Context::addArc(double cx, double cy, double radius, double startAngle, double endAngle, bool clockwise) {
    if (!(radius > 0) || !std::isfinite(radius) || !std::isfinite(cx) || !std::isfinite(cy) ||
        !std::isfinite(startAngle) || !std::isfinite(endAngle)) {
        return;
    }
    // In y-down space cairo_arc runs with increasing angles: clockwise on screen.
    if (clockwise) {
        cairo_arc(impl_->cr, cx, cy, radius, startAngle, endAngle);
    } else {
        cairo_arc_negative(impl_->cr, cx, cy, radius, startAngle, endAngle);
    }
}

void Context::addArcToPoint(double x1, double y1, double x2, double y2, double radius) {
    // Without a current point, this only moves to (x1, y1).
    if (!cairo_has_current_point(impl_->cr)) {
        cairo_move_to(impl_->cr, x1, y1);
        return;
    }
    double x0, y0;
    cairo_get_current_point(impl_->cr, &x0, &y0);
    const auto arc = detail::tangentArc({x0, y0}, {x1, y1}, {x2, y2}, radius);
    // When detail::tangentArc yields nothing, a straight line to the corner (x1, y1) is drawn
    // instead.
    if (!arc) {
        cairo_line_to(impl_->cr, x1, y1);
        return;
    }
    // A line to where the arc starts, then the arc itself. The path ends on the arc, not at (x2,
    // y2).
    cairo_line_to(impl_->cr, arc->start.x, arc->start.y);
    addArc(arc->center.x, arc->center.y, arc->radius, arc->startAngle, arc->endAngle, arc->clockwise);
}

void Context::addPath(const Path& path) { impl_->appendPath(path); }
void Context::closePath() { cairo_close_path(impl_->cr); }

// Both fills and strokes of the current path consume it.
void Context::fillPath(FillRule rule) { impl_->fillCurrent(impl_->state.fill, rule, false); }

void Context::strokePath() { impl_->strokeCurrent(impl_->state.stroke, false); }

void Context::drawPath(DrawMode mode) {
    switch (mode) {
        case DrawMode::Fill: impl_->fillCurrent(impl_->state.fill, FillRule::Winding, false); break;
        case DrawMode::EvenOddFill: impl_->fillCurrent(impl_->state.fill, FillRule::EvenOdd, false); break;
        case DrawMode::Stroke: impl_->strokeCurrent(impl_->state.stroke, false); break;
        // The fill preserves the path so that the same path can be stroked; the stroke then
        // consumes it.
        case DrawMode::FillStroke:
            impl_->fillCurrent(impl_->state.fill, FillRule::Winding, true);
            impl_->strokeCurrent(impl_->state.stroke, false);
            break;
        case DrawMode::EvenOddFillStroke:
            impl_->fillCurrent(impl_->state.fill, FillRule::EvenOdd, true);
            impl_->strokeCurrent(impl_->state.stroke, false);
            break;
    }
}

void Context::clipToCurrentPath(FillRule rule) {
    cairo_set_fill_rule(impl_->cr, rule == FillRule::EvenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
    // cairo_clip consumes the current path.
    cairo_clip(impl_->cr);
}

// ---------------------------------------------------------------- pictures

void Context::drawImage(const Image& image, const Rect& rect) {
    if (!image || !contextRectUsable(rect)) return;
    // Stretchable pictures are cut into nine cells around their caps instead of being scaled
    // whole.
    if (image.isStretchable()) {
        impl_->drawNinePatch(image, rect);
        return;
    }
    const Size s = image.size();
    // The whole picture, in points, onto the rect.
    impl_->paintImageCell(image, Rect(0, 0, s.width, s.height), rect);
}

void Context::drawImage(const Image& image, Point at) {
    const Size s = image.size();
    drawImage(image, Rect(at, s));
}

void Context::drawRawBitmap(const Image& image, const Rect& rect) {
    if (!image || !contextRectUsable(rect)) return;
    const double sw = image.pixelWidth(), sh = image.pixelHeight();
    // Stored pixel rows map bottom up: row 0 lands at the rect's bottom, and the picture's
    // orientation and scale are not applied. A 100×50-pixel bitmap in (0, 0, 200, 100) puts pixel
    // (0,0) at (0,100), with y scaled by -2.
    const AffineTransform toUser{rect.width() / sw, 0, 0, -rect.height() / sh, rect.x(), rect.y() + rect.height()};
    impl_->paintBitmap(image, toUser, rect);
}

void Context::drawPlacedPicture(const PlacedPicture& picture) {
    if (!picture) return;
    // Counted once here, whichever of the two paths below draws the picture.
    contextCountPicturePaint();
    cairo_t* cr = impl_->cr;
    // Straight into this context's own pixels when nothing but a clip of whole pixels lies
    // between: no group, full alpha. Anything else goes through the drawing library.
    if (impl_->state.alpha >= 1.0 && cairo_get_group_target(cr) == impl_->surface &&
        cairo_surface_get_type(impl_->surface) == CAIRO_SURFACE_TYPE_IMAGE) {
        cairo_save(cr);
        cairo_identity_matrix(cr);
        // The clip is read in device pixels under the identity matrix. cairo reports an error
        // status when the clip is not a union of rectangles, which sends the picture down the
        // general path.
        cairo_rectangle_list_t* clip = cairo_copy_clip_rectangle_list(cr);
        cairo_restore(cr);
        bool whole = clip->status == CAIRO_STATUS_SUCCESS;
        for (int i = 0; whole && i < clip->num_rectangles; ++i) {
            const cairo_rectangle_t& r = clip->rectangles[i];
            // Every clip rectangle must lie on whole pixels, or the direct path is not used.
            whole = r.x == std::floor(r.x) && r.y == std::floor(r.y) && r.width == std::floor(r.width) &&
                    r.height == std::floor(r.height);
        }
        if (whole) {
            // Flushed before the pixels are written directly. Each rectangle is then marked dirty
            // so that cairo sees the change.
            cairo_surface_flush(impl_->surface);
            std::uint8_t* data = cairo_image_surface_get_data(impl_->surface);
            const int w = cairo_image_surface_get_width(impl_->surface), h = cairo_image_surface_get_height(impl_->surface);
            const int stride = cairo_image_surface_get_stride(impl_->surface);
            for (int i = 0; i < clip->num_rectangles; ++i) {
                const cairo_rectangle_t& r = clip->rectangles[i];
                const int x0 = static_cast<int>(r.x), y0 = static_cast<int>(r.y);
                const int x1 = static_cast<int>(r.x + r.width), y1 = static_cast<int>(r.y + r.height);
                compositePlacedPicture(picture, data, w, h, stride, x0, y0, x1, y1);
                cairo_surface_mark_dirty_rectangle(impl_->surface, x0, y0, x1 - x0, y1 - y0);
            }
        }
        cairo_rectangle_list_destroy(clip);
        // The list is freed first, then the function returns only if the picture was composited
        // directly.
        if (whole) return;
    }
    // Read only, like every source.
    cairo_surface_t* surface = cairo_image_surface_create_for_data(
        const_cast<std::uint8_t*>(picture.pixels->data()), CAIRO_FORMAT_ARGB32, picture.pixels->width(),
        picture.pixels->height(), picture.pixels->stride());
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return;
    }
    impl_->withPathAside([&] {
        cairo_save(cr);
        cairo_identity_matrix(cr);
        // A pixel-aligned rectangle: the compositor's plain over path, nothing outside it.
        cairo_rectangle(cr, picture.x, picture.y, picture.pixels->width(), picture.pixels->height());
        cairo_clip(cr);
        cairo_set_source_surface(cr, surface, picture.x, picture.y);
        cairo_paint_with_alpha(cr, impl_->state.alpha);
        cairo_restore(cr);
    });
    cairo_surface_destroy(surface);
}

void Context::drawTiledImage(const Image& image, const Rect& rect) {
    if (!image || !contextRectUsable(rect)) return;
    impl_->withPathAside([&] {
        const Rect r = rect.standardized();
        cairo_rectangle(impl_->cr, r.x(), r.y(), r.width(), r.height());
        // The pattern tiles from the user-space origin, not from the rect's corner.
        impl_->fillCurrent(Color::pattern(image), FillRule::Winding, false);
    });
}

void Context::drawTiledImage(const Image& image, const Rect& tileRect, const Rect& areaRect, bool repeatX,
                             bool repeatY) {
    if (!image || !contextRectUsable(tileRect) || areaRect.isNull()) return;
    const Rect tile = tileRect.standardized();
    // Only what the area and the clip let show is filled: a huge box costs what is drawn of it.
    Rect area = areaRect.standardized().intersection(clipBoundingBox());
    // A direction that does not repeat is limited to the tile's single span along it.
    if (!repeatX) area = area.intersection(Rect(tile.x(), area.y(), tile.width(), area.height()));
    if (!repeatY) area = area.intersection(Rect(area.x(), tile.y(), area.width(), tile.height()));
    if (area.isEmpty() || !contextRectUsable(area)) return;
    // With no repeat at all, a single drawImage clipped to the area is enough; it also handles
    // stretchable pictures and orientation.
    if (!repeatX && !repeatY) {
        save();
        clipToRect(area);
        drawImage(image, tile);
        restore();
        return;
    }
    // Device pixels along the tile's sides.
    const AffineTransform toPixels = pixelTransform();
    // The device pixels along one user unit in x and in y, rotation included. At scale 2 with no
    // turn, perX = perY = 2.
    const double perX = std::hypot(toPixels.a, toPixels.b), perY = std::hypot(toPixels.c, toPixels.d);
    const double tileX = tile.width() * perX, tileY = tile.height() * perY;
    if (!std::isfinite(tileX) || !std::isfinite(tileY)) return;
    const bool turned = orientationSwapsSides(image.orientation());
    const int uprightX = turned ? image.pixelHeight() : image.pixelWidth();
    const int uprightY = turned ? image.pixelWidth() : image.pixelHeight();
    // The copy tiled: the tile's device pixels, never more than the picture has (cairo enlarges
    // as it draws, at the cost of what is drawn); one pixel, the picture's mean, across a side
    // shorter than a device pixel, which then shows the same everywhere along it.
    const bool thinX = tileX < 1, thinY = tileY < 1;
    // A 30-point tile at scale 2 with a 100-pixel-wide picture gives tileX = 60 and copyX = 60. A
    // 0.4-point tile at scale 2 gives tileX = 0.8, which is thin, so copyX = 1.
    int copyX = thinX ? 1 : std::clamp(static_cast<int>(std::lround(tileX)), 1, uprightX);
    int copyY = thinY ? 1 : std::clamp(static_cast<int>(std::lround(tileY)), 1, uprightY);
    // A copy larger than the area drawn (in device pixels) is not worth making: cairo then
    // filters the picture itself as it draws, at the cost of the area.
    const double areaPixels = area.width() * perX * area.height() * perY;
    const bool worthCopying = thinX || thinY || static_cast<double>(copyX) * copyY <= areaPixels;
    Image upright;
    std::shared_ptr<const PlacedPixels> kept;
    const std::uint8_t* pixels = nullptr;
    int pixelsX = 0, pixelsY = 0, stride = 0;
    // A picture that is already upright and at the tile's pixel size is used as it is.
    if (copyX == uprightX && copyY == uprightY && image.orientation() == ImageOrientation::Up) {
        upright = image;
    } else if (worthCopying && (kept = ScaledPictures::shared().scaled(image, copyX, copyY))) {
        pixels = kept->data();
        pixelsX = kept->width();
        pixelsY = kept->height();
        stride = kept->stride();
    } else if (thinX || thinY) {
        upright = scalePicture(image, copyX, copyY);  // a row or column of means, or one: small
    } else {
        // Otherwise the full upright picture is used, and cairo scales it as it draws. The copy
        // sizes follow it so that the pattern scale stays right.
        upright = image.fixOrientation();
        copyX = uprightX;
        copyY = uprightY;
    }
    // `pixels` points into either `upright` or `kept`, both of which live until the function
    // returns, after the surface is destroyed.
    if (!pixels) {
        if (!upright) return;
        pixels = upright.bitmap()->data();
        pixelsX = upright.bitmap()->width();
        pixelsY = upright.bitmap()->height();
        stride = upright.bitmap()->stride();
    }
    cairo_surface_t* surface = cairo_image_surface_create_for_data(const_cast<std::uint8_t*>(pixels),
                                                                   CAIRO_FORMAT_ARGB32, pixelsX, pixelsY, stride);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return;
    }
    // User space to the copy's pixels: the tile onto the copy, its origin moved to the repeat
    // just before the area (small pattern coordinates, whatever the box's place on the page); a
    // thin side at one copy pixel a device pixel.
    auto axis = [](bool repeat, bool thin, double start, double length, double areaStart, int copy, double per,
                   double& origin, double& scale) {
        origin = start;
        // The origin moves back by whole tiles to the last tile start at or before the area. A
        // tile at x = 0 and 30 wide, with the area from x = 1000, gives origin 0 − ceil(−1000 /
        // 30)·30 = 990.
        if (repeat && !thin) origin -= std::ceil((start - areaStart) / length) * length;
        // A thin side maps each device pixel to one copy pixel, and the copy is one pixel across,
        // so all of them show the same mean. Otherwise the scale is the copy's pixels per user
        // unit.
        scale = thin ? per : copy / length;
    };
    double originX, originY, scaleX, scaleY;
    axis(repeatX, thinX, tile.x(), tile.width(), area.x(), copyX, perX, originX, scaleX);
    axis(repeatY, thinY, tile.y(), tile.height(), area.y(), copyY, perY, originY, scaleY);
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(surface);
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
    cairo_pattern_set_filter(pattern, CAIRO_FILTER_GOOD);
    cairo_matrix_t m;
    // A pattern coordinate is (user − origin) · scale along each axis.
    cairo_matrix_init(&m, scaleX, 0, 0, scaleY, -originX * scaleX, -originY * scaleY);
    cairo_pattern_set_matrix(pattern, &m);
    contextCountPicturePaint();
    cairo_t* cr = impl_->cr;
    impl_->withPathAside([&] {
        cairo_save(cr);
        cairo_rectangle(cr, area.x(), area.y(), area.width(), area.height());
        cairo_clip(cr);
        cairo_set_source(cr, pattern);
        cairo_paint_with_alpha(cr, impl_->state.alpha);
        cairo_restore(cr);
    });
    cairo_pattern_destroy(pattern);
    cairo_surface_destroy(surface);
}

// The total across all contexts since the process started.
std::uint64_t Context::picturesPainted() { return gPicturesPainted.load(std::memory_order_relaxed); }

// ---------------------------------------------------------------- text

namespace {

// What a kept layout is found by: the text's own key plus exact colours and the box.
std::string contextLayoutKey(cairo_t* cr, const AttributedString& text, double width, double height, int maxLines) {
    std::string key = text.key();
    char buf[160];
    // Laid out at another scale or turn, the lines that fit may differ by a hair.
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    // %a prints each double exactly in hex, so two keys match only when the values are bit for bit
    // the same. Translation is left out, so a moved text finds its layout.
    std::snprintf(buf, sizeof buf, "@%a,%a,%a,%a", m.xx, m.yx, m.xy, m.yy);
    key += buf;
    for (const auto& run : text.runs()) {
        // The float colour components are promoted to double for %a.
        std::snprintf(buf, sizeof buf, "|%a,%a,%a,%a", run.color.r, run.color.g, run.color.b, run.color.a);
        key += buf;
        if (run.background) {
            std::snprintf(buf, sizeof buf, "/%a,%a,%a,%a", run.background->r, run.background->g, run.background->b,
                          run.background->a);
            key += buf;
        }
    }
    // The box's width and height, which may be infinite, and the line limit complete the key.
    std::snprintf(buf, sizeof buf, "#%a#%a#%d", width, height, maxLines);
    key += buf;
    return key;
}

}  // namespace

void Context::Impl::drawLaidOutText(const AttributedString& text, const Rect& r, int maxLines) {
    std::string key = contextLayoutKey(cr, text, r.width(), r.height(), maxLines);
    // While a KeptPicturesScope is active, layouts are kept by detail::withKeptTextLayout instead
    // of in this context's own list.
    if (KeptPicturesScope::active()) {
        detail::withKeptTextLayout(cr, std::move(key), [&](PangoContext* pc, detail::KeptTextLayout& kept) {
            drawKeptText(pc, kept, text, r, maxLines);
        });
        return;
    }
    detail::KeptTextLayout& kept = layoutFor(std::move(key));
    drawKeptText(pangoContext(), kept, text, r, maxLines);
}

void Context::Impl::drawKeptText(PangoContext* pc, detail::KeptTextLayout& kept, const AttributedString& text,
                                 const Rect& r, int maxLines) {
    constexpr double kWhole = std::numeric_limits<double>::infinity();
    const double height = r.height();
    const bool boxed = std::isfinite(height);
    double x0, y0, x1, y1;
    cairo_clip_extents(cr, &x0, &y0, &x1, &y1);
    // How far below the rect's top the clip reaches, capped at the box height. A clip down to y =
    // 500 and a box from y = 100 with a height of 300 give need = 300.
    double need = std::max(0.0, y1 - r.y());
    if (boxed) need = std::min(need, height);
    // The text is bounded again on first use, or when the clip now reaches beyond what was bounded
    // before.
    if (!kept.started || need + 1 > kept.boundedTo) {
        // No more of the text than reaches the rectangle's bottom; of a tall box without a line
        // limit, no more than twice what the clip has reached so far (one long paragraph is one
        // block): scrolling further doubles that, so the whole costs about twice itself at most.
        const bool again = kept.started;
        kept.started = true;
        kept.maxLines = maxLines;
        double stop = boxed ? height : kWhole;
        if (boxed && maxLines <= 0) {
            // With a height of 10000 and need = 300 on first use, stop = 2·301 = 602. When the
            // clip later reaches need = 700, stop = 2·max(701, 602) = 1402.
            stop = std::min(height, 2 * std::max(need + 1, again ? kept.boundedTo : 0.0));
        }
        AttributedString storage;
        const AttributedString& bounded = detail::pangoBoundedText(pc, text, r.width(), maxLines, storage, nullptr, stop);
        // When pangoBoundedText returned the text itself, nothing was cut, and a stop at or past
        // the whole height also covers everything; in both cases the text never needs bounding
        // again.
        kept.boundedTo = &bounded == &text || stop >= height ? kWhole : stop;
        // A cut copy is moved in when one was made; otherwise the original is copied.
        kept.text = &bounded == &storage ? std::move(storage) : bounded;
        // The text changed, so the old blocks and the fit no longer apply.
        if (again) {
            kept.blocks.clear();
            kept.laidOutTo = 0;
            kept.fitted = false;
        }
    }
    // Blocks as far down as the clip reaches within the rectangle: a tall text costs what has
    // shown of it.
    if (!kept.blocks.complete || !kept.blocks.started) {
        // Laid out to one unit below need. laidOutTo remembers the furthest reach, so later frames
        // lay out only the new lines.
        if (!kept.blocks.started || need + 1 > kept.laidOutTo) {
            detail::pangoExtendBlocks(pc, kept.text, r.width(), kept.maxLines, true, kept.blocks, need + 1);
            kept.laidOutTo = std::max(kept.laidOutTo, need + 1);
        }
    }
    if (boxed && !kept.fitted) {
        // As many lines as fit the rectangle (at least one), then no more than asked for: known
        // once a line past its bottom, or the text's end, is laid out.
        int fitting = 0;
        bool past = false;
        // Lines are looked through only once the blocks reach below the rectangle (a tall text
        // scrolled through is not counted again at every frame).
        bool below = false;
        if (!kept.blocks.blocks.empty()) {
            const auto& last = kept.blocks.blocks.back();
            PangoRectangle logical;
            pango_layout_get_extents(last.layout, nullptr, &logical);
            // Block tops and pango extents are in pango units, divided by PANGO_SCALE to get user
            // units. The 0.5 of slack absorbs rounding.
            below = static_cast<double>(last.top + logical.y + logical.height) / PANGO_SCALE > height + 0.5;
        }
        if (!below) fitting = kept.blocks.lineCount();
        for (const auto& block : kept.blocks.blocks) {
            if (!below) break;
            PangoLayoutIter* iter = pango_layout_get_iter(block.layout);
            do {
                PangoRectangle logical;
                pango_layout_iter_get_line_extents(iter, nullptr, &logical);
                const double bottom = static_cast<double>(block.top + logical.y + logical.height) / PANGO_SCALE;
                // The first line always counts, so fitting is at least one once any line exists.
                if (fitting > 0 && bottom > height + 0.5) {
                    past = true;
                    break;
                }
                ++fitting;
            } while (pango_layout_iter_next_line(iter));
            pango_layout_iter_free(iter);
            if (past) break;
        }
        const bool reachedBottom = kept.laidOutTo >= height + 1;
        if (past || kept.blocks.complete || reachedBottom) {
            kept.fitted = true;
            // An unfinished layout counts one extra line, so text that is still being laid out is
            // never taken as fitting whole.
            const int total = kept.blocks.lineCount() + (kept.blocks.complete ? 0 : 1);
            // Fewer lines fit than the text has, and the caller's limit is not already lower: the
            // text is bounded and laid out again at the fitted count. A box three lines tall for a
            // five-line text with maxLines = 0 is laid out again at 3 lines. The whole text is
            // then laid out, so this is never repeated.
            if (fitting < total && (maxLines <= 0 || fitting < maxLines)) {
                kept.maxLines = fitting;
                AttributedString fitStorage;
                const AttributedString& fit = detail::pangoBoundedText(pc, text, r.width(), fitting, fitStorage);
                kept.text = &fit == &fitStorage ? std::move(fitStorage) : fit;
                detail::pangoLayOutBlocks(pc, kept.text, r.width(), fitting, true, kept.blocks);
                kept.laidOutTo = kWhole;
                kept.boundedTo = kWhole;
            }
        }
    }
    const int lines = kept.maxLines;
    cairo_save(cr);
    withPathAside([&] {
        // Lines past the limit (modes that do not truncate) are cut off here.
        if (lines > 0 && kept.blocks.lineCount() > lines) {
            const double shownHeight = detail::pangoBlocksMetrics(kept.blocks, lines).size.height;
            const bool finiteWidth = std::isfinite(r.width());
            // The clip starts one box width to the left and is three widths wide, so glyphs
            // overhanging the sides stay; only the lines below the limit are cut. An infinite
            // width uses ±1e7.
            cairo_rectangle(cr, finiteWidth ? r.x() - r.width() : -1e7, r.y(), finiteWidth ? 3 * r.width() : 2e7,
                            shownHeight);
            cairo_clip(cr);
        }
        showBlocks(kept.blocks, r.x(), r.y(), lines);
    });
    cairo_restore(cr);
}

void Context::drawText(const AttributedString& text, const Rect& rect, int maxLines) {
    if (text.empty() || rect.isNull()) return;
    const Rect r = rect.standardized();
    // Text that cannot reach the clip is neither shaped nor drawn.
    if (impl_->textOutsideClip(text, r)) return;
    AttributedString storage;
    bool cut = false;
    // Negative line limits become 0, which means no limit.
    impl_->drawLaidOutText(laidOutPart(text, storage, cut), r, std::max(0, maxLines));
}

void Context::drawText(std::string_view text, const Rect& rect, const TextStyle& style) {
    // The style's font and colour cover the whole string, and its paragraph settings become the
    // paragraph style.
    AttributedString s(text, style.font, style.color);
    ParagraphStyle p;
    p.alignment = style.alignment;
    p.lineBreakMode = style.lineBreakMode;
    p.lineSpacing = style.lineSpacing;
    s.setParagraphStyle(p);
    drawText(s, rect, style.maxLines);
}

void Context::drawText(std::string_view text, Point at, const Font& font, const Color& color) {
    const AttributedString s(text, font, color);
    if (s.empty()) return;
    AttributedString storage;
    bool cut = false;
    const double unbounded = std::numeric_limits<double>::infinity();
    // The infinite box leaves drawKeptText with no height to fit, so no lines are fitted or cut.
    impl_->drawLaidOutText(laidOutPart(s, storage, cut), Rect(at.x, at.y, unbounded, unbounded), 0);
}

}  // namespace gfx
