#pragma once
#include <memory>
#include <string>

#include "platform/ui/TextView.h"
#include "platform/ui/View.h"

namespace ui {
class Button;
class Control;
class Label;
}  // namespace ui

class KeyBoardView;

// Both answers are required.
class keyBoardViewDelegate {
public:
    virtual ~keyBoardViewDelegate() = default;
    // keyBoardViewHide:textView: — the return key was pressed.
    virtual void keyBoardViewHide(KeyBoardView& keyBoardView, ui::TextView& textView) = 0;
    // textView: — the send button was tapped.
    virtual void textView(ui::TextView& textView) = 0;
};

// The older comment bar of the first-generation post detail: a text view with a send button
// at its right. When the text reaches the text view's width the bar grows once, by half its
// height plus 4 pt, 0.4 of the new height upwards; it takes back its saved frames when the
// text is shorter again. It measures with the default text attributes (no font) and tells
// nobody about its size, as it always has.
class KeyBoardView : public ui::View, public ui::TextViewDelegate {
public:
    static constexpr double kSendButtonWidth = 80;

    // initWithFrame: (then initTextView: with the same frame)
    explicit KeyBoardView(const gfx::Rect& frame);
    ~KeyBoardView() override;

    // The send button's target.
    void sendAction(ui::Control& sender);

    const std::shared_ptr<ui::TextView>& textView() const { return textView_; }
    const std::shared_ptr<ui::Label>& textLable() const { return textLable_; }
    const std::shared_ptr<ui::Button>& sendButton() const { return sendButton_; }
    void setDelegate(std::weak_ptr<keyBoardViewDelegate> delegate) { delegate_ = std::move(delegate); }
    std::shared_ptr<keyBoardViewDelegate> delegate() const { return delegate_.lock(); }
    double textViewWidth() const { return textViewWidth_; }
    bool isChange() const { return isChange_; }
    bool reduce() const { return reduce_; }
    const gfx::Rect& originalKey() const { return originalKey_; }
    const gfx::Rect& originalText() const { return originalText_; }

    // ---- the text view's delegate
    void textViewDidChange(ui::TextView& textView) override;
    bool shouldChangeTextInRange(ui::TextView& textView, gfx::TextRange range, const std::string& replacement) override;

    const char* typeName() const override { return "KeyBoardView"; }

private:
    class TextForwarder;
    void initTextView(const gfx::Rect& frame);

    std::shared_ptr<ui::TextView> textView_;
    std::shared_ptr<ui::Label> textLable_;
    std::shared_ptr<ui::Button> sendButton_;
    std::shared_ptr<TextForwarder> forwarder_;
    std::weak_ptr<keyBoardViewDelegate> delegate_;
    double textViewWidth_ = 0;
    bool isChange_ = false;
    bool reduce_ = false;
    gfx::Rect originalKey_;
    gfx::Rect originalText_;
};
