#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "platform/gfx/AttributedString.h"
#include "platform/gfx/TextMeasurer.h"
#include "platform/ui/TextBuffer.h"

namespace ui {

enum class KeyboardType {
    Default,
    ASCIICapable,
    NumbersAndPunctuation,
    URL,
    NumberPad,
    PhonePad,
    NamePhonePad,
    EmailAddress,
    DecimalPad,
    Twitter,
    WebSearch,
};

enum class ReturnKeyType { Default, Go, Google, Join, Next, Route, Search, Send, Yahoo, Done, EmergencyCall, Continue };

// What an input takes in all, in UTF-16 units: as much as a view lays out of one text, so all
// that is typed shows. Screens with a limit of their own keep to theirs through their delegates.
inline constexpr std::size_t kMaxTypedUnits = gfx::kMaxLaidOutUnits;

// What the keyboard types into: the first responder, when it is a text field or text view.
// The desktop host and tests find it with dynamic_cast on Responder::currentFirstResponder().
// Ranges are UTF-16 units. Every change of the characters goes through the input's delegate
// first (should-change with the range and the replacement), which may refuse it.
// Typing, pasting and compositions never make the text longer than kMaxTypedUnits: an edit
// keeps the start of its text that fits (whole characters) and the delegate sees that; an edit
// of which nothing fits changes nothing (the return key still reaches the delegate, which may
// send or end editing on it). Text set by code (setText) is kept whole.
class TextInput {
public:
    virtual ~TextInput() = default;

    // Types `text` over the marked text or the selection. "\n" is the return key.
    virtual void insertText(std::string_view text);
    // The backspace key.
    virtual void deleteBackward();
    bool hasText() const { return buffer_.length() > 0; }
    // The text's length in UTF-16 units (kept, not counted).
    std::size_t textLength() const { return buffer_.length(); }

    gfx::TextRange selectedRange() const { return buffer_.selectedRange(); }
    virtual void setSelectedRange(gfx::TextRange range);
    // IME composition: the marked text stands in the text (replacing the previous marked
    // text or the selection) until unmarkText commits it or insertText replaces it.
    std::optional<gfx::TextRange> markedTextRange() const { return buffer_.markedRange(); }
    virtual void setMarkedText(std::string_view text, gfx::TextRange selectedRangeInMarked);
    virtual void unmarkText();
    std::string textInRange(gfx::TextRange range) const { return buffer_.substring(range); }

    // The edit menu's actions.
    virtual void copy();
    virtual void cut();
    virtual void paste();
    // Selects the word around the caret.
    virtual void select();
    virtual void selectAll();

    KeyboardType keyboardType() const { return keyboardType_; }
    void setKeyboardType(KeyboardType type) { keyboardType_ = type; }
    ReturnKeyType returnKeyType() const { return returnKeyType_; }
    void setReturnKeyType(ReturnKeyType type) { returnKeyType_ = type; }

protected:
    // Asks the delegate; false refuses the change.
    virtual bool textShouldChange(gfx::TextRange range, const std::string& replacement) = 0;
    // After the characters changed through editing (not through setText).
    virtual void textDidChange() = 0;
    virtual void selectionDidChange() {}
    // The return key; true when it was taken care of (a text field), false to type "\n".
    virtual bool returnKeyPressed() { return false; }
    // Single-line inputs turn line breaks of typed or pasted text into spaces.
    virtual bool isSingleLine() const { return false; }
    virtual bool allowsCopy() const { return true; }
    // Replaces `range` through the delegate; true when it changed.
    bool editText(gfx::TextRange range, std::string_view text);
    // The start of `text` that replacing `range` (clamped) with it leaves within
    // kMaxTypedUnits; reads no further than that.
    std::string_view typedPart(gfx::TextRange range, std::string_view text) const;

    TextBuffer buffer_;

private:
    KeyboardType keyboardType_ = KeyboardType::Default;
    ReturnKeyType returnKeyType_ = ReturnKeyType::Default;
};

}  // namespace ui
