#pragma once
#include <memory>
#include <optional>
#include <string>

#include "platform/gfx/AttributedString.h"
#include "platform/gfx/Font.h"
#include "platform/ui/Control.h"
#include "platform/ui/TextInput.h"

namespace ui {

class TextField;

// Optional answers of a text field's delegate (empty defaults allow everything).
class TextFieldDelegate {
public:
    virtual ~TextFieldDelegate() = default;
    virtual bool textFieldShouldBeginEditing(TextField& textField) { return true; }
    virtual void textFieldDidBeginEditing(TextField& textField) {}
    virtual bool textFieldShouldEndEditing(TextField& textField) { return true; }
    virtual void textFieldDidEndEditing(TextField& textField) {}
    // `range` is in UTF-16 units of the current text; `replacement` is UTF-8.
    virtual bool shouldChangeCharactersInRange(TextField& textField, gfx::TextRange range,
                                               const std::string& replacement) {
        return true;
    }
    virtual bool textFieldShouldReturn(TextField& textField) { return true; }
};

enum class TextBorderStyle { None, Line, Bezel, RoundedRect };
enum class TextFieldViewMode { Never, WhileEditing, UnlessEditing, Always };

// One line of editable text. A tap makes it first responder (the keyboard shows); typing
// goes through the delegate's should-change, then sends EditingChanged and posts
// "UITextFieldTextDidChangeNotification". The return key asks textFieldShouldReturn and, when
// allowed, sends EditingDidEndOnExit; with actions for that event the field then resigns
// (unless an action moved the focus on already).
class TextField : public Control, public TextInput {
public:
    static constexpr const char* TextDidBeginEditingNotification = "UITextFieldTextDidBeginEditingNotification";
    static constexpr const char* TextDidChangeNotification = "UITextFieldTextDidChangeNotification";
    static constexpr const char* TextDidEndEditingNotification = "UITextFieldTextDidEndEditingNotification";

    explicit TextField(const gfx::Rect& frame = {});
    ~TextField() override;

    const std::string& text() const { return buffer_.text(); }
    // Replaces the text without asking the delegate or sending EditingChanged.
    void setText(std::string_view text);
    const std::string& placeholder() const { return placeholder_; }
    void setPlaceholder(std::string_view placeholder);
    const std::optional<gfx::AttributedString>& attributedPlaceholder() const { return attributedPlaceholder_; }
    void setAttributedPlaceholder(std::optional<gfx::AttributedString> placeholder);
    const gfx::Font& font() const { return font_; }
    void setFont(const gfx::Font& font);
    const gfx::Color& textColor() const { return textColor_; }
    void setTextColor(const gfx::Color& color);
    gfx::TextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(gfx::TextAlignment alignment);
    TextBorderStyle borderStyle() const { return borderStyle_; }
    void setBorderStyle(TextBorderStyle style);
    bool isSecureTextEntry() const { return secure_; }
    void setSecureTextEntry(bool secure);

    const std::shared_ptr<View>& leftView() const { return leftView_; }
    void setLeftView(std::shared_ptr<View> view);
    TextFieldViewMode leftViewMode() const { return leftViewMode_; }
    void setLeftViewMode(TextFieldViewMode mode);
    const std::shared_ptr<View>& rightView() const { return rightView_; }
    void setRightView(std::shared_ptr<View> view);
    TextFieldViewMode rightViewMode() const { return rightViewMode_; }
    void setRightViewMode(TextFieldViewMode mode);

    void setDelegate(std::weak_ptr<TextFieldDelegate> delegate) { delegate_ = std::move(delegate); }
    std::shared_ptr<TextFieldDelegate> delegate() const { return delegate_.lock(); }

    bool isEditing() const { return editing_; }
    // The characters as drawn: bullets for secure entry.
    std::string displayedText() const;

    // ---- first responder
    bool canBecomeFirstResponder() const override;
    bool canResignFirstResponder() const override;
    bool becomeFirstResponder() override;

    // ---- layout (overridable, the platform's names)
    virtual gfx::Rect textRectForBounds(const gfx::Rect& bounds) const;
    virtual gfx::Rect editingRectForBounds(const gfx::Rect& bounds) const { return textRectForBounds(bounds); }
    virtual gfx::Rect placeholderRectForBounds(const gfx::Rect& bounds) const { return textRectForBounds(bounds); }
    virtual gfx::Rect leftViewRectForBounds(const gfx::Rect& bounds) const;
    virtual gfx::Rect rightViewRectForBounds(const gfx::Rect& bounds) const;

    void layoutSubviews() override;
    gfx::Size sizeThatFits(const gfx::Size& size) const override;
    void draw(gfx::Context& context, const gfx::Rect& rect) override;
    void endTrackingWithTouch(const Touch* touch, const Event* event) override;
    const char* typeName() const override { return "TextField"; }

protected:
    void didBecomeFirstResponder() override;
    void didResignFirstResponder() override;
    bool textShouldChange(gfx::TextRange range, const std::string& replacement) override;
    void textDidChange() override;
    void selectionDidChange() override;
    bool returnKeyPressed() override;
    bool isSingleLine() const override { return true; }
    bool allowsCopy() const override { return !secure_; }

private:
    bool showsSideView(const std::shared_ptr<View>& view, TextFieldViewMode mode) const;
    void changed();
    // A part of the text as drawn (bullets for secure entry).
    std::string displayedPart(std::string_view part) const;

    std::string placeholder_;
    std::optional<gfx::AttributedString> attributedPlaceholder_;
    gfx::Font font_ = gfx::Font::system(17);
    gfx::Color textColor_ = gfx::Color::black();
    gfx::TextAlignment alignment_ = gfx::TextAlignment::Left;
    TextBorderStyle borderStyle_ = TextBorderStyle::None;
    bool secure_ = false;
    bool editing_ = false;
    std::shared_ptr<View> leftView_, rightView_;
    TextFieldViewMode leftViewMode_ = TextFieldViewMode::Never;
    TextFieldViewMode rightViewMode_ = TextFieldViewMode::Never;
    std::weak_ptr<TextFieldDelegate> delegate_;
};

}  // namespace ui
