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

// Where a glyph landed: its line and its left edge on it (before alignment).
struct FixedPlace {
    std::size_t line = 0;
    double x = 0;
};

// Lays out one paragraph's glyphs (no newlines inside) into lines, noting where each glyph
// (and the paragraph's ending newline, at index `end`) lands in `places`.
void fixedBreakParagraph(const std::vector<FixedGlyph>& glyphs, std::size_t begin, std::size_t end, double limit,
                         bool charWrap, double emptyFontSize, std::vector<FixedLine>& out,
                         std::vector<FixedPlace>& places) {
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
    auto place = [&](std::size_t index) {
        const FixedGlyph& g = glyphs[index];
        places[index] = {out.size(), line.width + pendingSpaces};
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
            place(i);
        }
    };

    std::size_t i = begin;
    while (i < end) {
        const FixedGlyph& g = glyphs[i];
        if (g.space) {
            // A space widens the line only once something follows it on the line.
            places[i] = {out.size(), line.width + pendingSpaces};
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
    if (end < places.size()) places[end] = {out.size(), line.width + pendingSpaces};
    // A line of nothing but spaces is as wide as they are.
    if (!lineHasContent && pendingSpaces > 0) line.width = std::min(pendingSpaces, limit);
    out.push_back(line);
}

// A text laid out with the fixed metrics: its glyphs (one per code point), where each landed,
// and the lines.
struct FixedLayout {
    std::vector<FixedGlyph> glyphs;
    std::vector<std::size_t> units;  // UTF-16 units of each glyph
    std::vector<FixedPlace> places;
    std::vector<FixedLine> lines;
};

FixedLayout fixedLayout(const AttributedString& text, const TextContainer& container, double advance) {
    FixedLayout layout;
    const std::string& s = text.text();
    auto& glyphs = layout.glyphs;
    const auto runs = text.runs();
    for (const auto& run : runs) {
        const double size = run.font.size();
        for (std::size_t pos = run.begin; pos < run.end;) {
            const unsigned char lead = static_cast<unsigned char>(s[pos]);
            const std::size_t n = detail::utf8LengthForLead(lead);
            const char32_t cp = detail::decodeUtf8At(s, pos);
            const std::size_t units = detail::utf16UnitsForLead(lead);
            FixedGlyph g{static_cast<double>(units) * advance * size, size, cp == U' ' || cp == U'\t', cp == U'\n',
                         cp >= 0x2E80};
            if (g.newline) g.width = 0;
            glyphs.push_back(g);
            layout.units.push_back(units);
            pos += n;
        }
    }

    const ParagraphStyle& style = text.paragraphStyle();
    const bool charWrap = style.lineBreakMode == LineBreakMode::CharWrap;
    const double limit = std::isfinite(container.width) ? std::max(0.0, container.width)
                                                        : std::numeric_limits<double>::infinity();
    const double baseSize = text.runs().empty() ? text.fontAt(0).size() : text.runs().front().font.size();
    layout.places.resize(glyphs.size());
    std::size_t start = 0;
    for (std::size_t i = 0; i <= glyphs.size(); ++i) {
        if (i == glyphs.size() || glyphs[i].newline) {
            const double emptySize = i < glyphs.size() ? glyphs[i].fontSize : glyphs.empty() ? baseSize : glyphs.back().fontSize;
            fixedBreakParagraph(glyphs, start, i, limit, charWrap, emptySize, layout.lines, layout.places);
            start = i + 1;
        }
    }
    return layout;
}

}  // namespace

TextMetrics FixedTextMeasurer::measureLaidOut(const AttributedString& text, const TextContainer& container) {
    TextMetrics result;
    if (text.text().empty()) return result;
    detail::countLaidOutBytes(text.text().size());
    const ParagraphStyle& style = text.paragraphStyle();
    std::vector<FixedLine> lines = fixedLayout(text, container, advance_).lines;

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

namespace {

// The left edge of `line` once the paragraph's alignment has placed it.
double fixedLineStart(const FixedLayout& layout, const AttributedString& text, const TextContainer& container,
                      std::size_t line) {
    double room = 0;
    if (std::isfinite(container.width)) {
        room = std::max(0.0, container.width);
    } else {
        for (const FixedLine& l : layout.lines) room = std::max(room, l.width);
    }
    const double free = std::max(0.0, room - layout.lines[line].width);
    switch (text.paragraphStyle().alignment) {
        case TextAlignment::Center: return free / 2;
        case TextAlignment::Right: return free;
        default: return 0;
    }
}

double fixedLineTop(const FixedLayout& layout, const AttributedString& text, double factor, std::size_t line) {
    double top = 0;
    for (std::size_t i = 0; i < line; ++i) top += factor * layout.lines[i].maxFontSize + text.paragraphStyle().lineSpacing;
    return top;
}

// The caret before glyph `g` (g = the glyph count: the end): its line and x before alignment.
FixedPlace fixedCaretPlace(const FixedLayout& layout, std::size_t g) {
    if (g < layout.glyphs.size()) return layout.places[g];
    if (layout.glyphs.empty()) return {};
    const std::size_t last = layout.glyphs.size() - 1;
    if (layout.glyphs[last].newline) return {layout.lines.size() - 1, 0};
    return {layout.places[last].line, layout.places[last].x + layout.glyphs[last].width};
}

}  // namespace

Rect FixedTextMeasurer::caretRect(const AttributedString& text, const TextContainer& container, std::size_t index) {
    const FixedLayout layout = fixedLayout(text, container, advance_);
    std::size_t g = 0;
    for (std::size_t at = 0; g < layout.glyphs.size() && at + layout.units[g] <= index; ++g) at += layout.units[g];
    const FixedPlace place = fixedCaretPlace(layout, g);
    const double x = fixedLineStart(layout, text, container, place.line) + place.x;
    return {x, fixedLineTop(layout, text, lineHeightFactor_, place.line), 0,
            lineHeightFactor_ * layout.lines[place.line].maxFontSize};
}

std::size_t FixedTextMeasurer::caretIndexAtPoint(const AttributedString& text, const TextContainer& container,
                                                 Point point) {
    const FixedLayout layout = fixedLayout(text, container, advance_);
    std::size_t line = 0;
    while (line + 1 < layout.lines.size() &&
           point.y >= fixedLineTop(layout, text, lineHeightFactor_, line + 1)) {
        ++line;
    }
    // Every caret position on that line; the nearest to the point wins (the first on a tie).
    std::size_t best = 0, at = 0;
    double bestDistance = std::numeric_limits<double>::infinity();
    const double start = fixedLineStart(layout, text, container, line);
    for (std::size_t g = 0; g <= layout.glyphs.size(); ++g) {
        const FixedPlace place = fixedCaretPlace(layout, g);
        // A wrapped line's end is the next line's start: the caret after its last glyph.
        const bool endOfLine = g > 0 && layout.places[g - 1].line == line && place.line != line &&
                               !layout.glyphs[g - 1].newline;
        if (place.line == line || endOfLine) {
            const double x = endOfLine ? layout.places[g - 1].x + layout.glyphs[g - 1].width : place.x;
            const double distance = std::fabs(start + x - point.x);
            if (distance < bestDistance) {
                bestDistance = distance;
                best = at;
            }
        }
        if (g < layout.glyphs.size()) at += layout.units[g];
    }
    return best;
}

FontMetrics FixedTextMeasurer::fontMetrics(const Font& font) {
    const double lh = lineHeightFactor_ * font.size();
    return FontMetrics{0.8 * lh, 0.2 * lh, 0, lh};
}

}  // namespace gfx
