#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "canvas/JEditViewProtocol.h"
#include "canvas/JTextFramePoint.h"
#include "platform/gfx/Font.h"
#include "platform/gfx/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TextView.h"
#include "platform/ui/View.h"

namespace gfx {
class Context;
}

// A speech-bubble text frame: a text box the user types into, a bubble drawn around it in
// one of eight styles, a tail whose tip can be dragged, and a delete handle. The frame view
// covers the whole layer view; the bubble lives at the five points of `point`, in canvas
// points. This class carries everything the styles share; each style class gives its
// set-up values and its drawing.
class JTextFrameView : public ui::View, public JEditViewProtocol, public ui::TextViewDelegate {
public:
    // Kinds of latch.
    static constexpr int64_t kLatchText = 1;
    static constexpr int64_t kLatchDelete = 2;
    static constexpr int64_t kLatchTail = 3;
    static constexpr int64_t kLatchNone = 6;
    // The frame every style is made with, before the layer view gives it its bounds.
    static constexpr double kCreationWidth = 190;
    static constexpr double kCreationHeight = 140;
    // The placeholder every new frame shows until editing begins.
    static constexpr const char* kPlaceholderText = "点击开始编辑";
    static constexpr const char* kTextFontName = "FZKaTong-M19S";
    static constexpr double kTextFontSize = 19;
    // A frame waits this long between its delete release and leaving the canvas.
    static constexpr double kRemoveDelay = 1.0;

    JTextFrameView();
    ~JTextFrameView() override;

    // The text frame of a style number (1 to 8); nullptr for any other number.
    static std::shared_ptr<JTextFrameView> customTextFrameViewWithMode(int64_t mode);

    // The base set-up: the text view over `frame`, then the delete handle and the tail handle
    // at their pictures' sizes. Style classes go on with their own set-up.
    virtual void initWithFrame(const gfx::Rect& frame);
    // Sets the frame; once the frame is set up, the geometry goes back to the start geometry.
    void setFrame(const gfx::Rect& frame) override;
    virtual bool isPointValid(const JTextFramePoint& point) const { return true; }
    void showEditMode(bool show) override;

    bool isLatchAtLocation(gfx::Point point) override;
    void latchMovedAtLocation(gfx::Point point) override;
    void latchEndedAtLocation(gfx::Point point) override;
    // Takes the frame off the layer view.
    void removeSelf();
    // Text editing on or off: the text view takes touches and the keyboard, or neither.
    void setShouldEdit(bool shouldEdit);

    bool textViewShouldBeginEditing(ui::TextView& textView) override;
    bool shouldChangeTextInRange(ui::TextView& textView, gfx::TextRange range, const std::string& replacement) override;
    void textViewDidChange(ui::TextView& textView) override;
    // However editing ended (a touch elsewhere on the canvas, another input taking the
    // keyboard), the frame is out of editing: its text view takes no touches until a tap on
    // the box starts editing again.
    void textViewDidEndEditing(ui::TextView& textView) override;

    // Sizes the box for `rowCount` rows of text; it grows and shrinks downward only.
    void setRowCount(uint64_t rowCount);
    // Applies a geometry: text view, delete handle and tail handle follow it.
    void setPoint(const JTextFramePoint& point);
    // The text box of the current geometry.
    gfx::Rect textFremeRect() const;

    // ---- accessors
    double arrayTriggerredSize() const { return arrayTriggerredSize_; }
    void setArrayTriggerredSize(double size) { arrayTriggerredSize_ = size; }
    const std::shared_ptr<ui::TextView>& mTextView() const { return mTextView_; }
    int64_t latchType() const { return latchType_; }
    void setLatchType(int64_t type) { latchType_ = type; }
    const std::shared_ptr<ui::ImageView>& zoomImageView() const { return zoomImageView_; }
    const std::shared_ptr<ui::ImageView>& deleteImageView() const { return deleteImageView_; }
    bool isMoved() const { return isMoved_; }
    void setIsMoved(bool moved) { isMoved_ = moved; }
    bool shouldEdit() const { return shouldEdit_; }
    bool firstInput() const { return firstInput_; }
    void setFirstInput(bool first) { firstInput_ = first; }
    double offset() const { return offset_; }
    void setOffset(double offset) { offset_ = offset; }
    uint64_t rowCount() const { return rowCount_; }
    int64_t lineAgg() const { return lineAgg_; }
    void setLineAgg(int64_t lineAgg) { lineAgg_ = lineAgg; }
    gfx::Point lastLocation() const { return lastLocation_; }
    void setLastLocation(gfx::Point point) { lastLocation_ = point; }
    gfx::Point zoomOffset() const { return zoomOffset_; }
    void setZoomOffset(gfx::Point offset) { zoomOffset_ = offset; }
    const JTextFramePoint& point() const { return point_; }
    const JTextFramePoint& op() const { return op_; }
    void setOp(const JTextFramePoint& op) { op_ = op; }

    // The style number this frame was made for.
    virtual int64_t styleNumber() const = 0;

    // The base corners of a tail `halfLength` long each way from the box centre, across the
    // line to the tip. A tip level with the centre gives a vertical base 12 each way; a tip
    // on the centre itself has no direction and gets that same vertical base.
    static void tailBase(const JTextFramePoint& point, double halfLength, gfx::Point& a, gfx::Point& b);

protected:
    // The creation steps after the base set-up, the same for every style, with the style's
    // values from the hooks below.
    void setUpTextFrame();
    // Styles 5 to 8 load their corner pictures here.
    virtual void prepareCornerPictures() {}
    // The style's text colour, background and border, after the common text set-up.
    virtual void styleTextView() {}
    // Styles without a tail take the tail handle out of the view tree.
    virtual bool keepsTailHandle() const { return true; }
    // What row counting measures the text with.
    virtual gfx::Font measuringFont() const;
    // Points added to the box per text row.
    virtual double rowHeight() const { return 23; }

    // Rows the text takes on one line of the text view's width (0 for no text).
    uint64_t widthRows(const std::string& text) const;
    // The text view's text with `range` (UTF-16) replaced: the text as it will be, as far as it
    // is laid out (gfx::laidOutSource), so a keystroke in a long text costs what shows.
    static std::string textAfterChange(const ui::TextView& textView, gfx::TextRange range,
                                       const std::string& replacement);
    // Rows of the text view's content height.
    uint64_t contentRows() const;
    // Adds the closed tail triangle (base corners and tip) to the context's path.
    void addTail(gfx::Context& context, double halfLength) const;
    // A corner picture of the resources, flipped top to bottom into a bitmap of its own at
    // scale 1, so that the low-level bitmap call shows it upright; no picture when missing.
    static gfx::Image prepareCornerPicture(std::string_view name);
    // Draws a prepared corner picture into `square`; a missing one is skipped.
    static void drawCornerPicture(gfx::Context& context, const gfx::Image& picture, const gfx::Rect& square);

private:
    double arrayTriggerredSize_ = 20;
    std::shared_ptr<ui::TextView> mTextView_;
    int64_t latchType_ = kLatchNone;
    std::shared_ptr<ui::ImageView> zoomImageView_;
    std::shared_ptr<ui::ImageView> deleteImageView_;

    bool isMoved_ = false;
    bool shouldEdit_ = false;
    bool firstInput_ = true;
    double offset_ = 33;
    uint64_t rowCount_ = 0;
    int64_t lineAgg_ = 0;
    gfx::Point lastLocation_;
    gfx::Point zoomOffset_;
    JTextFramePoint point_;
    JTextFramePoint op_;
    bool setUp_ = false;
};
