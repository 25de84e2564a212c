#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/gfx/AttributedString.h"

namespace ui {

// The text of an editable input: UTF-8 characters, a selection and an optional marked
// (IME composition) range, both in UTF-16 units as the delegates see them. Ranges coming in
// are clipped to the text and widened so they never split a character.
//
// Units are found in the bytes by walking from the nearest known place: the text's start or
// end, or where the last edit or look-up was (typing happens at the caret). So an edit of a
// long text walks about the edit, not the text; only setText reads the whole text.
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
    // The byte offset of UTF-16 index `index16` (clipped to the text; inside a pair, the
    // pair's start).
    std::size_t byteOffset(std::size_t index16) const;

    // Changes with every change of the characters (setText, replace): a view keeps what it made
    // of its text while this stays.
    std::uint64_t version() const { return version_; }

    // Bytes of text walked by every buffer so far to find units and characters (setText and
    // inserted text count what they read): the work an edit costs, counted. Main thread.
    static std::uint64_t bytesWalked();

private:
    // A character start: its UTF-16 index and its byte offset.
    struct Place {
        std::size_t units = 0;
        std::size_t bytes = 0;
    };
    // The character start at `index16` (clipped); inside a pair, the pair's start, or its end
    // when `roundUp`.
    Place placeOf(std::size_t index16, bool roundUp) const;
    // The start of the character before byte `pos` (> 0).
    std::size_t characterBefore(std::size_t pos) const;

    std::string text_;
    std::size_t length16_ = 0;
    gfx::TextRange selection_;
    std::optional<gfx::TextRange> marked_;
    mutable Place anchor_;  // the last place found or edited
    std::uint64_t version_ = 0;
};

}  // namespace ui
