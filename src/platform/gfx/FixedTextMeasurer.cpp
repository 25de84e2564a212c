#include "platform/gfx/FixedTextMeasurer.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/gfx/internal/LaidOut.h"
#include "platform/gfx/internal/Utf.h"

namespace gfx {

namespace {

struct FixedGlyph {
    double width;
    double fontSize;
    bool space;
    bool newline;
    bool cjk;
};

struct FixedLine {
    double width = 0;
    double maxFontSize = 0;
};

// Lays out one paragraph's glyphs (no newlines inside) into lines.
void fixedBreakParagraph(const std::vector<FixedGlyph>& glyphs, std::size_t begin, std::size_t end, double limit,
                         bool charWrap, double emptyFontSize, std::vector<FixedLine>& out) {
    const double eps = 1e-9;
    FixedLine line;
    double pendingSpaces = 0;  // spaces after the last word: count only if more follows
    bool lineHasContent = false;
    auto finish = [&]() {
        if (line.maxFontSize == 0) line.maxFontSize = emptyFontSize;
        out.push_back(line);
        line = FixedLine{};
        pendingSpaces = 0;
        lineHasContent = false;
    };
    auto place = [&](const FixedGlyph& g) {
        line.width += pendingSpaces + g.width;
        pendingSpaces = 0;
        line.maxFontSize = std::max(line.maxFontSize, g.fontSize);
        lineHasContent = true;
    };
    // Characters of one unbreakable chunk, broken by characters only when it cannot fit a line.
    auto placeChunk = [&](std::size_t from, std::size_t to) {
        double chunkWidth = 0;
        for (std::size_t i = from; i < to; ++i) chunkWidth += glyphs[i].width;
        if (lineHasContent && line.width + pendingSpaces + chunkWidth > limit + eps) finish();
        for (std::size_t i = from; i < to; ++i) {
            if (lineHasContent && line.width + pendingSpaces + glyphs[i].width > limit + eps) finish();
            place(glyphs[i]);
        }
    };

    std::size_t i = begin;
    while (i < end) {
        const FixedGlyph& g = glyphs[i];
        if (g.space) {
            // A space widens the line only once something follows it on the line.
            pendingSpaces += g.width;
            line.maxFontSize = std::max(line.maxFontSize, g.fontSize);
            ++i;
            continue;
        }
        if (charWrap || g.cjk) {
            placeChunk(i, i + 1);
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j < end && !glyphs[j].space && !glyphs[j].cjk) ++j;
        placeChunk(i, j);
        i = j;
    }
    if (line.maxFontSize == 0) line.maxFontSize = emptyFontSize;
    // A line of nothing but spaces is as wide as they are.
    if (!lineHasContent && pendingSpaces > 0) line.width = std::min(pendingSpaces, limit);
    out.push_back(line);
}

}  // namespace

TextMetrics FixedTextMeasurer::measureLaidOut(const AttributedString& text, const TextContainer& container) {
    TextMetrics result;
    const std::string& s = text.text();
    if (s.empty()) return result;
    detail::countLaidOutBytes(s.size());

    std::vector<FixedGlyph> glyphs;
    const auto runs = text.runs();
    for (const auto& run : runs) {
        const double size = run.font.size();
        for (std::size_t pos = run.begin; pos < run.end;) {
            const unsigned char lead = static_cast<unsigned char>(s[pos]);
            const std::size_t n = detail::utf8LengthForLead(lead);
            const char32_t cp = detail::decodeUtf8At(s, pos);
            const double units = static_cast<double>(detail::utf16UnitsForLead(lead));
            FixedGlyph g{units * advance_ * size, size, cp == U' ' || cp == U'\t', cp == U'\n', cp >= 0x2E80};
            if (g.newline) g.width = 0;
            glyphs.push_back(g);
            pos += n;
        }
    }

    const ParagraphStyle& style = text.paragraphStyle();
    const bool charWrap = style.lineBreakMode == LineBreakMode::CharWrap;
    const double limit = std::isfinite(container.width) ? std::max(0.0, container.width)
                                                        : std::numeric_limits<double>::infinity();
    std::vector<FixedLine> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= glyphs.size(); ++i) {
        if (i == glyphs.size() || glyphs[i].newline) {
            const double emptySize = i < glyphs.size() ? glyphs[i].fontSize : glyphs.back().fontSize;
            fixedBreakParagraph(glyphs, start, i, limit, charWrap, emptySize, lines);
            start = i + 1;
        }
    }

    if (container.maxLines > 0 && static_cast<int>(lines.size()) > container.maxLines) {
        lines.resize(static_cast<std::size_t>(container.maxLines));
        result.truncated = true;
    }
    double width = 0, height = 0;
    for (const FixedLine& line : lines) {
        width = std::max(width, line.width);
        height += lineHeightFactor_ * line.maxFontSize;
    }
    height += style.lineSpacing * static_cast<double>(lines.size() - 1);
    result.size = {width, height};
    result.lineCount = static_cast<int>(lines.size());
    return result;
}

FontMetrics FixedTextMeasurer::fontMetrics(const Font& font) {
    const double lh = lineHeightFactor_ * font.size();
    return FontMetrics{0.8 * lh, 0.2 * lh, 0, lh};
}

}  // namespace gfx
