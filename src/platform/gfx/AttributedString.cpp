/*
 * Stores sanitised UTF-8 text with a base font and colour, one paragraph style, and a list of
 * spans kept in byte offsets. Public ranges in UTF-16 units are turned into bytes by byteRange
 * before addSpan stores them. runs() resolves overlapping spans in one sorted sweep, where the
 * latest span of each kind wins. fontAt and colorAt apply the same rule to one index by a linear
 * scan. key() serialises text, runs and paragraph style. A process-wide atomic counter tallies the
 * bytes the constructor takes in.
 */
#include "platform/gfx/AttributedString.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <set>

#include "platform/gfx/Image.h"
#include "platform/gfx/internal/Utf.h"

namespace gfx {

std::size_t utf16Length(std::string_view utf8) { return detail::utf16LengthOf(detail::sanitizeUtf8(utf8)); }

namespace {
// Relaxed ordering is enough because the value is a tally that orders no other data.
std::atomic<std::uint64_t> gAttributedBytesTaken{0};
}  // namespace

std::uint64_t AttributedString::bytesTaken() { return gAttributedBytesTaken.load(std::memory_order_relaxed); }

AttributedString::AttributedString(std::string_view text, const Font& font, const Color& color)
    : text_(detail::sanitizeUtf8(text)), baseFont_(font), baseColor_(color) {
    length16_ = detail::utf16LengthOf(text_);
    // The input size is counted before sanitising, not the size of the stored text.
    gAttributedBytesTaken.fetch_add(text.size(), std::memory_order_relaxed);
}

std::pair<std::size_t, std::size_t> AttributedString::byteRange(TextRange range) const {
    // Clamping examples with length16_ = 5: {3,10} becomes units 3..5, and {8,2} becomes 5..5,
    // which is empty. Begin and end use different rounding flags, so an edge inside a character
    // widens to cover it.
    const std::size_t begin16 = std::min(range.location, length16_);
    const std::size_t end16 = begin16 + std::min(range.length, length16_ - begin16);
    return {detail::byteOffsetForUtf16(text_, begin16, false), detail::byteOffsetForUtf16(text_, end16, true)};
}

void AttributedString::addSpan(Kind kind, TextRange range, const Font& font, const Color& color) {
    const auto [begin, end] = byteRange(range);
    // Empty or fully clamped-away ranges add no span.
    if (begin >= end) return;
    spans_.push_back(Span{kind, begin, end, font, color});
}

void AttributedString::addFont(const Font& font, TextRange range) { addSpan(Kind::Font, range, font, {}); }

void AttributedString::addColor(const Color& color, TextRange range) { addSpan(Kind::Color, range, {}, color); }

void AttributedString::addBackgroundColor(const Color& color, TextRange range) {
    addSpan(Kind::Background, range, {}, color);
}

void AttributedString::append(const AttributedString& other) {
    const std::size_t offset = text_.size();
    text_ += other.text_;
    length16_ += other.length16_;
    // The texts are already joined, so an empty other changes nothing.
    if (other.text_.empty()) return;
    // The other text's defaults become explicit spans, then its own spans follow.
    spans_.push_back(Span{Kind::Font, offset, text_.size(), other.baseFont_, {}});
    spans_.push_back(Span{Kind::Color, offset, text_.size(), {}, other.baseColor_});
    for (Span s : other.spans_) {
        s.begin += offset;
        s.end += offset;
        spans_.push_back(std::move(s));
    }
}

AttributedString AttributedString::prefix(std::size_t length16) const {
    if (length16 >= length16_) return *this;
    // The whole string, spans included, comes back when length16 reaches the end. Otherwise the
    // unit count is turned into a byte cut.
    return slice(0, detail::byteOffsetForUtf16(text_, length16, false));
}

AttributedString AttributedString::slice(std::size_t byteBegin, std::size_t byteEnd) const {
    // An end past the text is clamped to its size, and a begin past the end gives empty text.
    // Spans are clipped and shifted to the slice; spans outside it are dropped.
    byteEnd = std::min(byteEnd, text_.size());
    byteBegin = std::min(byteBegin, byteEnd);
    AttributedString out;
    out.text_ = text_.substr(byteBegin, byteEnd - byteBegin);
    out.length16_ = detail::utf16LengthOf(out.text_);
    out.baseFont_ = baseFont_;
    out.baseColor_ = baseColor_;
    out.paragraph_ = paragraph_;
    for (const Span& s : spans_) {
        const std::size_t b = std::max(s.begin, byteBegin), e = std::min(s.end, byteEnd);
        if (b >= e) continue;
        Span clipped = s;
        clipped.begin = b - byteBegin;
        clipped.end = e - byteBegin;
        out.spans_.push_back(std::move(clipped));
    }
    return out;
}

void AttributedString::append(std::string_view text, const Font& font, const Color& color) {
    append(AttributedString(text, font, color));
}

std::vector<AttributedString::Run> AttributedString::runs() const {
    std::vector<Run> out;
    if (text_.empty()) return out;
    // One sweep over the span edges; at each stretch the latest span of each kind that covers
    // it wins (a text built piece by piece has many spans: no pass per stretch over all).
    struct Edge {
        std::size_t at;
        bool opens;
        std::size_t span;
    };
    std::vector<Edge> edges;
    edges.reserve(spans_.size() * 2);
    for (std::size_t i = 0; i < spans_.size(); ++i) {
        edges.push_back({spans_[i].begin, true, i});
        edges.push_back({spans_[i].end, false, i});
    }
    std::sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) { return a.at < b.at; });
    // There is one set per Kind, indexed by the enum value. Indices are ordered, so rbegin() is
    // the most recently added covering span.
    std::set<std::size_t> open[3];
    std::size_t e = 0, at = 0;
    while (at < text_.size()) {
        // All edges at or before this offset are applied first. Edges at the same offset belong to
        // different spans, because every stored span has begin < end. Their order after the sort
        // therefore does not matter.
        for (; e < edges.size() && edges[e].at <= at; ++e) {
            auto& set = open[static_cast<int>(spans_[edges[e].span].kind)];
            if (edges[e].opens) {
                set.insert(edges[e].span);
            } else {
                set.erase(edges[e].span);
            }
        }
        // The stretch ends at the next edge, clamped to the text. Every pending edge lies past at,
        // so each turn advances.
        const std::size_t next = e < edges.size() ? std::min(edges[e].at, text_.size()) : text_.size();
        Run run{at, next, baseFont_, baseColor_, std::nullopt};
        if (!open[0].empty()) run.font = spans_[*open[0].rbegin()].font;
        if (!open[1].empty()) run.color = spans_[*open[1].rbegin()].color;
        if (!open[2].empty()) run.background = spans_[*open[2].rbegin()].color;
        // Neighbouring stretches with equal attributes merge. For example, two appended pieces in
        // the same font and colour give one run.
        if (!out.empty() && out.back().end == run.begin && out.back().font == run.font &&
            out.back().color == run.color && out.back().background == run.background) {
            out.back().end = run.end;
        } else {
            out.push_back(std::move(run));
        }
        at = next;
    }
    return out;
}

Font AttributedString::fontAt(std::size_t index16) const {
    if (index16 >= length16_) return baseFont_;
    const std::size_t at = detail::byteOffsetForUtf16(text_, index16, false);
    Font font = baseFont_;
    for (const Span& s : spans_) {
        // The last covering span wins, matching runs().
        if (s.kind == Kind::Font && s.begin <= at && at < s.end) font = s.font;
    }
    return font;
}

Color AttributedString::colorAt(std::size_t index16) const {
    if (index16 >= length16_) return baseColor_;
    const std::size_t at = detail::byteOffsetForUtf16(text_, index16, false);
    Color color = baseColor_;
    for (const Span& s : spans_) {
        if (s.kind == Kind::Color && s.begin <= at && at < s.end) color = s.color;
    }
    return color;
}

std::string AttributedString::key() const {
    std::string k = text_;
    // 0x1f separates the text from the attribute part.
    k += '\x1f';
    char buf[96];
    auto colorKey = [&](const Color& c) {
        // The pattern bitmap's address is included so that colours with the same ARGB value but
        // different patterns get different keys.
        std::snprintf(buf, sizeof buf, "%08x%p", c.argb32(),
                      c.patternImage() ? static_cast<const void*>(c.patternImage()->bitmap().get()) : nullptr);
        k += buf;
    };
    // Empty text has no runs, so the base font is added here to keep such keys apart.
    if (text_.empty()) {
        k += baseFont_.key();
    }
    for (const Run& r : runs()) {
        std::snprintf(buf, sizeof buf, "%zu-%zu:", r.begin, r.end);
        k += buf;
        k += r.font.key();
        k += ',';
        colorKey(r.color);
        if (r.background) {
            k += ',';
            colorKey(*r.background);
        }
        k += ';';
    }
    // %.17g prints the line spacing with enough digits to tell any two doubles apart.
    std::snprintf(buf, sizeof buf, "|%d,%d,%.17g", static_cast<int>(paragraph_.alignment),
                  static_cast<int>(paragraph_.lineBreakMode), paragraph_.lineSpacing);
    k += buf;
    return k;
}

}  // namespace gfx
