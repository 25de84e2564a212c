#pragma once
#include <memory>
#include <string>

#include "kit/GrowingCommentBar.h"

namespace ui {
class ViewController;
}

class ComicCommentInput;

// The same two answers as CommentInputViewDelegate, both required.
class ComicCommentInputDelegate {
public:
    virtual ~ComicCommentInputDelegate() = default;
    virtual void CommentInputViewSendMessage(ui::TextView& textView, const std::string& text) = 0;
    virtual void CommentInputViewChangedFrameHeight(ComicCommentInput& inputView, float frameHeight,
                                                    float prevFrameHeight) = 0;
};

// The growing comment bar of the comic-group reader, made at the bottom of the given screen's
// view: (0, view height − 50, screen width, 50).
class ComicCommentInput : public GrowingCommentBar {
public:
    static constexpr const char* kDefaultHint = "输入评论...";

    // initWithSuperVC:
    explicit ComicCommentInput(const std::shared_ptr<ui::ViewController>& superVC);

    ui::TextView& TextViewInput() const { return textView(); }
    std::shared_ptr<ui::ViewController> superVC() const { return superVC_.lock(); }
    void setDelegate(std::weak_ptr<ComicCommentInputDelegate> delegate) { delegate_ = std::move(delegate); }
    std::shared_ptr<ComicCommentInputDelegate> delegate() const { return delegate_.lock(); }

    const char* typeName() const override { return "ComicCommentInput"; }

protected:
    void sendMessage(ui::TextView& textView, const std::string& text) override;
    void changedFrameHeight(float frameHeight, float prevFrameHeight) override;

private:
    std::weak_ptr<ui::ViewController> superVC_;
    std::weak_ptr<ComicCommentInputDelegate> delegate_;
};
