#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/gfx/AffineTransform.h"
#include "platform/gfx/AttributedString.h"
#include "platform/gfx/Color.h"
#include "platform/gfx/Font.h"
#include "platform/gfx/Geometry.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/Path.h"
#include "platform/gfx/PlacedPicture.h"

namespace gfx {

enum class DrawMode { Fill, EvenOddFill, Stroke, FillStroke, EvenOddFillStroke };
enum class LineCap { Butt, Round, Square };
enum class LineJoin { Miter, Round, Bevel };

// Plain-text drawing attributes.
struct TextStyle {
    Font font = Font::system(17);
    Color color = Color::black();
    TextAlignment alignment = TextAlignment::Left;
    LineBreakMode lineBreakMode = LineBreakMode::WordWrap;
    double lineSpacing = 0;
    int maxLines = 0;  // 0: as many as fit the rectangle's height
};

// A drawing surface in points, y down, origin top-left, over a bitmap of
// ceil(size × scale) pixels. Everything views draw goes through it, and rendering a view tree
// is: for each view save, concat its transform, clip, (group for alpha), draw, recurse,
// restore.
//
// Global alpha, colours, line settings and the current path are saved and restored together
// with the transform and clip. Fills with a pattern colour tile the pattern picture from the
// origin of the current coordinate space. One Context belongs to one thread at a time.
class Context {
public:
    // nullptr when the pixel size is empty or beyond the caps. An opaque context starts
    // black and its pictures have no transparency (cleared areas show black).
    static std::unique_ptr<Context> create(Size size, double scale = 1.0, bool opaque = false);
    // Draws into caller-owned premultiplied ARGB32 pixels (the window's surface); they must
    // outlive the context. nullptr for invalid sizes.
    static std::unique_ptr<Context> wrapPixels(std::uint8_t* data, int pixelWidth, int pixelHeight, int stride,
                                               double scale);
    // The pixels `draw` would mark when drawn under `userToPixels` (a box around them, found by
    // recording the drawing, not by drawing it); null when it marks none.
    static Rect measureInk(const AffineTransform& userToPixels, const std::function<void(Context&)>& draw);
    ~Context();
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    Size size() const;
    double scale() const;
    int pixelWidth() const;
    int pixelHeight() const;
    bool isOpaque() const;
    // What the drawing is for: a screen (a window's frame, a screenshot) also shows the marks of
    // interaction — carets, selections, focus; a picture (the default: a merged comic, a
    // rendered view) holds content only, whatever state the views are in.
    bool isDrawingToScreen() const;
    void setDrawingToScreen(bool screen);
    // A copy of the pixels as a picture of this context's scale (drawing may go on).
    Image makeImage() const;

    // ---- state
    void save();
    void restore();
    void translateBy(double dx, double dy);
    void rotateBy(double radians);
    void scaleBy(double sx, double sy);
    void concat(const AffineTransform& transform);
    // Current transform from user space to the context's points (the pixel scale excluded).
    AffineTransform ctm() const;
    // Current transform from user space to the context's pixels (what placeImage takes).
    AffineTransform pixelTransform() const;
    void clipToRect(const Rect& rect);
    void clipToPath(const Path& path, FillRule rule = FillRule::Winding);
    void clipToRoundedRect(const Rect& rect, double radius, unsigned corners = RectCornerAll);
    // Bounding box of the clip in user space.
    Rect clipBoundingBox() const;
    // Multiplies every later drawing's alpha (images, fills, strokes, text).
    void setAlpha(double alpha);
    double alpha() const;
    // Draws everything until the matching end into a separate layer, then composites it at
    // `alpha`: a half-transparent view with overlapping children looks like one sheet.
    // Groups nest; each begin saves state and its end restores it.
    void beginTransparencyGroup();
    void endTransparencyGroup(double alpha = 1.0);

    void setFillColor(const Color& color);
    void setStrokeColor(const Color& color);
    const Color& fillColor() const;
    const Color& strokeColor() const;
    void setLineWidth(double width);
    void setLineCap(LineCap cap);
    void setLineJoin(LineJoin join);
    // Empty lengths: solid lines.
    void setLineDash(double phase, const std::vector<double>& lengths);
    // Off gives hard edges (hairlines that must stay one pixel).
    void setShouldAntialias(bool on);

    // ---- shapes
    void fillRect(const Rect& rect);
    // Makes the rectangle fully transparent (black in an opaque context).
    void clearRect(const Rect& rect);
    void strokeRect(const Rect& rect);
    void fillEllipse(const Rect& rect);
    void strokeEllipse(const Rect& rect);
    void fillPath(const Path& path, FillRule rule = FillRule::Winding);
    void strokePath(const Path& path);
    // FillStroke fills first then strokes over the fill; for stroke-then-fill call
    // strokePath then fillPath.
    void drawPath(const Path& path, DrawMode mode);
    // A layer border: `width` drawn inside `bounds`, following the corner radius.
    void drawBorder(const Rect& bounds, double width, const Color& color, double cornerRadius = 0,
                    unsigned corners = RectCornerAll);
    // The blurred silhouette of `shape` in `color` (its alpha is the opacity), moved by
    // `offset`: what a layer shadow draws under the layer.
    void drawShadow(const Path& shape, const Color& color, Size offset, double blurRadius);

    // ---- the current path, the platform's path-building calls (consumed by fill/stroke)
    void beginPath();
    void moveTo(double x, double y);
    void addLineTo(double x, double y);
    void addCurveTo(double c1x, double c1y, double c2x, double c2y, double x, double y);
    void addQuadCurveTo(double cx, double cy, double x, double y);
    void addRect(const Rect& rect);
    void addEllipse(const Rect& rect);
    void addArc(double cx, double cy, double radius, double startAngle, double endAngle, bool clockwise);
    void addArcToPoint(double x1, double y1, double x2, double y2, double radius);
    void addPath(const Path& path);
    void closePath();
    void fillPath(FillRule rule = FillRule::Winding);
    void strokePath();
    void drawPath(DrawMode mode);
    void clipToCurrentPath(FillRule rule = FillRule::Winding);

    // ---- pictures
    // The picture shown upright (its orientation applied) stretched into `rect`; a
    // stretchable picture keeps its caps unscaled and stretches only the middle.
    void drawImage(const Image& image, const Rect& rect);
    // At its natural point size with the top-left corner at `at`.
    void drawImage(const Image& image, Point at);
    // The stored pixels, orientation ignored, the way the platform's low-level image call
    // lands in a top-left context: the first stored row at the *bottom* of `rect`. Drawing
    // recipes that add a (1, −1) flip around this call rely on it.
    void drawRawBitmap(const Image& image, const Rect& rect);
    // A picture placed for this context's pixels (placeImage with pixelTransform()),
    // composited over them where it was placed, under the clip and the alpha, whatever the
    // current transform.
    void drawPlacedPicture(const PlacedPicture& picture);
    // Tiles the picture at its point size from the current origin over `rect`.
    void drawTiledImage(const Image& image, const Rect& rect);
    // The picture stretched into `tile` and repeated from there along x and/or y, drawn only
    // inside `area` (and the clip): one fill of a repeating pattern however many tiles it
    // holds, through a copy of the picture scaled once to the tile's device pixels (kept in
    // ScaledPictures; none larger than the picture, which cairo enlarges as it draws, nor than
    // the area drawn, where cairo filters the picture itself). A tile less than a device pixel
    // wide (or high) shows as the picture's mean across it. Without either repeat it is
    // drawImage into `tile` under `area`.
    void drawTiledImage(const Image& image, const Rect& tile, const Rect& area, bool repeatX, bool repeatY);

    // Pictures painted by every context of this process so far: each drawImage (each cell of a
    // stretchable picture), raw bitmap, placed picture, pattern fill and tiled fill counts one.
    // Counted, not timed, for tests and benches.
    static std::uint64_t picturesPainted();

    // ---- text (pango; the same rules as PangoTextMeasurer)
    // Lines wrap at rect.width; from the top of `rect`, as many lines as fit its height (or
    // maxLines), the last one truncated as the paragraph's line-break mode says. The part of the
    // text within the caps is laid out (gfx::laidOutPart), and only lines that reach the clip
    // are drawn.
    void drawText(const AttributedString& text, const Rect& rect, int maxLines = 0);
    void drawText(std::string_view text, const Rect& rect, const TextStyle& style);
    // One line (explicit line breaks still break) with the line's top-left at `at`.
    void drawText(std::string_view text, Point at, const Font& font, const Color& color);

private:
    struct Impl;
    explicit Context(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace gfx
