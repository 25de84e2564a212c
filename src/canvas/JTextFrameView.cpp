/*
 * Base class for all bubble styles: a view holding a text view, a delete handle and a tail handle
 * (zoomImageView_), laid out from one JTextFramePoint. A style's generateTextFrame calls
 * initWithFrame, which creates the subviews, and then setUpTextFrame, which needs an owning
 * shared_ptr for shared_from_this and sets the first geometry. Each change of geometry goes
 * through setPoint. Touches run isLatchAtLocation, then latchMovedAtLocation per move, then
 * latchEndedAtLocation, sharing latchType_, lastLocation_ and isMoved_; text changes resize the
 * box through setRowCount.
 */
#include "canvas/JTextFrameView.h"

#include <cmath>

#include "canvas/JEditView.h"
#include "canvas/JTextFrameMode1.h"
#include "canvas/JTextFrameModelNone.h"
#include "canvas/JTextFramePicCatCornerModel.h"
#include "canvas/JTextFramePicCornerModel.h"
#include "canvas/JTextFramePicDogCornerModel.h"
#include "canvas/JTextFramePicEggCornerModel.h"
#include "canvas/JTextFramePicWowCornerModel.h"
#include "canvas/JTextFramePinkCornerModel.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Text.h"
#include "platform/base/Weak.h"
#include "platform/gfx/Context.h"
#include "platform/gfx/TextMeasurer.h"

std::string JTextFrameView::textAfterChange(const ui::TextView& textView, gfx::TextRange range,
                                            const std::string& replacement) {
    const std::size_t length = textView.textLength();
    const std::size_t start = std::min(range.location, length);
    // Range is clamped into the text: length 10, range {4, 3} and replacement "ab" give the first
    // 4 units, "ab", then the units from 7 on.
    const std::size_t end = std::min(start + range.length, length);
    // Each part as far as it can reach into the laid-out part (and a character more).
    const std::size_t reach = gfx::kMaxLaidOutUnits + 2;
    std::string text = textView.textInRange({0, std::min(start, reach)});
    if (start < reach) {
        text += base::prefixUtf16(replacement, reach);
        text += textView.textInRange({end, reach});
    }
    return std::string(gfx::laidOutSource(text));
}

JTextFrameView::JTextFrameView() = default;

JTextFrameView::~JTextFrameView() = default;

// Modes 2 to 8 match the styleNumber of the style they build; any other value yields nullptr.
std::shared_ptr<JTextFrameView> JTextFrameView::customTextFrameViewWithMode(int64_t mode) {
    switch (mode) {
        case 1: return JTextFrameMode1::generateTextFrame();
        case 2: return JTextFrameModelNone::generateTextFrame();
        case 3: return JTextFramePinkCornerModel::generateTextFrame();
        case 4: return JTextFramePicCornerModel::generateTextFrame();
        case 5: return JTextFramePicEggCornerModel::generateTextFrame();
        case 6: return JTextFramePicDogCornerModel::generateTextFrame();
        case 7: return JTextFramePicCatCornerModel::generateTextFrame();
        case 8: return JTextFramePicWowCornerModel::generateTextFrame();
        default: return nullptr;
    }
}

void JTextFrameView::initWithFrame(const gfx::Rect& frame) {
    View::setFrame(frame);
    mTextView_ = std::make_shared<ui::TextView>(gfx::Rect(0, 0, frame.width(), frame.height()));
    deleteImageView_ = std::make_shared<ui::ImageView>(gfx::Image::named("JdeleteBtn"));
    zoomImageView_ = std::make_shared<ui::ImageView>(gfx::Image::named("JzoomBtn"));
    addSubview(mTextView_);
    addSubview(deleteImageView_);
    addSubview(zoomImageView_);
}

void JTextFrameView::setUpTextFrame() {
    setBackgroundColor(gfx::Color::clear());
    setOpaque(false);
    prepareCornerPictures();
    firstInput_ = true;
    arrayTriggerredSize_ = 20;
    offset_ = 33;
    mTextView_->setText(kPlaceholderText);
    mTextView_->setFont(gfx::Font::named(kTextFontName, kTextFontSize));
    mTextView_->setTextAlignment(gfx::TextAlignment::Center);
    auto self = std::static_pointer_cast<JTextFrameView>(shared_from_this());
    mTextView_->setDelegate(std::weak_ptr<ui::TextViewDelegate>(std::shared_ptr<ui::TextViewDelegate>(self)));
    styleTextView();
    setShouldEdit(false);
    const double w = bounds().width(), h = bounds().height(), o = offset_;
    // Creation geometry inset by offset_: a 300×200 frame gives p1 (33, 33), p2 (267, 33), p3 (33,
    // 100), p4 (267, 100) and the tip p5 (33, 167).
    op_ = JTextFramePoint{{o, o}, {w - o, o}, {o, h / 2}, {w - o, h / 2}, {o, h - o}};
    if (!keepsTailHandle()) zoomImageView_->removeFromSuperview();
    setPoint(op_);
    setUp_ = true;
}

void JTextFrameView::setFrame(const gfx::Rect& frame) {
    View::setFrame(frame);
    // Each frame change after setup lays the bubble out again from op_, the creation geometry, not
    // from the current point_.
    if (setUp_) setPoint(op_);
}

void JTextFrameView::showEditMode(bool show) {
    zoomImageView_->setHidden(!show);
    deleteImageView_->setHidden(!show);
}

gfx::Rect JTextFrameView::textFremeRect() const {
    return {point_.p1.x, point_.p1.y, point_.p2.x - point_.p1.x, point_.p4.y - point_.p2.y};
}

void JTextFrameView::setPoint(const JTextFramePoint& point) {
    point_ = point;
    if (!isPointValid(point)) return;
    setNeedsDisplay();
    const gfx::Rect textRect = textFremeRect();
    mTextView_->setFrame(textRect);
    const double w = deleteImageView_->frame().width();
    // Delete handle sits up-left of p1, overlapping the corner by 2: a 30-point handle is centred
    // at (p1.x - 13, p1.y - 13).
    deleteImageView_->setCenter({point_.p1.x - w / 2 + 2, point_.p1.y - w / 2 + 2});
    const gfx::Point c0 = zoomImageView_->center();
    zoomImageView_->setCenter(point_.p5);
    // A tail handle that would cover the text box is not left on p5: in a text drag it keeps its
    // stored offset from the box centre; otherwise it stays where it was and that offset is
    // recorded.
    if (zoomImageView_->frame().intersects(textRect)) {
        const gfx::Point m{(point_.p1.x + point_.p2.x) / 2, (point_.p1.y + point_.p3.y) / 2};
        if (latchType_ == kLatchText) {
            zoomImageView_->setCenter(m + zoomOffset_);
        } else {
            zoomImageView_->setCenter(c0);
            zoomOffset_ = c0 - m;
        }
    }
}

bool JTextFrameView::isLatchAtLocation(gfx::Point p) {
    setShouldEdit(false);
    lastLocation_ = p;
    const gfx::Point q = convertPointFromView(p, superview().get());
    const double a = arrayTriggerredSize_;
    // Tested in order, so the 40×40 delete area around p1 wins over the tail handle and the text
    // box where they overlap.
    if (gfx::Rect(point_.p1.x - a, point_.p1.y - a, 2 * a, 2 * a).contains(q)) {
        latchType_ = kLatchDelete;
    } else if (zoomImageView_->frame().contains(q)) {
        // Tested also while the handle is hidden or out of the view tree.
        latchType_ = kLatchTail;
    } else if (textFremeRect().contains(q)) {
        latchType_ = kLatchText;
    } else {
        latchType_ = kLatchNone;
        return false;
    }
    showEditMode(true);
    return true;
}

void JTextFrameView::latchMovedAtLocation(gfx::Point p) {
    isMoved_ = true;
    if (latchType_ == kLatchTail) {
        JTextFramePoint g = point_;
        g.p5 = p;
        setPoint(g);
    } else if (latchType_ == kLatchText) {
        // A text drag moves all five points, tip included, by the step since the last event; a
        // delete latch moves nothing.
        const gfx::Point d = p - lastLocation_;
        JTextFramePoint g = point_;
        g.p1 = g.p1 + d;
        g.p2 = g.p2 + d;
        g.p3 = g.p3 + d;
        g.p4 = g.p4 + d;
        g.p5 = g.p5 + d;
        setPoint(g);
    }
    lastLocation_ = p;
}

void JTextFrameView::latchEndedAtLocation(gfx::Point p) {
    // Saved first: isLatchAtLocation below overwrites latchType_.
    const int64_t type = latchType_;
    if (type == kLatchText && !isMoved_) {
        setShouldEdit(true);
    } else if (type == kLatchDelete && isLatchAtLocation(p)) {
        mTextView_->resignFirstResponder();
        setHidden(true);
        auto self = std::static_pointer_cast<JTextFrameView>(shared_from_this());
        base::RunLoop::main().after(kRemoveDelay, [weak = std::weak_ptr<JTextFrameView>(self)] {
            if (auto frame = weak.lock()) frame->removeSelf();
        });
    }
    isMoved_ = false;
    latchType_ = kLatchNone;
}

void JTextFrameView::removeSelf() { removeFromSuperview(); }

void JTextFrameView::setShouldEdit(bool shouldEdit) {
    shouldEdit_ = shouldEdit;
    mTextView_->setUserInteractionEnabled(shouldEdit);
    if (shouldEdit) {
        mTextView_->becomeFirstResponder();
    } else {
        mTextView_->resignFirstResponder();
    }
}

void JTextFrameView::textViewDidEndEditing(ui::TextView& textView) {
    shouldEdit_ = false;
    textView.setUserInteractionEnabled(false);
}

bool JTextFrameView::textViewShouldBeginEditing(ui::TextView& textView) {
    // The first allowed edit clears the placeholder once; while shouldEdit_ is false, editing is
    // refused.
    if (shouldEdit_ && firstInput_) {
        textView.setText("");
        firstInput_ = false;
    }
    return shouldEdit_;
}

gfx::Font JTextFrameView::measuringFont() const { return gfx::Font::named(kTextFontName, kTextFontSize); }

uint64_t JTextFrameView::widthRows(const std::string& text) const {
    const double width = gfx::TextMeasurer::current()->singleLineSize(text, measuringFont()).width;
    const double line = mTextView_->bounds().width() - 2 * gfx::kLineFragmentPadding;
    const float rows = std::ceil(static_cast<float>(width / line));
    // A box narrower than its padding has no room for a row: keep to what fits the type.
    if (!(rows > 0) || !std::isfinite(rows)) return 0;
    return static_cast<uint64_t>(rows);
}

uint64_t JTextFrameView::contentRows() const {
    const double lineHeight = mTextView_->font().lineHeight();
    if (!(lineHeight > 0)) return 0;
    return static_cast<uint64_t>(mTextView_->contentSize().height / lineHeight);
}

bool JTextFrameView::shouldChangeTextInRange(ui::TextView& textView, gfx::TextRange range,
                                             const std::string& replacement) {
    const std::string t = textAfterChange(textView, range, replacement);
    const uint64_t rowsByWidth = widthRows(t);
    const uint64_t rowsByContent = contentRows();
    // lineAgg_ goes up by one when "\n" is typed at a caret and down by one when "\n" replaces a
    // selection; other text leaves it alone.
    const bool newLine = replacement == "\n";
    if (newLine) lineAgg_ += range.length == 0 ? 1 : -1;
    // While non-zero, rows follow the laid-out content plus the row an inserted newline adds;
    // otherwise they follow the width of the text after the change. The change is always allowed.
    if (lineAgg_ != 0) {
        setRowCount(rowsByContent + (newLine && range.length == 0 ? 1 : 0));
    } else {
        setRowCount(rowsByWidth);
    }
    return true;
}

void JTextFrameView::textViewDidChange(ui::TextView& textView) {
    if (lineAgg_ != 0) setRowCount(contentRows());
    if (auto* layers = dynamic_cast<JEditView*>(superview().get())) layers->layersEdited();
}

void JTextFrameView::setRowCount(uint64_t rowCount) {
    if (rowCount == rowCount_) return;
    rowCount_ = rowCount;
    JTextFramePoint g = point_;
    const double oldBottom = g.p3.y;
    // Box grows down from p1.y with 14 points besides the rows: p1.y 33 and 3 rows of 22 give a
    // bottom at 113.
    const double newBottom = g.p1.y + static_cast<double>(rowCount) * rowHeight() + 14;
    g.p3.y = newBottom;
    g.p4.y = newBottom;
    // The tip moves by the same amount as the bottom, up or down, only when it lies below the old
    // bottom and its handle's top would be above the new one.
    if (g.p5.y > oldBottom && g.p5.y - zoomImageView_->frame().height() / 2 < newBottom) {
        g.p5.y = g.p5.y + newBottom - oldBottom;
    }
    setPoint(g);
}

void JTextFrameView::tailBase(const JTextFramePoint& point, double halfLength, gfx::Point& a, gfx::Point& b) {
    const gfx::Point m{(point.p1.x + point.p2.x) / 2, (point.p1.y + point.p3.y) / 2};
    // Base points lie halfLength either side of the box centre m, perpendicular to m→p5: a tip at
    // 45° down-right (k 1, q -1) with halfLength 12 gives d ≈ 8.49 and a = (m.x + 8.49, m.y -
    // 8.49).
    const double k = (point.p5.y - m.y) / (point.p5.x - m.x);
    const double q = -1 / k;
    const double d = std::sqrt(static_cast<float>(halfLength * halfLength / (q * q + 1)));
    a = {m.x + d, m.y + q * d};
    b = {m.x - d, m.y - q * d};
    // A tip on the centre itself (0 / 0) has no direction: draw it as a level tip.
    if (std::isnan(a.x)) {
        a.x = m.x;
        b.x = m.x;
    }
    // A tip level with the centre makes q infinite and a.y NaN: the base becomes vertical and 24
    // long, whatever halfLength is.
    if (std::isnan(a.y)) {
        a.y = m.y + 12;
        b.y = m.y - 12;
    }
}

// Only builds the closed triangle path; the caller sets colours and fills or strokes it.
void JTextFrameView::addTail(gfx::Context& context, double halfLength) const {
    gfx::Point a, b;
    tailBase(point_, halfLength, a, b);
    context.beginPath();
    context.moveTo(a.x, a.y);
    context.addLineTo(b.x, b.y);
    context.addLineTo(point_.p5.x, point_.p5.y);
    context.closePath();
}

gfx::Image JTextFrameView::prepareCornerPicture(std::string_view name) {
    const gfx::Image picture = gfx::Image::named(name);
    // A missing picture or failed context yields an empty image, which drawCornerPicture skips.
    if (!picture) return {};
    // Redrawing the bitmap with the DownMirrored orientation into a new scale-1 context bakes the
    // flip into the returned image's pixels.
    const gfx::Image wrapped(picture.bitmap(), 1.0, gfx::ImageOrientation::DownMirrored);
    auto context = gfx::Context::create(wrapped.size(), 1.0);
    if (!context) return {};
    context->drawImage(wrapped, gfx::Rect({0, 0}, wrapped.size()));
    return context->makeImage();
}

void JTextFrameView::drawCornerPicture(gfx::Context& context, const gfx::Image& picture, const gfx::Rect& square) {
    if (picture) context.drawRawBitmap(picture, square);
}
