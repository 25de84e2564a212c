#pragma once
#include <memory>

#include "canvas/JTextFrameView.h"

// Style 3: a rounded white box with a thick coral outline and a filled coral tail.
class JTextFramePinkCornerModel : public JTextFrameView {
public:
    static std::shared_ptr<JTextFramePinkCornerModel> generateTextFrame();
    void initWithFrame(const gfx::Rect& frame) override;
    void draw(gfx::Context& context, const gfx::Rect& rect) override;
    // Adds a closed rounded rectangle of corner radius `radius` to the context's path.
    static void CGContextAddRoundRect(gfx::Context& context, const gfx::Rect& rect, double radius);
    int64_t styleNumber() const override { return 3; }
    const char* typeName() const override { return "JTextFramePinkCornerModel"; }

protected:
    // The text view's rounded corners, set once: drawing only reads the views (a merge draws
    // them on several threads at once).
    void styleTextView() override;
};
