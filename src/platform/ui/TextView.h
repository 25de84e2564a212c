#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/gfx/AttributedString.h"
#include "platform/gfx/Font.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextInput.h"

namespace ui {

class TextView;

// Optional answers of a text view's delegate (it also hears the scroll view's calls).
class TextViewDelegate : public ScrollViewDelegate {
public:
    virtual bool textViewShouldBeginEditing(TextView& textView) { return true; }
    virtual void textViewDidBeginEditing(TextView& textView) {}
    virtual bool textViewShouldEndEditing(TextView& textView) { return true; }
    virtual void textViewDidEndEditing(TextView& textView) {}
    // `range` in UTF-16 units of the current text; `replacement` UTF-8 ("\n" for return).
    virtual bool shouldChangeTextInRange(TextView& textView, gfx::TextRange range, const std::string& replacement) {
        return true;
    }
    virtual void textViewDidChange(TextView& textView) {}
    virtual void textViewDidChangeSelection(TextView& textView) {}
};

// Editable (or read-only) multi-line text that scrolls. The text sits inside
// textContainerInset, each line padded by gfx::kLineFragmentPadding on both sides; the
// content height follows the text. Typing, return ("\n") included, goes through the
// delegate's shouldChangeTextInRange, then textViewDidChange and
// "UITextViewTextDidChangeNotification"; the caret's line is scrolled into view.
class TextView : public ScrollView, public TextInput {
public:
    static constexpr const char* TextDidBeginEditingNotification = "UITextViewTextDidBeginEditingNotification";
    static constexpr const char* TextDidChangeNotification = "UITextViewTextDidChangeNotification";
    static constexpr const char* TextDidEndEditingNotification = "UITextViewTextDidEndEditingNotification";

    explicit TextView(const gfx::Rect& frame = {});
    ~TextView() override;

    const std::string& text() const { return buffer_.text(); }
    // Replaces the text without asking the delegate; the caret goes to the end.
    void setText(std::string_view text);
    const gfx::Font& font() const { return font_; }
    void setFont(const gfx::Font& font);
    const gfx::Color& textColor() const { return textColor_; }
    void setTextColor(const gfx::Color& color);
    gfx::TextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(gfx::TextAlignment alignment);
    const std::string& placeholder() const { return placeholder_; }
    void setPlaceholder(std::string_view text);
    const gfx::Color& placeholderColor() const { return placeholderColor_; }
    void setPlaceholderColor(const gfx::Color& color);
    bool isEditable() const { return editable_; }
    void setEditable(bool editable);
    bool isSelectable() const { return selectable_; }
    void setSelectable(bool selectable) { selectable_ = selectable; }
    const gfx::Insets& textContainerInset() const { return containerInset_; }
    void setTextContainerInset(const gfx::Insets& insets);

    void setDelegate(std::weak_ptr<TextViewDelegate> delegate);
    std::shared_ptr<TextViewDelegate> textViewDelegate() const;

    bool isEditing() const { return editing_; }
    // The whole text laid out: its content height with the insets.
    double textHeight() const;
    // The caret (content coordinates): 2 points wide at its place in the laid-out text (after
    // the character before it, wrapped and aligned as drawn), as tall as its line. It is drawn
    // while editing, on the screen only.
    gfx::Rect caretRect() const;
    // The caret position (UTF-16 units) nearest to `point` (content coordinates); a tap on an
    // editable text view puts the caret there.
    std::size_t closestPositionToPoint(gfx::Point point) const;
    void scrollRangeToVisible(gfx::TextRange range);

    // ---- first responder
    bool canBecomeFirstResponder() const override;
    bool canResignFirstResponder() const override;
    bool becomeFirstResponder() override;

    // A tap on an editable text view starts editing; its touches go no further.
    void touchesBegan(const TouchSet& touches, const Event& event) override;
    void touchesMoved(const TouchSet& touches, const Event& event) override;
    void touchesEnded(const TouchSet& touches, const Event& event) override;
    void touchesCancelled(const TouchSet& touches, const Event& event) override;
    // Editable text views take their own single taps, like controls.
    bool gestureRecognizerShouldBegin(GestureRecognizer& recognizer) override;

    void layoutSubviews() override;
    gfx::Size sizeThatFits(const gfx::Size& size) const override;
    void draw(gfx::Context& context, const gfx::Rect& rect) override;
    const char* typeName() const override { return "TextView"; }

protected:
    // Replaces `range` (UTF-16 units) without asking or telling the delegate, as setText does
    // for the whole text; the caret lands after the new text.
    void replaceTextQuietly(gfx::TextRange range, std::string_view text);
    void didBecomeFirstResponder() override;
    void didResignFirstResponder() override;
    bool textShouldChange(gfx::TextRange range, const std::string& replacement) override;
    void textDidChange() override;
    void selectionDidChange() override;

private:
    gfx::AttributedString styled(std::string_view text) const;
    // The text as it is laid out (the start that laying out reads, in the view's look), and what
    // is measured of it (with a letter after an empty text or a final line break): made once
    // for each text and look, not at every measure, caret and frame.
    const gfx::AttributedString& shownText() const;
    const gfx::AttributedString& measuredText() const;
    void restyled();
    double textWidth(double boundsWidth) const;
    void updateContentSize();
    void changed();

    gfx::Font font_ = gfx::Font::system(12);
    gfx::Color textColor_ = gfx::Color::black();
    gfx::TextAlignment alignment_ = gfx::TextAlignment::Left;
    std::string placeholder_;
    gfx::Color placeholderColor_ = gfx::Color::withWhite(0.7f);
    bool editable_ = true;
    bool selectable_ = true;
    bool editing_ = false;
    gfx::Insets containerInset_{8, 0, 8, 0};
    mutable std::optional<gfx::AttributedString> shown_, measured_;
    mutable std::uint64_t shownVersion_ = 0;
};

}  // namespace ui
