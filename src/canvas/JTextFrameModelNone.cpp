/*
 * Draws a text frame with no visible bubble: the text view shows white text on a clear background,
 * and draw paints the text box in a clear colour. A 1-point black layer border marks the box only
 * while edit mode is on. Editing goes through the base class's row counting, but each change first
 * raises the row count to what the text's width needs, and returns early when the change leaves
 * the text empty.
 */
#include "canvas/JTextFrameModelNone.h"

#include "platform/gfx/Context.h"

std::shared_ptr<JTextFrameModelNone> JTextFrameModelNone::generateTextFrame() {
    auto frame = std::make_shared<JTextFrameModelNone>();
    frame->initWithFrame({0, 0, kCreationWidth, kCreationHeight});
    return frame;
}

void JTextFrameModelNone::initWithFrame(const gfx::Rect& frame) {
    JTextFrameView::initWithFrame(frame);
    setUpTextFrame();
}

void JTextFrameModelNone::styleTextView() {
    mTextView()->setTextColor(gfx::Color::white());
    mTextView()->setBackgroundColor(gfx::Color::clear());
    mTextView()->layer()->setBorderColor(gfx::Color::black());
    // Starts at 1 point; showEditMode later switches it between 1 and 0.
    mTextView()->layer()->setBorderWidth(1);
}

void JTextFrameModelNone::showEditMode(bool show) {
    JTextFrameView::showEditMode(show);
    mTextView()->layer()->setBorderWidth(show ? 1 : 0);
}

bool JTextFrameModelNone::textViewShouldBeginEditing(ui::TextView& textView) {
    // Like the base class, but also restores white as the text colour when the placeholder is
    // cleared on the first allowed edit.
    if (shouldEdit() && firstInput()) {
        textView.setText("");
        textView.setTextColor(gfx::Color::white());
        setFirstInput(false);
    }
    return shouldEdit();
}

bool JTextFrameModelNone::shouldChangeTextInRange(ui::TextView& textView, gfx::TextRange range,
                                                  const std::string& replacement) {
    // Emptying the text keeps the box at its height.
    if (textAfterChange(textView, range, replacement).empty()) return true;
    return JTextFrameView::shouldChangeTextInRange(textView, range, replacement);
}

void JTextFrameModelNone::textViewDidChange(ui::TextView& textView) {
    if (!textView.text().empty()) {
        const uint64_t rows = widthRows(textView.text());
        if (rows > rowCount()) setRowCount(rows);
    }
    JTextFrameView::textViewDidChange(textView);
}

void JTextFrameModelNone::draw(gfx::Context& context, const gfx::Rect&) {
    // The box is there but clear: only the white text shows on the photo.
    context.beginPath();
    context.addRect(textFremeRect());
    context.setStrokeColor(gfx::Color::clear());
    context.setFillColor(gfx::Color::clear());
    context.drawPath(gfx::DrawMode::FillStroke);
}
