#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "kit/GrowingCommentBar.h"

class CommentInputVidOraXiangQing;

// Both answers are optional: a delegate answers one by also deriving from its interface below,
// and the bar asks (dynamic_cast) before each call.
class CommentInputVidOraXiangQingDelegate {
public:
    virtual ~CommentInputVidOraXiangQingDelegate() = default;
};

// commentInputView:sendMessage:
class CommentInputVidOraXiangQingSendMessage {
public:
    virtual ~CommentInputVidOraXiangQingSendMessage() = default;
    virtual void commentInputViewSendMessage(ui::TextView& textView, const std::string& text) = 0;
};

// commentInputView:changedFrameHeight:prevFrameHeight:
class CommentInputVidOraXiangQingChangedFrameHeight {
public:
    virtual ~CommentInputVidOraXiangQingChangedFrameHeight() = default;
    virtual void commentInputViewChangedFrameHeight(CommentInputVidOraXiangQing& inputView, float frameHeight,
                                                    float prevFrameHeight) = 0;
};

// The growing comment bar of the contest-entry screens: placed at a given origin, cut at
// `maxTextLength` UTF-16 units (400 unless set), and sending on return without ending the
// editing (the screen hides the keyboard itself).
class CommentInputVidOraXiangQing : public GrowingCommentBar {
public:
    static constexpr const char* kDefaultHint = "我也来说两句...";
    static constexpr int64_t kDefaultMaxTextLength = 400;

    // initWithOrigin:
    explicit CommentInputVidOraXiangQing(const gfx::Point& origin);

    ui::TextView& textViewInput() const { return textView(); }
    void setDelegate(std::weak_ptr<CommentInputVidOraXiangQingDelegate> delegate) { delegate_ = std::move(delegate); }
    std::shared_ptr<CommentInputVidOraXiangQingDelegate> delegate() const { return delegate_.lock(); }
    // 0 means "not set" and becomes 400 when first read.
    int64_t maxTextLength();
    void setMaxTextLength(int64_t length) { maxTextLength_ = length; }

    const char* typeName() const override { return "CommentInputVidOraXiangQing"; }

    // An edit that would take the text past the limit is made as the cut text instead, before
    // the text view takes it: a long paste is never laid out or measured whole.
    bool shouldChangeTextInRange(ui::TextView& textView, gfx::TextRange range, const std::string& replacement) override;

protected:
    void willApplyChangeRule(ui::TextView& textView) override;
    double measuringFontSize() const override;
    void sendMessage(ui::TextView& textView, const std::string& text) override;
    void changedFrameHeight(float frameHeight, float prevFrameHeight) override;

private:
    std::weak_ptr<CommentInputVidOraXiangQingDelegate> delegate_;
    int64_t maxTextLength_ = 0;
    bool applyingCut_ = false;
};
