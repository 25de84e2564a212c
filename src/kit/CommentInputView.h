#pragma once
#include <memory>
#include <string>

#include "kit/GrowingCommentBar.h"

namespace ui {
class ViewController;
}

class CommentInputView;

// Both answers are required.
class CommentInputViewDelegate {
public:
    virtual ~CommentInputViewDelegate() = default;
    // CommentInputView:sendMessage: — the text view and its text trimmed at both ends.
    virtual void CommentInputViewSendMessage(ui::TextView& textView, const std::string& text) = 0;
    // CommentInputView:changedFrameHeight:prevFrameHeight:
    virtual void CommentInputViewChangedFrameHeight(CommentInputView& inputView, float frameHeight,
                                                    float prevFrameHeight) = 0;
};

// The growing comment bar of the post detail and the comic-group reader, made at the bottom
// of the screen: (0, screen height − 50, screen width, 50).
class CommentInputView : public GrowingCommentBar {
public:
    static constexpr const char* kDefaultHint = "输入评论...";

    // initWithSuperVC:
    explicit CommentInputView(const std::shared_ptr<ui::ViewController>& superVC);

    ui::TextView& TextViewInput() const { return textView(); }
    std::shared_ptr<ui::ViewController> superVC() const { return superVC_.lock(); }
    void setDelegate(std::weak_ptr<CommentInputViewDelegate> delegate) { delegate_ = std::move(delegate); }
    std::shared_ptr<CommentInputViewDelegate> delegate() const { return delegate_.lock(); }

    const char* typeName() const override { return "CommentInputView"; }

protected:
    void sendMessage(ui::TextView& textView, const std::string& text) override;
    void changedFrameHeight(float frameHeight, float prevFrameHeight) override;

private:
    std::weak_ptr<ui::ViewController> superVC_;
    std::weak_ptr<CommentInputViewDelegate> delegate_;
};
