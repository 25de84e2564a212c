#pragma once
#include <memory>

#include "canvas/JTextFrameView.h"

// Style 2: plain white text on the photo, no bubble and no tail; a thin black border shows
// around the text box while the frame is in edit mode.
class JTextFrameModelNone : public JTextFrameView {
public:
    static std::shared_ptr<JTextFrameModelNone> generateTextFrame();
    void initWithFrame(const gfx::Rect& frame) override;
    void draw(gfx::Context& context, const gfx::Rect& rect) override;
    void showEditMode(bool show) override;
    bool textViewShouldBeginEditing(ui::TextView& textView) override;
    bool shouldChangeTextInRange(ui::TextView& textView, gfx::TextRange range, const std::string& replacement) override;
    void textViewDidChange(ui::TextView& textView) override;
    int64_t styleNumber() const override { return 2; }
    const char* typeName() const override { return "JTextFrameModelNone"; }

protected:
    void styleTextView() override;
    bool keepsTailHandle() const override { return false; }
    double rowHeight() const override { return 22; }
};
