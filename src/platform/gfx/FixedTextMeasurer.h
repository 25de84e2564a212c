#pragma once
#include "platform/gfx/TextMeasurer.h"

namespace gfx {

// Fixed metrics for tests, so expected sizes are arithmetic:
//   - every UTF-16 code unit is `advance` × (its run's font size) wide — a character beyond
//     U+FFFF (most emoji) is two units, so twice as wide;
//   - a line is `lineHeightFactor` × (the largest font size on it) high, with the ascender
//     at 0.8 of that; the paragraph's line spacing goes between lines;
//   - "\n" ends a line; with a finite width, word wrap breaks after a space or next to a CJK
//     character (U+2E80 and above) and falls back to characters for a word too long for a
//     line; char wrap breaks anywhere. Spaces at the end of a line do not count to its width
//     (a line of nothing but spaces does);
//   - width = widest line, height = lines × line height + (lines − 1) × spacing; empty → 0 × 0;
//   - with maxLines the extra lines are dropped (truncated = true), nothing is shortened;
//   - carets stand at the glyphs' edges; lines are placed by the paragraph's alignment within a
//     finite width (else within the widest line).
// Defaults: advance 1.0 (a full em, like CJK), line height 1.2 (15 pt → 18 pt rows).
class FixedTextMeasurer : public TextMeasurer {
public:
    explicit FixedTextMeasurer(double advance = 1.0, double lineHeightFactor = 1.2)
        : advance_(advance), lineHeightFactor_(lineHeightFactor) {}

    FontMetrics fontMetrics(const Font& font) override;
    Rect caretRect(const AttributedString& text, const TextContainer& container, std::size_t index) override;
    std::size_t caretIndexAtPoint(const AttributedString& text, const TextContainer& container, Point point) override;

    double advance() const { return advance_; }
    double lineHeightFactor() const { return lineHeightFactor_; }

protected:
    TextMetrics measureLaidOut(const AttributedString& text, const TextContainer& container) override;

private:
    double advance_;
    double lineHeightFactor_;
};

}  // namespace gfx
