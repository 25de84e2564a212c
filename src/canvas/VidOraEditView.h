#pragma once
#include <cstdint>
#include <memory>

#include "platform/gfx/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/View.h"

class JEditView;
namespace base {
class Timer;
}
namespace canvas {
class MergeLayerPictures;
}

// The canvas the editors decorate: the photo, the frame picture over it and, on top, the
// layer view with the stickers and speech bubbles; all three cover the canvas.
class VidOraEditView : public ui::View {
public:
    // At most this many sticker layers; text frames are not limited.
    static constexpr int64_t kMaxExpressions = 11;
    static constexpr const char* kLimitMessage = "不能再添加了";

    explicit VidOraEditView(const gfx::Rect& frame = {});
    ~VidOraEditView() override;

    void setPictureImage(const gfx::Image& image);
    // No picture removes the frame.
    void setRahmenImage(const gfx::Image& image);
    // Adds a sticker layer unless the canvas holds its 11 already; then it shows
    // "不能再添加了" over the canvas for 1.0 s. No picture adds nothing.
    void addExpression(const gfx::Image& image);
    // Adds a speech-bubble text frame of style 1 to 8 on top; any other number adds nothing.
    void addTextDialog(int64_t mode);
    // No layer shows handles or outlines afterwards (what a merge wants).
    void clearAllEditMode();
    // Removes every layer and the frame picture; the photo stays.
    void clearAll();

    const std::shared_ptr<JEditView>& jEditView() const { return jEditView_; }
    void setJEditView(std::shared_ptr<JEditView> view) { jEditView_ = std::move(view); }
    const std::shared_ptr<ui::ImageView>& backPictureImageView() const { return backPictureImageView_; }
    void setBackPictureImageView(std::shared_ptr<ui::ImageView> view) { backPictureImageView_ = std::move(view); }
    const std::shared_ptr<ui::ImageView>& rahmenImageView() const { return rahmenImageView_; }
    void setRahmenImageView(std::shared_ptr<ui::ImageView> view) { rahmenImageView_ = std::move(view); }

    // The layer pictures the merge keeps from one merge of this canvas for the next.
    canvas::MergeLayerPictures& mergeLayerPictures() { return *mergeLayerPictures_; }
    // The size the editor merges this canvas at. Once an edit of the layers has ended and
    // kMergePicturesDelay seconds went by without another, the layer pictures of that merge
    // are drawn (canvas::prepareMergePictures), so that "下一步" only composites them. An
    // empty size draws none ahead (the default).
    void setMergePixelSize(int width, int height);
    static constexpr double kMergePicturesDelay = 0.3;

    const char* typeName() const override { return "VidOraEditView"; }

private:
    void scheduleMergePictures();

    std::unique_ptr<canvas::MergeLayerPictures> mergeLayerPictures_;
    int mergeWidth_ = 0;
    int mergeHeight_ = 0;
    std::shared_ptr<base::Timer> mergePicturesTimer_;
    std::shared_ptr<JEditView> jEditView_;
    std::shared_ptr<ui::ImageView> backPictureImageView_;
    std::shared_ptr<ui::ImageView> rahmenImageView_;
};
