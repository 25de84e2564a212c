/*
 * Keeps text as sanitized UTF-8 while callers address it in UTF-16 units. placeOf turns a unit
 * index into a byte offset by walking from whichever of the start, the end or the last place found
 * (anchor_) is closest, and then stores the result as the new anchor. Ranges are clamped through
 * placeOf so they never split a surrogate pair. replace splices bytes and keeps length16_, the
 * selection, the marked range and the anchor in step, bumping version_ on each change, as setText
 * does.
 */
#include "platform/ui/TextBuffer.h"

#include <algorithm>

#include "platform/gfx/internal/Utf.h"

namespace ui {
namespace {

namespace textUtf = gfx::detail;

// Shared by every buffer and read through bytesWalked. It adds up the bytes sanitized or stepped
// over, as a measure of cost.
std::uint64_t gTextBufferBytesWalked = 0;

// Characters that belong to the one before them: variation selectors, emoji skin tones,
// combining marks, the keycap mark and tag characters.
bool textBufferExtends(char32_t c) {
    return (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0x1F3FB && c <= 0x1F3FF) || (c >= 0x0300 && c <= 0x036F) ||
           c == 0x20E3 || (c >= 0xE0020 && c <= 0xE007F);
}

// Absolute difference of two unsigned values, computed without wrapping below zero.
std::size_t textBufferDistance(std::size_t a, std::size_t b) { return a > b ? a - b : b - a; }

}  // namespace

std::uint64_t TextBuffer::bytesWalked() { return gTextBufferBytesWalked; }

// Both the raw and the sanitized sizes are counted. The caret and the anchor go to the end, so a
// lookup near the end starts close by.
void TextBuffer::setText(std::string_view text) {
    text_ = textUtf::sanitizeUtf8(text);
    length16_ = textUtf::utf16LengthOf(text_);
    gTextBufferBytesWalked += text.size() + text_.size();
    selection_ = {length16_, 0};
    marked_.reset();
    anchor_ = {length16_, text_.size()};
    ++version_;
}

// Steps back over continuation bytes (10xxxxxx) to the lead byte of the previous character. Every
// caller passes a position above zero.
std::size_t TextBuffer::characterBefore(std::size_t pos) const {
    do {
        --pos;
    } while (pos > 0 && (static_cast<unsigned char>(text_[pos]) & 0xC0) == 0x80);
    return pos;
}

// roundUp matters only when index16 falls between the two units of a pair. Example: for "a"
// followed by a 4-byte character, index 2 gives {1,1} when rounding down and {3,5} when rounding
// up.
TextBuffer::Place TextBuffer::placeOf(std::size_t index16, bool roundUp) const {
    index16 = std::min(index16, length16_);
    // From the nearest of the start, the end and the last place.
    Place at;
    // With length16_ = 100 and index 80, the end is 20 away against 80 from the start, so the walk
    // starts from the end.
    if (textBufferDistance(length16_, index16) < index16) at = {length16_, text_.size()};
    if (textBufferDistance(anchor_.units, index16) < textBufferDistance(at.units, index16)) at = anchor_;
    const std::size_t from = at.bytes;
    while (at.units < index16) {
        const unsigned char c = static_cast<unsigned char>(text_[at.bytes]);
        const std::size_t u = textUtf::utf16UnitsForLead(c);
        if (at.units + u > index16) {
            // Inside a pair.
            if (roundUp) at = {at.units + u, at.bytes + textUtf::utf8LengthForLead(c)};
            break;
        }
        at = {at.units + u, at.bytes + textUtf::utf8LengthForLead(c)};
    }
    while (at.units > index16) {
        const std::size_t start = characterBefore(at.bytes);
        const std::size_t u = textUtf::utf16UnitsForLead(static_cast<unsigned char>(text_[start]));
        if (at.units - u < index16) {
            // Inside a pair.
            if (!roundUp) at = {at.units - u, start};
            break;
        }
        at = {at.units - u, start};
    }
    gTextBufferBytesWalked += textBufferDistance(from, at.bytes);
    anchor_ = at;
    return at;
}

std::size_t TextBuffer::byteOffset(std::size_t index16) const { return placeOf(index16, false).bytes; }

// The start is rounded down and the end up, so an empty range inside a pair widens to the whole
// character. In the example above, {2,0} becomes {1,2}.
gfx::TextRange TextBuffer::clamp(gfx::TextRange range) const {
    const std::size_t begin16 = std::min(range.location, length16_);
    const std::size_t end16 = begin16 + std::min(range.length, length16_ - begin16);
    const Place b = placeOf(begin16, false);
    const Place e = placeOf(end16, true);
    return {b.units, std::max(b.units, e.units) - b.units};
}

void TextBuffer::setSelectedRange(gfx::TextRange range) { selection_ = clamp(range); }

void TextBuffer::setMarkedRange(std::optional<gfx::TextRange> range) {
    if (range) range = clamp(*range);
    marked_ = range;
}

// Text still being composed takes precedence over the selection.
gfx::TextRange TextBuffer::replacementRange() const { return marked_ ? *marked_ : selection_; }

// In order of priority: a non-empty marked range, a non-empty selection, nothing at the very
// start, and otherwise the composed character before the caret.
gfx::TextRange TextBuffer::deletionRange() const {
    if (marked_ && marked_->length > 0) return *marked_;
    if (selection_.length > 0) return selection_;
    if (selection_.location == 0) return {0, 0};
    // Back from the caret over the last composed character.
    const Place caret = placeOf(selection_.location, false);
    std::size_t start = characterBefore(caret.bytes);
    // A base character followed by a skin tone: the walk lands on the tone, which extends, so it
    // steps back to the base. With no joiner before the base, it stops, giving 8 bytes and 4
    // units.
    for (;;) {
        if (start > 0 && textBufferExtends(textUtf::decodeUtf8At(text_, start))) {
            start = characterBefore(start);
            continue;
        }
        // A zero-width joiner ties the character before it to this one.
        if (start > 0) {
            const std::size_t joiner = characterBefore(start);
            if (joiner > 0 && textUtf::decodeUtf8At(text_, joiner) == 0x200D) {
                start = characterBefore(joiner);
                continue;
            }
        }
        break;
    }
    gTextBufferBytesWalked += caret.bytes - start;
    // The unit count is taken from the byte span so it can be subtracted from the caret's unit
    // index.
    const std::size_t units = textUtf::utf16LengthOf(std::string_view(text_).substr(start, caret.bytes - start));
    return {caret.units - units, units};
}

// Clamps and rounds exactly as clamp does. The caret lands after the inserted text and the anchor
// is left there, so continued typing looks up places nearby. length16_ is adjusted by arithmetic
// instead of rescanning the text.
void TextBuffer::replace(gfx::TextRange range, std::string_view text) {
    const std::size_t begin16 = std::min(range.location, length16_);
    const std::size_t end16 = begin16 + std::min(range.length, length16_ - begin16);
    const Place b = placeOf(begin16, false);
    const Place e = placeOf(end16, true);
    const std::string insert = textUtf::sanitizeUtf8(text);
    const std::size_t inserted16 = textUtf::utf16LengthOf(insert);
    gTextBufferBytesWalked += text.size() + insert.size();
    text_.replace(b.bytes, std::max(b.bytes, e.bytes) - b.bytes, insert);
    length16_ = length16_ - (std::max(b.units, e.units) - b.units) + inserted16;
    selection_ = {b.units + inserted16, 0};
    marked_.reset();
    anchor_ = {b.units + inserted16, b.bytes + insert.size()};
    ++version_;
}

std::string TextBuffer::substring(gfx::TextRange range) const {
    const gfx::TextRange r = clamp(range);
    // The range is already on character boundaries. The second lookups start from the anchor that
    // clamp just left, so the walks are short.
    const std::size_t b = placeOf(r.location, false).bytes;
    const std::size_t e = placeOf(r.location + r.length, true).bytes;
    return text_.substr(b, e - b);
}

}  // namespace ui
