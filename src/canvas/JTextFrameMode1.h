#pragma once
#include <memory>

#include "canvas/JTextFrameView.h"

// Style 1: a square white bubble with a thick black outline and a white tail outlined in black.
class JTextFrameMode1 : public JTextFrameView {
public:
    static std::shared_ptr<JTextFrameMode1> generateTextFrame();
    void initWithFrame(const gfx::Rect& frame) override;
    void draw(gfx::Context& context, const gfx::Rect& rect) override;
    int64_t styleNumber() const override { return 1; }
    const char* typeName() const override { return "JTextFrameMode1"; }

protected:
    void styleTextView() override;
    // Measures rows with its own face while it shows the text in the common one.
    gfx::Font measuringFont() const override;
};
