#pragma once
#include <functional>
#include <cstdint>

#include "platform/gfx/Image.h"
#include "platform/ui/View.h"

// The layer view of the canvas: its subviews are the layers (sticker layers and text
// frames), the newest on top. It numbers the layers with tags and routes every touch to the
// topmost layer that claims it (the latched layer). It draws nothing of its own.
class JEditView : public ui::View {
public:
    explicit JEditView(const gfx::Rect& frame = {});
    ~JEditView() override;

    // Adds a sticker layer centred on the layer view, on top, with the next tag. No limit
    // here; a missing picture adds nothing.
    void addExpression(const gfx::Image& image);
    // The number of sticker layers (text frames are not counted).
    int64_t getExpressionsCount() const;
    // Adds a text frame of `mode` (1 to 8) covering the layer view, on top, with the next
    // tag. Any other number adds nothing.
    void addTextFrame(int64_t mode);
    // Every layer hides its handles.
    void clearAllEditMode();
    // Removes every subview, layer or not. Tags keep counting.
    void clearAll();
    // The latch search: the topmost layer claiming `point` becomes the latched layer.
    void checkLatch(gfx::Point point);
    static double distanceBetweenPoints(gfx::Point a, gfx::Point b);

    void touchesBegan(const ui::TouchSet& touches, const ui::Event& event) override;
    void touchesMoved(const ui::TouchSet& touches, const ui::Event& event) override;
    void touchesEnded(const ui::TouchSet& touches, const ui::Event& event) override;

    gfx::Point touchBeginPoint() const { return touchBeginPoint_; }
    void setTouchBeginPoint(gfx::Point point) { touchBeginPoint_ = point; }
    // Kept for the first-generation editor; the layer view never draws it.
    const gfx::Image& backgroundImage() const { return backgroundImage_; }
    void setBackgroundImage(const gfx::Image& image) { backgroundImage_ = image; }
    int64_t stag() const { return stag_; }
    void setStag(int64_t stag) { stag_ = stag; }
    int64_t currentLatchedTag() const { return currentLatchedTag_; }
    void setCurrentLatchedTag(int64_t tag) { currentLatchedTag_ = tag; }

    // Told whenever an edit of the layers ends (a touch on them released, a layer added, a
    // text typed into): the canvas draws its next merge's layer pictures then.
    void setLayersEditedHandler(std::function<void()> handler) { layersEdited_ = std::move(handler); }
    void layersEdited() const {
        if (layersEdited_) layersEdited_();
    }

    const char* typeName() const override { return "JEditView"; }

private:
    void addLayer(const std::shared_ptr<ui::View>& layer);

    std::function<void()> layersEdited_;

    gfx::Point touchBeginPoint_;
    gfx::Image backgroundImage_;
    int64_t stag_ = 0;
    int64_t currentLatchedTag_ = 0;
    bool leftSlop_ = false;  // the current touch has been more than 5 points from where it went down
};
