/*
 * Every change of the characters goes through editText. It clamps the range, keeps only the start
 * of the new text that fits under kMaxTypedUnits, passes it through AttributedString, turns line
 * breaks into spaces for single-line inputs, asks textShouldChange, replaces it in the buffer and
 * calls textDidChange. insertText, deleteBackward, cut and paste choose a range from the buffer
 * and call editText. setMarkedText runs the same limit and delegate check, then marks what it
 * inserted and places the selection inside it.
 */
#include "platform/ui/TextInput.h"

#include <algorithm>

#include "platform/base/Text.h"
#include "platform/ui/Pasteboard.h"

namespace ui {

std::string_view TextInput::typedPart(gfx::TextRange range, std::string_view text) const {
    // Counts the units that stay outside `range`. With length 10 and a range of 3, kept is 7 and
    // room is kMaxTypedUnits − 7; room is 0 once kept reaches the limit.
    const std::size_t kept = buffer_.length() - std::min(range.length, buffer_.length());
    const std::size_t room = kept < kMaxTypedUnits ? kMaxTypedUnits - kept : 0;
    // An invalid byte is one unit here and after repair (U+FFFD) alike.
    return text.substr(0, base::utf16ToUtf8Offset(text, room));
}

bool TextInput::editText(gfx::TextRange range, std::string_view text) {
    range = buffer_.clamp(range);
    const std::string_view typed = typedPart(range, text);
    // The text was not empty but none of it fits, so the input is full.
    if (typed.empty() && !text.empty()) {
        // Full: nothing is typed, but screens act on the return key through the delegate.
        if (text == "\n" && !isSingleLine()) textShouldChange(range, std::string(text));
        return false;
    }
    // AttributedString gives the text that is stored; the delegate sees this form.
    std::string replacement = gfx::AttributedString(typed).text();
    if (isSingleLine()) {
        std::replace(replacement.begin(), replacement.end(), '\n', ' ');
        std::replace(replacement.begin(), replacement.end(), '\r', ' ');
    }
    // With nothing removed and nothing inserted, no edit is made and the delegate is not asked.
    if (range.length == 0 && replacement.empty()) return false;
    if (!textShouldChange(range, replacement)) return false;
    buffer_.replace(range, replacement);
    textDidChange();
    return true;
}

void TextInput::insertText(std::string_view text) {
    if (text.empty()) return;
    // The return key goes to returnKeyPressed first; when it handles the key, "\n" is not typed.
    if (text == "\n" && returnKeyPressed()) return;
    editText(buffer_.replacementRange(), text);
}

void TextInput::deleteBackward() {
    const gfx::TextRange range = buffer_.deletionRange();
    // At the start of the text, with nothing selected or marked, there is nothing to delete.
    if (range.length == 0) return;
    editText(range, {});
}

void TextInput::setSelectedRange(gfx::TextRange range) {
    const gfx::TextRange before = buffer_.selectedRange();
    buffer_.setSelectedRange(range);
    // Compares after the buffer has clamped the range, so a range clipped to the current one sends
    // nothing.
    if (!(before == buffer_.selectedRange())) selectionDidChange();
}

void TextInput::setMarkedText(std::string_view text, gfx::TextRange selectedRangeInMarked) {
    const gfx::TextRange range = buffer_.replacementRange();
    const std::string_view typed = typedPart(range, text);
    if (typed.empty() && !text.empty()) return;
    const std::string marked = gfx::AttributedString(typed).text();
    // An empty composition over an empty range just ends the marking, without asking the delegate.
    if (marked.empty() && range.length == 0) {
        buffer_.setMarkedRange(std::nullopt);
        return;
    }
    if (!textShouldChange(range, marked)) return;
    buffer_.replace(range, marked);
    const std::size_t length = gfx::utf16Length(marked);
    if (length > 0) buffer_.setMarkedRange(gfx::TextRange{range.location, length});
    // Clips the selection into the marked text. With marked length 3 and selectedRangeInMarked
    // {5,2}, the caret becomes 3 and the length min(2, 0) = 0.
    const std::size_t caret = std::min(selectedRangeInMarked.location, length);
    buffer_.setSelectedRange({range.location + caret, std::min(selectedRangeInMarked.length, length - caret)});
    textDidChange();
}

void TextInput::unmarkText() { buffer_.setMarkedRange(std::nullopt); }

void TextInput::copy() {
    const gfx::TextRange r = buffer_.selectedRange();
    if (r.length == 0 || !allowsCopy()) return;
    Pasteboard::general().setString(buffer_.substring(r));
}

void TextInput::cut() {
    const gfx::TextRange r = buffer_.selectedRange();
    if (r.length == 0 || !allowsCopy()) return;
    const std::string cutText = buffer_.substring(r);
    // The pasteboard is set only when the edit happened, so a cut the delegate refuses copies
    // nothing.
    if (editText(r, {})) Pasteboard::general().setString(cutText);
}

void TextInput::paste() {
    const auto& s = Pasteboard::general().string();
    if (!s || s->empty()) return;
    editText(buffer_.replacementRange(), *s);
}

void TextInput::select() {
    const std::string& t = buffer_.text();
    const gfx::TextRange caret = buffer_.selectedRange();
    // Byte bounds of the run of non-space characters around the caret.
    const std::size_t at = buffer_.byteOffset(caret.location);
    auto isSpace = [](char c) { return c == ' ' || c == '\n' || c == '\t'; };
    std::size_t b = at, e = at;
    while (b > 0 && !isSpace(t[b - 1])) --b;
    while (e < t.size() && !isSpace(t[e])) ++e;
    // Scanning bytes for ASCII spaces works on UTF-8, because no byte of a multi-byte character
    // equals one. Subtracting the units between b and the caret gives the word's UTF-16 start.
    const std::size_t start16 = caret.location - gfx::utf16Length(std::string_view(t).substr(b, at - b));
    setSelectedRange({start16, gfx::utf16Length(std::string_view(t).substr(b, e - b))});
}

void TextInput::selectAll() { setSelectedRange({0, buffer_.length()}); }

}  // namespace ui
