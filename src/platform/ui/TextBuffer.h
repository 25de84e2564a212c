#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "platform/gfx/AttributedString.h"

namespace ui {

// The text of an editable input: UTF-8 characters, a selection and an optional marked
// (IME composition) range, both in UTF-16 units as the delegates see them. Ranges coming in
// are clipped to the text and widened so they never split a character.
class TextBuffer {
public:
    const std::string& text() const { return text_; }
    std::size_t length() const { return length16_; }  // UTF-16 units
    // Replaces everything; the selection goes to the end, nothing stays marked.
    void setText(std::string_view text);

    gfx::TextRange selectedRange() const { return selection_; }
    void setSelectedRange(gfx::TextRange range);
    const std::optional<gfx::TextRange>& markedRange() const { return marked_; }
    void setMarkedRange(std::optional<gfx::TextRange> range);

    // What typing replaces: the marked text, else the selection.
    gfx::TextRange replacementRange() const;
    // What deleting backwards removes: the marked text or the selection when not empty,
    // else the character before the caret (an emoji with its modifiers as one); empty at
    // the start.
    gfx::TextRange deletionRange() const;

    // Replaces `range` with `text`; the caret lands after the inserted text.
    void replace(gfx::TextRange range, std::string_view text);
    std::string substring(gfx::TextRange range) const;
    // `range` clipped to the text and widened to whole characters.
    gfx::TextRange clamp(gfx::TextRange range) const;

private:
    std::string text_;
    std::size_t length16_ = 0;
    gfx::TextRange selection_;
    std::optional<gfx::TextRange> marked_;
};

}  // namespace ui
