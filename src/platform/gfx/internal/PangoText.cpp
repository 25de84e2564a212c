#include "platform/gfx/internal/PangoText.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "platform/gfx/internal/Utf.h"

namespace gfx::detail {

namespace {

bool pangoModeTruncates(LineBreakMode mode) {
    return mode == LineBreakMode::TruncateHead || mode == LineBreakMode::TruncateTail ||
           mode == LineBreakMode::TruncateMiddle;
}

guint16 pangoColorChannel(float v) { return static_cast<guint16>(std::lround(std::clamp(v, 0.0f, 1.0f) * 65535.0f)); }

}  // namespace

void preparePangoContext(PangoContext* context) {
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    pango_cairo_context_set_font_options(context, options);
    cairo_font_options_destroy(options);
    pango_context_set_round_glyph_positions(context, FALSE);
    pango_context_set_language(context, pango_language_from_string("zh-cn"));
}

namespace {
double pangoFontSize(const Font& font) {
    return font.size() > 0 && std::isfinite(font.size()) ? std::min(font.size(), 2000.0) : 1.0;
}
}  // namespace

PangoFontDescription* pangoFontDescription(const Font& font) {
    PangoFontDescription* desc = pango_font_description_new();
    const std::string families = font.families();
    pango_font_description_set_family(desc, families.c_str());
    // Absolute size: one font point is one unit of user space, whatever the resolution.
    pango_font_description_set_absolute_size(desc, pangoFontSize(font) * PANGO_SCALE);
    pango_font_description_set_weight(desc, font.isBold() ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    return desc;
}

std::string pangoFontKey(const Font& font) {
    std::string key = font.families();
    const double size = pangoFontSize(font);
    key += '|';
    key.append(reinterpret_cast<const char*>(&size), sizeof size);
    key += font.isBold() ? 'b' : 'r';
    return key;
}

std::vector<PangoFontRun> pangoFontRuns(const AttributedString& text) {
    std::vector<PangoFontRun> out;
    std::string lastKey;
    for (const auto& run : text.runs()) {
        std::string key = pangoFontKey(run.font);
        if (!out.empty() && out.back().end == run.begin && key == lastKey) {
            out.back().end = run.end;
            continue;
        }
        out.push_back({run.begin, run.end, run.font});
        lastKey = std::move(key);
    }
    return out;
}

void configurePangoLayout(PangoLayout* layout, const AttributedString& text, double width, int maxLines,
                          bool withColors, const Font* baseFont) {
    const std::string& s = text.text();
    countLaidOutBytes(s.size());
    countPangoLayout();
    pango_layout_set_text(layout, s.data(), static_cast<int>(s.size()));

    const auto runs = text.runs();
    // The first font also sets the height of empty lines.
    PangoFontDescription* baseDesc =
        pangoFontDescription(baseFont ? *baseFont : runs.empty() ? text.fontAt(0) : runs.front().font);
    pango_layout_set_font_description(layout, baseDesc);
    pango_font_description_free(baseDesc);

    PangoAttrList* attrs = pango_attr_list_new();
    // A word broken for want of room is broken without a hyphen, as the phone does (and as the
    // windows of pangoBoundedText must, to give the same lines).
    pango_attr_list_insert(attrs, pango_attr_insert_hyphens_new(FALSE));
    for (const auto& run : pangoFontRuns(text)) {
        PangoFontDescription* desc = pangoFontDescription(run.font);
        PangoAttribute* attr = pango_attr_font_desc_new(desc);
        pango_font_description_free(desc);
        attr->start_index = static_cast<guint>(run.begin);
        attr->end_index = static_cast<guint>(run.end);
        pango_attr_list_insert(attrs, attr);
    }
    for (const auto& run : runs) {
        const auto start = static_cast<guint>(run.begin);
        const auto end = static_cast<guint>(run.end);
        auto insert = [&](PangoAttribute* attr) {
            attr->start_index = start;
            attr->end_index = end;
            pango_attr_list_insert(attrs, attr);
        };
        if (withColors) {
            insert(pango_attr_foreground_new(pangoColorChannel(run.color.r), pangoColorChannel(run.color.g),
                                             pangoColorChannel(run.color.b)));
            insert(pango_attr_foreground_alpha_new(std::max<guint16>(1, pangoColorChannel(run.color.a))));
            if (run.background && run.background->a > 0) {
                insert(pango_attr_background_new(pangoColorChannel(run.background->r),
                                                 pangoColorChannel(run.background->g),
                                                 pangoColorChannel(run.background->b)));
                insert(pango_attr_background_alpha_new(std::max<guint16>(1, pangoColorChannel(run.background->a))));
            }
        }
    }
    pango_layout_set_attributes(layout, attrs);
    pango_attr_list_unref(attrs);

    const ParagraphStyle& style = text.paragraphStyle();
    switch (style.alignment) {
        case TextAlignment::Left: pango_layout_set_alignment(layout, PANGO_ALIGN_LEFT); break;
        case TextAlignment::Center: pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER); break;
        case TextAlignment::Right: pango_layout_set_alignment(layout, PANGO_ALIGN_RIGHT); break;
        case TextAlignment::Justified:
            pango_layout_set_alignment(layout, PANGO_ALIGN_LEFT);
            pango_layout_set_justify(layout, TRUE);
            break;
    }
    pango_layout_set_auto_dir(layout, FALSE);
    pango_layout_set_spacing(layout, static_cast<int>(std::lround(std::max(0.0, style.lineSpacing) * PANGO_SCALE)));

    if (std::isfinite(width)) {
        const double w = std::clamp(width, 0.0, 1e6);
        pango_layout_set_width(layout, static_cast<int>(std::lround(w * PANGO_SCALE)));
        pango_layout_set_wrap(layout,
                              style.lineBreakMode == LineBreakMode::CharWrap ? PANGO_WRAP_CHAR : PANGO_WRAP_WORD_CHAR);
    } else {
        pango_layout_set_width(layout, -1);
    }

    if (maxLines > 0 && pangoModeTruncates(style.lineBreakMode) && std::isfinite(width)) {
        switch (style.lineBreakMode) {
            case LineBreakMode::TruncateHead: pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_START); break;
            case LineBreakMode::TruncateMiddle: pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_MIDDLE); break;
            default: pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END); break;
        }
        pango_layout_set_height(layout, -maxLines);
    } else {
        pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_NONE);
        pango_layout_set_height(layout, -1);
    }
}

TextMetrics pangoLayoutMetrics(PangoLayout* layout, int maxLines) {
    TextMetrics m;
    if (pango_layout_get_character_count(layout) == 0) return m;
    const int lines = pango_layout_get_line_count(layout);
    const bool ellipsized = pango_layout_is_ellipsized(layout);
    if (maxLines <= 0 || lines <= maxLines) {
        PangoRectangle logical;
        pango_layout_get_extents(layout, nullptr, &logical);
        m.size = {static_cast<double>(logical.width) / PANGO_SCALE, static_cast<double>(logical.height) / PANGO_SCALE};
        m.lineCount = lines;
        m.truncated = ellipsized;
        return m;
    }
    // Only the first maxLines lines count.
    PangoLayoutIter* iter = pango_layout_get_iter(layout);
    int index = 0;
    int width = 0;
    int bottom = 0;
    do {
        PangoRectangle logical;
        pango_layout_iter_get_line_extents(iter, nullptr, &logical);
        width = std::max(width, logical.width);
        bottom = logical.y + logical.height;  // the line itself, without the spacing below it
        ++index;
    } while (index < maxLines && pango_layout_iter_next_line(iter));
    pango_layout_iter_free(iter);
    m.size = {static_cast<double>(width) / PANGO_SCALE, static_cast<double>(bottom) / PANGO_SCALE};
    m.lineCount = index;
    m.truncated = true;
    return m;
}

namespace {

// Whether a paragraph of the text is longer than pango breaks quickly by itself.
bool pangoTextHasLongParagraph(const std::string& s) {
    std::size_t start = 0;
    for (;;) {
        const std::size_t nl = s.find('\n', start);
        const std::size_t end = nl == std::string::npos ? s.size() : nl + 1;
        if (end - start > kDirectLayoutBytes) return true;
        if (nl == std::string::npos) return false;
        start = end;
    }
}

bool pangoTextIsCharStart(const std::string& s, std::size_t i) {
    return i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80;
}

// The slice [begin, end) of a text whose runs are known, with their attributes.
AttributedString pangoTextSlice(const AttributedString& text, const std::vector<AttributedString::Run>& runs,
                                std::size_t& firstRun, std::size_t begin, std::size_t end) {
    while (firstRun < runs.size() && runs[firstRun].end <= begin) ++firstRun;
    AttributedString out;
    const std::string& s = text.text();
    for (std::size_t r = firstRun; r < runs.size() && runs[r].begin < end; ++r) {
        const std::size_t b = std::max(runs[r].begin, begin), e = std::min(runs[r].end, end);
        if (b >= e) continue;
        const std::size_t at = out.length();
        out.append(std::string_view(s).substr(b, e - b), runs[r].font, runs[r].color);
        if (runs[r].background) out.addBackgroundColor(*runs[r].background, {at, out.length() - at});
    }
    out.setParagraphStyle(text.paragraphStyle());
    return out;
}

}  // namespace

void pangoWalkWindows(PangoContext* context, const AttributedString& text, double width, std::size_t pos,
                      long long posTop, bool skipShortParagraphs, PangoWindowWalk& walk) {
    const std::string& s = text.text();
    const long long spacing = std::lround(std::max(0.0, text.paragraphStyle().lineSpacing) * PANGO_SCALE);
    const auto runs = text.runs();
    // Empty lines take their height from the text's first font, as in the whole text's layout.
    const Font baseFont = runs.empty() ? text.fontAt(0) : runs.front().font;
    std::size_t firstRun = 0;
    // Windows after a full one grow (doubling, up to kLongWindow): a text of many lines is
    // broken in fewer, longer windows (each has its own cost, and its last line is laid out
    // again in the next), while a short box stops within the first. Not after one whose lines
    // all broke inside words: pango looks for a word's end through the rest of the window at
    // each such line, so a long word costs the window's length at every line.
    constexpr std::size_t kFirstWindow = 256, kLongWindow = 1024;
    std::size_t window = kFirstWindow, steady = kFirstWindow;
    while (pos < s.size()) {
        if (skipShortParagraphs && (pos == 0 || s[pos - 1] == '\n')) {
            // A paragraph pango breaks quickly by itself needs no windows.
            const std::size_t nl = s.find('\n', pos);
            const std::size_t paragraphEnd = nl == std::string::npos ? s.size() : nl + 1;
            if (paragraphEnd - pos <= kDirectLayoutBytes) {
                pos = paragraphEnd;
                window = kFirstWindow;
                continue;
            }
        }
        std::size_t end = std::min(s.size(), pos + window);
        while (!pangoTextIsCharStart(s, end)) ++end;
        const bool last = end == s.size();
        const AttributedString piece = pangoTextSlice(text, runs, firstRun, pos, end);
        PangoLayout* layout = pango_layout_new(context);
        configurePangoLayout(layout, piece, width, 0, false, &baseFont);
        const int lines = pango_layout_get_line_count(layout);
        if (!last && lines < 2) {
            // Not even one whole line in the window.
            PangoRectangle logical;
            pango_layout_get_extents(layout, nullptr, &logical);
            const bool narrower = logical.width <= pango_layout_get_width(layout);
            g_object_unref(layout);
            if (narrower) {
                // Narrower than the line: the line goes on past the window.
                window *= 2;
                continue;
            }
            // Wider than the line yet one line: nothing in the window can be broken (one
            // cluster, or a run without break opportunities). The line ends near the
            // window's end, as a word too long for the line would: before its last
            // character that starts a character of its own, so no joiner or mark begins
            // the next line.
            for (std::size_t at = end; at > pos; --at) {
                if (!pangoTextIsCharStart(s, at) || extendsCharacter(decodeUtf8At(s, at))) continue;
                end = at;
                break;
            }
            posTop += logical.height + spacing;
            if (!walk.lineStart(end, posTop, true, true)) return;
            pos = end;
            continue;
        }
        int attrCount = 0;
        const PangoLogAttr* attrs = pango_layout_get_log_attrs_readonly(layout, &attrCount);
        const std::string& ps = piece.text();
        std::size_t charIndex = 0, scanned = 0;
        std::size_t next = pos;
        long long nextTop = posTop;
        bool going = true;
        bool betweenWords = false;  // a line of the window starts at a break opportunity
        PangoLayoutIter* iter = pango_layout_get_iter(layout);
        for (int index = 0;; ++index) {
            PangoRectangle logical;
            pango_layout_iter_get_line_extents(iter, nullptr, &logical);
            if (index == 0) {
                walk.lineMeasured(pos, posTop + logical.y, logical, iter);
            } else {  // the first starts at pos, known already
                const PangoLayoutLine* line = pango_layout_iter_get_line_readonly(iter);
                const std::size_t start = std::min(static_cast<std::size_t>(line->start_index), ps.size());
                for (; scanned < start; ++scanned) {
                    if ((static_cast<unsigned char>(ps[scanned]) & 0xC0) != 0x80) ++charIndex;
                }
                const long long top = posTop + logical.y;
                // Every line's start is final, the window's last one's too (the line before it
                // ends inside the window); that line itself is laid out again from its start in
                // the next window.
                const bool inWord = !line->is_paragraph_start && static_cast<int>(charIndex) < attrCount &&
                                    !attrs[charIndex].is_line_break;
                betweenWords = betweenWords || !inWord;
                if (!walk.lineStart(pos + start, top, inWord, false)) {
                    going = false;
                    break;
                }
                if (!last && index == lines - 1) {
                    next = pos + start;
                    nextTop = top;
                    break;
                }
                walk.lineMeasured(pos + start, top, logical, iter);
            }
            if (!pango_layout_iter_next_line(iter)) break;
        }
        pango_layout_iter_free(iter);
        // Lines all broken inside words cost a longer window only when the words are long:
        // words of a character or two (Chinese letters joined by word joiners, where no line
        // may break between them) are looked through at once.
        int wordEnds = 0;
        if (!betweenWords && going && !last) {
            for (int i = 1; i + 1 < attrCount && wordEnds < lines; ++i) wordEnds += attrs[i].is_word_boundary ? 1 : 0;
        }
        g_object_unref(layout);
        if (last || !going) return;
        pos = next;
        posTop = nextTop;
        steady = betweenWords || wordEnds >= lines ? std::min(2 * steady, kLongWindow) : kFirstWindow;
        window = steady;
    }
}

const AttributedString& pangoBoundedText(PangoContext* context, const AttributedString& text, double width,
                                         int maxLines, AttributedString& storage, std::vector<std::size_t>* spaces,
                                         double stopBelow, PangoWindowLines* measured) {
    if (spaces) spaces->clear();
    const std::string& s = text.text();
    if (s.size() <= kDirectLayoutBytes || (!std::isfinite(width) && maxLines <= 0)) return text;
    // Line maxLines + 2 starts the cut; without a limit there is none.
    std::size_t wantedStarts =
        maxLines > 0 ? static_cast<std::size_t>(maxLines) + 2 : std::numeric_limits<std::size_t>::max();
    std::vector<std::size_t> breaksInWords;  // byte offsets that get a zero-width space
    std::size_t cut = s.size();

    if (!std::isfinite(width)) {
        // Only explicit breaks end lines: keep the first maxLines + 1 paragraphs.
        std::size_t starts = 1;
        for (std::size_t i = 0; i < s.size(); ++i) {
            if (s[i] != '\n') continue;
            if (++starts == wantedStarts) {
                cut = i + 1;
                break;
            }
        }
    } else {
        // Lines found to start below stopBelow end the text two lines further (the one past it
        // is whole, and pango still sees that more follows). Paragraphs that are all short
        // need no windows, and their blocks stop there by themselves.
        const bool byHeight = stopBelow < 1e9 && (maxLines > 0 || measured || pangoTextHasLongParagraph(s));
        if (stopBelow < 1e9 && !byHeight && maxLines <= 0) return text;
        struct Bounds : PangoWindowWalk {
            std::vector<std::size_t>& breaksInWords;
            std::size_t& cut;
            std::size_t& wantedStarts;
            PangoWindowLines* measured;
            bool byHeight = false;
            long long stop = 0;
            std::size_t starts = 1;  // line starts known (the text's start)
            Bounds(std::vector<std::size_t>& b, std::size_t& c, std::size_t& w, PangoWindowLines* m)
                : breaksInWords(b), cut(c), wantedStarts(w), measured(m) {}
            bool lineStart(std::size_t start, long long top, bool inWord, bool forced) override {
                if (inWord || forced) breaksInWords.push_back(start);
                if (forced && measured) measured->exact = false;
                if (++starts == wantedStarts) {
                    cut = start;
                    return false;
                }
                if (byHeight && top > stop) wantedStarts = std::min(wantedStarts, starts + 2);
                return true;
            }
            // Measured lines: the widest, the last one's bottom.
            void lineMeasured(std::size_t, long long top, const PangoRectangle& logical, PangoLayoutIter*) override {
                if (!measured) return;
                ++measured->lines;
                measured->width = std::max(measured->width, logical.width);
                measured->bottom = top + logical.height;
            }
        } bounds(breaksInWords, cut, wantedStarts, measured);
        bounds.byHeight = byHeight;
        bounds.stop = byHeight ? std::llround(std::max(0.0, stopBelow) * PANGO_SCALE) : 0;
        pangoWalkWindows(context, text, width, 0, 0, maxLines <= 0 && !byHeight && !measured, bounds);
    }
    if (measured) {
        measured->complete = cut == s.size();
        if (measured->exact) return text;  // the lines are all that is wanted
    }
    if (cut == s.size() && breaksInWords.empty()) return text;
    if (spaces) {
        for (std::size_t at : breaksInWords) {
            if (at < cut) spaces->push_back(at);
        }
    }
    // The kept text, run by run, with a zero-width space before each character that starts a
    // line inside a word (in that character's look).
    storage = AttributedString();
    std::size_t nextBreak = 0;
    for (const auto& run : text.runs()) {
        if (run.begin >= cut) break;
        const std::size_t runEnd = std::min(run.end, cut);
        std::string piece;
        std::size_t from = run.begin;
        for (; nextBreak < breaksInWords.size() && breaksInWords[nextBreak] < runEnd; ++nextBreak) {
            const std::size_t at = breaksInWords[nextBreak];
            piece.append(s, from, at - from);
            piece += "\xE2\x80\x8B";
            from = at;
        }
        piece.append(s, from, runEnd - from);
        const std::size_t at16 = storage.length();
        storage.append(piece, run.font, run.color);
        if (run.background) storage.addBackgroundColor(*run.background, {at16, storage.length() - at16});
    }
    storage.setParagraphStyle(text.paragraphStyle());
    return storage;
}

// A text without any such character is all left to right: each of its lines is ordered on its
// own as in the whole text.
bool pangoMayReorder(std::string_view s) {
    for (std::size_t i = 0; i < s.size(); ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        // Below U+0590 (and continuation bytes), in U+1000–U+1FFF, U+3000–U+EFFF and past
        // plane 1: only left-to-right letters and neutrals.
        if (c < 0xD6 || c == 0xE1 || (c >= 0xE3 && c <= 0xEE) || c >= 0xF1) continue;
        const char32_t cp = decodeUtf8At(s, i);
        if (cp >= 0x202A && cp <= 0x202E) return true;  // LRE RLE PDF LRO RLO
        if (cp >= 0x2066 && cp <= 0x2069) return true;  // LRI RLI FSI PDI
        const bool maybe = (cp >= 0x0590 && cp <= 0x08FF) || cp == 0x200F || (cp >= 0xFB1D && cp <= 0xFEFF) ||
                           (cp >= 0x10800 && cp <= 0x10FFF) || (cp >= 0x1E800 && cp <= 0x1EFFF);
        if (!maybe) continue;
        // The class pango itself orders by (its bidi tables').
        G_GNUC_BEGIN_IGNORE_DEPRECATIONS
        const PangoBidiType type = pango_bidi_type_for_unichar(static_cast<gunichar>(cp));
        G_GNUC_END_IGNORE_DEPRECATIONS
        if (type == PANGO_BIDI_TYPE_R || type == PANGO_BIDI_TYPE_AL || type == PANGO_BIDI_TYPE_AN) return true;
    }
    return false;
}

bool pangoWindowsMeasure(const AttributedString& text, double width, int maxLines) {
    return std::isfinite(width) && maxLines <= 0 && text.text().size() > kDirectLayoutBytes &&
           text.paragraphStyle().alignment == TextAlignment::Left && !pangoMayReorder(text.text());
}

std::optional<TextMetrics> pangoWindowMetrics(const PangoWindowLines& lines) {
    if (!lines.exact || lines.lines == 0) return std::nullopt;
    TextMetrics m;
    m.size = {static_cast<double>(lines.width) / PANGO_SCALE, static_cast<double>(lines.bottom) / PANGO_SCALE};
    m.lineCount = lines.lines;
    m.truncated = !lines.complete;
    return m;
}

PangoBlocks::PangoBlocks(PangoBlocks&& other) noexcept
    : blocks(std::move(other.blocks)),
      spacing(other.spacing),
      complete(other.complete),
      started(other.started),
      resumeAt(other.resumeAt),
      resumeTop(other.resumeTop),
      linesBefore(other.linesBefore) {
    other.blocks.clear();
    other.clear();
}

PangoBlocks& PangoBlocks::operator=(PangoBlocks&& other) noexcept {
    if (this != &other) {
        clear();
        blocks = std::move(other.blocks);
        spacing = other.spacing;
        complete = other.complete;
        started = other.started;
        resumeAt = other.resumeAt;
        resumeTop = other.resumeTop;
        linesBefore = other.linesBefore;
        other.blocks.clear();
        other.clear();
    }
    return *this;
}

PangoBlocks::~PangoBlocks() { clear(); }

void PangoBlocks::clear() {
    for (const Block& b : blocks) g_object_unref(b.layout);
    blocks.clear();
    complete = true;
    started = false;
    resumeAt = 0;
    resumeTop = 0;
    linesBefore = 0;
}

int PangoBlocks::lineCount() const {
    int n = 0;
    for (const Block& b : blocks) n += b.lines;
    return n;
}

void pangoLayOutBlocks(PangoContext* context, const AttributedString& text, double width, int maxLines,
                       bool withColors, PangoBlocks& out, double stopBelow) {
    out.clear();
    pangoExtendBlocks(context, text, width, maxLines, withColors, out, stopBelow);
}

void pangoExtendBlocks(PangoContext* context, const AttributedString& text, double width, int maxLines,
                       bool withColors, PangoBlocks& out, double stopBelow) {
    if (out.started && out.complete) return;
    const ParagraphStyle& style = text.paragraphStyle();
    const std::string& s = text.text();
    const auto runs = text.runs();
    const Font baseFont = runs.empty() ? text.fontAt(0) : runs.front().font;
    auto layOut = [&](const AttributedString& part, int lines) {
        PangoLayout* layout = pango_layout_new(context);
        configurePangoLayout(layout, part, width, lines, withColors, &baseFont);
        return layout;
    };
    auto add = [&](PangoLayout* layout, std::size_t begin, int top) {
        PangoBlocks::Block block;
        block.layout = layout;
        block.begin = begin;
        block.top = top;
        block.lines = pango_layout_get_line_count(layout);
        out.blocks.push_back(block);
    };
    if (!out.started) {
        out.started = true;
        out.complete = true;
        out.spacing = static_cast<int>(std::lround(std::max(0.0, style.lineSpacing) * PANGO_SCALE));
        // Within an infinite width, lines are aligned against the widest line of their layout.
        const bool aligned = style.alignment == TextAlignment::Center || style.alignment == TextAlignment::Right;
        if (s.size() <= kBlockBytes || (aligned && !std::isfinite(width))) {
            add(layOut(text, maxLines), 0, 0);
            return;
        }
    }
    const int limit = stopBelow < 1e9 ? static_cast<int>(std::lround(std::max(0.0, stopBelow) * PANGO_SCALE)) : INT_MAX;
    std::size_t firstRun = 0, pos = out.resumeAt;
    int top = out.resumeTop, linesBefore = out.linesBefore;
    auto stopHere = [&] {
        out.complete = false;
        out.resumeAt = pos;
        out.resumeTop = top;
        out.linesBefore = linesBefore;
    };
    if (top > limit) {
        stopHere();
        return;
    }
    for (;;) {
        // The block ends at the first paragraph end past kBlockBytes (not one that ends the
        // text: an empty last line follows it).
        std::size_t end = s.size(), next = s.size();
        if (pos + kBlockBytes < s.size()) {
            const std::size_t nl = s.find('\n', pos + kBlockBytes);
            if (nl != std::string::npos && nl + 1 < s.size()) {
                end = nl > pos && s[nl - 1] == '\r' ? nl - 1 : nl;
                next = nl + 1;
            }
        }
        const bool lastBlock = next == s.size();
        const int wanted = maxLines > 0 ? maxLines - linesBefore : 0;
        PangoLayout* layout = layOut(pangoTextSlice(text, runs, firstRun, pos, end), wanted);
        const int lines = pango_layout_get_line_count(layout);
        if (!lastBlock && maxLines > 0 && lines >= wanted) {
            // The limit falls in this block: laid out with the rest of the text, so pango sees
            // what follows its last line and truncates as it would in one layout.
            g_object_unref(layout);
            add(layOut(pangoTextSlice(text, runs, firstRun, pos, s.size()), wanted), pos, top);
            out.complete = true;
            return;
        }
        add(layout, pos, top);
        if (lastBlock) {
            out.complete = true;
            return;
        }
        PangoRectangle logical;
        pango_layout_get_extents(layout, nullptr, &logical);
        top += logical.height + out.spacing;
        linesBefore += lines;
        pos = next;
        if (top > limit) {
            stopHere();
            return;
        }
    }
}

TextMetrics pangoBlocksMetrics(const PangoBlocks& blocks, int maxLines) {
    TextMetrics m;
    if (blocks.blocks.empty() || pango_layout_get_character_count(blocks.blocks.front().layout) == 0) return m;
    int counted = 0, width = 0, bottom = 0;
    for (const PangoBlocks::Block& b : blocks.blocks) {
        if (maxLines > 0 && counted >= maxLines) {
            m.truncated = true;
            break;
        }
        const int take = maxLines > 0 ? std::min(b.lines, maxLines - counted) : b.lines;
        if (take == b.lines) {
            PangoRectangle logical;
            pango_layout_get_extents(b.layout, nullptr, &logical);
            width = std::max(width, logical.width);
            bottom = b.top + logical.height;
            if (pango_layout_is_ellipsized(b.layout)) m.truncated = true;
        } else {
            // Only the first lines count.
            PangoLayoutIter* iter = pango_layout_get_iter(b.layout);
            int index = 0;
            do {
                PangoRectangle logical;
                pango_layout_iter_get_line_extents(iter, nullptr, &logical);
                width = std::max(width, logical.width);
                bottom = b.top + logical.y + logical.height;  // the line itself, without the spacing below it
                ++index;
            } while (index < take && pango_layout_iter_next_line(iter));
            pango_layout_iter_free(iter);
            m.truncated = true;
        }
        counted += take;
    }
    m.size = {static_cast<double>(width) / PANGO_SCALE, static_cast<double>(bottom) / PANGO_SCALE};
    m.lineCount = counted;
    return m;
}

int pangoShowBlocks(cairo_t* cr, const PangoBlocks& blocks, double x, double y, int maxLines, double clipTop,
                    double clipBottom) {
    auto pt = [](int v) { return static_cast<double>(v) / PANGO_SCALE; };
    // Whether pango units [top, bottom) below the first block's top miss the clip.
    auto misses = [&](int top, int bottom) { return y + pt(bottom) < clipTop || y + pt(top) > clipBottom; };
    int index = 0, shown = 0;
    for (const PangoBlocks::Block& b : blocks.blocks) {
        if (maxLines > 0 && index >= maxLines) break;
        // A box that misses the clip may still leave ink in it (stacked marks, tall glyphs):
        // the ink is asked only then, so text that shows costs no more than drawing it.
        PangoRectangle logical;
        pango_layout_get_extents(b.layout, nullptr, &logical);
        if (misses(b.top + logical.y, b.top + logical.y + logical.height)) {
            if (!b.inked) {
                PangoRectangle ink;
                pango_layout_get_extents(b.layout, &ink, nullptr);
                b.inkTop = ink.y;
                b.inkBottom = ink.y + ink.height;
                b.inked = true;
            }
            if (b.inkBottom <= b.inkTop || misses(b.top + b.inkTop, b.top + b.inkBottom)) {
                index += b.lines;
                continue;
            }
        }
        PangoLayoutIter* iter = pango_layout_get_iter(b.layout);
        do {
            if (maxLines > 0 && index >= maxLines) break;
            ++index;
            pango_layout_iter_get_line_extents(iter, nullptr, &logical);
            if (misses(b.top + logical.y, b.top + logical.y + logical.height)) {
                PangoRectangle ink;
                pango_layout_iter_get_line_extents(iter, &ink, nullptr);
                if (ink.height <= 0 || misses(b.top + ink.y, b.top + ink.y + ink.height)) continue;
            }
            cairo_move_to(cr, x + pt(logical.x), y + pt(b.top + pango_layout_iter_get_baseline(iter)));
            pango_cairo_show_layout_line(cr, pango_layout_iter_get_line_readonly(iter));
            ++shown;
        } while (pango_layout_iter_next_line(iter));
        pango_layout_iter_free(iter);
    }
    countShownTextLines(static_cast<std::size_t>(shown));
    return shown;
}

}  // namespace gfx::detail

#if defined(__SANITIZE_ADDRESS__)
// fontconfig, pango and glib keep process-lifetime caches (font sets, language tables, type
// registrations) that are never freed by design; LeakSanitizer would report them in every
// program that measures or draws text.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n"
           "leak:libpango-1.0.so\n"
           "leak:libpangoft2-1.0.so\n"
           "leak:libpangocairo-1.0.so\n"
           "leak:libglib-2.0.so\n"
           "leak:libgobject-2.0.so\n"
           "leak:libharfbuzz.so\n"
           "leak:libfreetype.so\n"
           "leak:libcairo.so\n";
}
#endif
