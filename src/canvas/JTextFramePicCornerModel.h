#pragma once
#include <array>
#include <memory>

#include "canvas/JTextFrameView.h"

// Style 4: an octagonal bubble (the text box with its corners cut at 45°): a white band, a
// pale yellow face with a brown outline, a brown tick inside each cut corner and a white
// tail from the box centre to the tip.
class JTextFramePicCornerModel : public JTextFrameView {
public:
    static std::shared_ptr<JTextFramePicCornerModel> generateTextFrame();
    void initWithFrame(const gfx::Rect& frame) override;
    // The tail, then the bubble over its base.
    void draw(gfx::Context& context, const gfx::Rect& rect) override;
    // The band, the face with its outline and the four ticks.
    void drawCorner(gfx::Context& context);
    // The white band: the text box grown by 10, each corner cut 10 along both edges.
    std::array<gfx::Point, 8> bandVertices() const;
    // The face: the text box grown by 2, each corner cut 6.
    std::array<gfx::Point, 8> faceVertices() const;
    int64_t styleNumber() const override { return 4; }
    const char* typeName() const override { return "JTextFramePicCornerModel"; }

protected:
    void styleTextView() override;
};
