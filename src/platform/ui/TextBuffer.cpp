#include "platform/ui/TextBuffer.h"

#include <algorithm>
#include <vector>

#include "platform/gfx/internal/Utf.h"

namespace ui {
namespace {

namespace textUtf = gfx::detail;

// Characters that belong to the one before them: variation selectors, emoji skin tones,
// combining marks, the keycap mark and tag characters.
bool textBufferExtends(char32_t c) {
    return (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0x1F3FB && c <= 0x1F3FF) || (c >= 0x0300 && c <= 0x036F) ||
           c == 0x20E3 || (c >= 0xE0020 && c <= 0xE007F);
}

}  // namespace

void TextBuffer::setText(std::string_view text) {
    text_ = textUtf::sanitizeUtf8(text);
    length16_ = textUtf::utf16LengthOf(text_);
    selection_ = {length16_, 0};
    marked_.reset();
}

gfx::TextRange TextBuffer::clamp(gfx::TextRange range) const {
    const std::size_t begin16 = std::min(range.location, length16_);
    const std::size_t end16 = begin16 + std::min(range.length, length16_ - begin16);
    const std::size_t b = textUtf::byteOffsetForUtf16(text_, begin16, false);
    const std::size_t e = textUtf::byteOffsetForUtf16(text_, end16, true);
    const std::size_t loc = textUtf::utf16LengthOf(std::string_view(text_).substr(0, b));
    return {loc, textUtf::utf16LengthOf(std::string_view(text_).substr(b, std::max(b, e) - b))};
}

void TextBuffer::setSelectedRange(gfx::TextRange range) { selection_ = clamp(range); }

void TextBuffer::setMarkedRange(std::optional<gfx::TextRange> range) {
    if (range) range = clamp(*range);
    marked_ = range;
}

gfx::TextRange TextBuffer::replacementRange() const { return marked_ ? *marked_ : selection_; }

gfx::TextRange TextBuffer::deletionRange() const {
    if (marked_ && marked_->length > 0) return *marked_;
    if (selection_.length > 0) return selection_;
    if (selection_.location == 0) return {0, 0};
    // Walk the code points before the caret and take back the last composed character.
    const std::size_t caretByte = textUtf::byteOffsetForUtf16(text_, selection_.location, false);
    std::vector<std::pair<std::size_t, char32_t>> points;  // byte offset, code point
    for (std::size_t pos = 0; pos < caretByte;) {
        points.emplace_back(pos, textUtf::decodeUtf8At(text_, pos));
        pos += textUtf::utf8LengthForLead(static_cast<unsigned char>(text_[pos]));
    }
    std::size_t i = points.size() - 1;
    for (;;) {
        if (i > 0 && textBufferExtends(points[i].second)) {
            --i;
            continue;
        }
        // A zero-width joiner ties the character before it to this one.
        if (i >= 2 && points[i - 1].second == 0x200D) {
            i -= 2;
            continue;
        }
        break;
    }
    const std::size_t startByte = points[i].first;
    const std::size_t start16 = textUtf::utf16LengthOf(std::string_view(text_).substr(0, startByte));
    return {start16, selection_.location - start16};
}

void TextBuffer::replace(gfx::TextRange range, std::string_view text) {
    range = clamp(range);
    const std::string insert = textUtf::sanitizeUtf8(text);
    const std::size_t b = textUtf::byteOffsetForUtf16(text_, range.location, false);
    const std::size_t e = textUtf::byteOffsetForUtf16(text_, range.location + range.length, true);
    text_.replace(b, e - b, insert);
    length16_ = textUtf::utf16LengthOf(text_);
    selection_ = {range.location + textUtf::utf16LengthOf(insert), 0};
    marked_.reset();
}

std::string TextBuffer::substring(gfx::TextRange range) const {
    range = clamp(range);
    const std::size_t b = textUtf::byteOffsetForUtf16(text_, range.location, false);
    const std::size_t e = textUtf::byteOffsetForUtf16(text_, range.location + range.length, true);
    return text_.substr(b, e - b);
}

}  // namespace ui
