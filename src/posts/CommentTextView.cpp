/*
 * Overrides the edit-menu actions of the emoji text view so they work on the UTF-16 units of
 * text() and on plainTextInRange. Select marks a single character, and Copy and Cut put plain text
 * on the general pasteboard.
 */
#include "posts/CommentTextView.h"

#include "platform/base/Text.h"
#include "platform/ui/Pasteboard.h"

void CommentTextView::select() {
    const std::u16string units = base::toU16(text());
    if (units.empty()) return;
    // The selection location is counted in UTF-16 units and is clamped to the text length.
    size_t at = std::min<size_t>(selectedRange().location, units.size());
    if (at == units.size()) {
        at = units.size() - 1;
        // Never half of a pair: step back onto its first unit.
        if (at > 0 && units[at] >= 0xDC00 && units[at] <= 0xDFFF) --at;
    }
    // A high surrogate that has a following unit selects two units, so a character outside the BMP
    // is taken whole.
    const bool pair = units[at] >= 0xD800 && units[at] <= 0xDBFF && at + 1 < units.size();
    setSelectedRange({at, pair ? 2u : 1u});
}

void CommentTextView::copy() {
    const gfx::TextRange r = selectedRange();
    if (r.length == 0) return;
    ui::Pasteboard::general().setString(plainTextInRange(r));
}

void CommentTextView::cut() {
    const gfx::TextRange r = selectedRange();
    if (r.length == 0) return;
    ui::Pasteboard::general().setString(plainTextInRange(r));
    const size_t total = base::utf16Length(text());
    const size_t end = std::min(total, r.location + r.length);
    // The text is rebuilt from the plain text before and after the selection; `end` is clamped to
    // the total length.
    const std::string rest = plainTextInRange({0, r.location}) + plainTextInRange({end, total - end});
    setPlainText(rest);
    setSelectedRange({r.location, 0});
    // The delegate is told only after the text and caret are set, so it sees both in their new
    // state.
    if (auto d = textViewDelegate()) d->textViewDidChange(*this);
}
