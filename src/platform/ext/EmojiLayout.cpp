/*
 * Lays out an attributed text with inline emoji as positioned pieces. The text is first split into
 * tokens: words with their trailing spaces, single wide characters, emoji and line breaks.
 * EmojiLayoutBuilder then places the tokens left to right, wrapping before a piece that would pass
 * the width. It bottom-aligns each line and merges neighbouring text pieces that look the same.
 * Finished layouts go into a locked least-recently-used cache keyed by the laid-out text, the
 * width and the unknown glyphs. emojiStyledText turns segments into such a text with one character
 * per emoji; measureEmojiSegments combines the two to get a size.
 */
#include "platform/ext/EmojiLayout.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <list>
#include <map>
#include <mutex>
#include <unordered_map>

#include "platform/base/Text.h"
#include "platform/ext/EmojiTable.h"
#include "platform/gfx/Context.h"
#include "platform/gfx/TextMeasurer.h"

namespace ext {

namespace {

// Every code point from this threshold up becomes its own token, so a line can wrap between any
// two of them.
bool emojiLayoutIsWide(char32_t c) { return c >= 0x2E80; }
// Spaces end a word and stay at its end, so a wrap falls after them.
bool emojiLayoutIsSpace(char32_t c) { return c == U' ' || c == U'\t' || c == 0x3000; }

// One unbreakable piece of the text: a word with its trailing spaces, one wide character, or
// one emoji.
struct EmojiToken {
    std::u32string text;
    bool emoji = false;
    bool lineBreak = false;
    EmojiGlyph glyph;
    // Index into text.runs(); it gives the token its font, color and background.
    size_t run = 0;
};

class EmojiLayoutBuilder {
public:
    EmojiLayoutBuilder(double width, std::vector<EmojiLayout::Piece>& pieces)
        : width_(width), pieces_(pieces), measurer_(gfx::TextMeasurer::current()) {}

    // Widths are cached for this one layout, keyed by the font key and the text joined with a
    // separator, so repeated words and single characters are measured once each.
    double textWidth(const std::u32string& text, const gfx::Font& font) {
        const std::string key = font.key() + "\x1f" + base::fromU32(text);
        if (auto it = widths_.find(key); it != widths_.end()) {
            return it->second;
        }
        const double w = measurer_->singleLineSize(base::fromU32(text), font).width;
        widths_.emplace(key, w);
        return w;
    }
    double textHeight(const gfx::Font& font) { return measurer_->fontMetrics(font).lineHeight; }

    void place(EmojiLayout::Piece piece, double w, double h) {
        // Wraps only when the line already holds something, so a piece wider than the whole width
        // still gets a line of its own; the 1e-9 tolerance stops rounding from wrapping a piece
        // that fits exactly.
        if (x_ > 0 && x_ + w > width_ + 1e-9) newLine(0);
        piece.frame = {x_, 0, w, h};
        x_ += w;
        lineHeight_ = std::max(lineHeight_, h);
        // Text of the same look right after text joins it, so it draws in one go.
        if (!piece.isEmoji && lineStart_ < pieces_.size()) {
            auto& last = pieces_.back();
            if (!last.isEmoji && last.font == piece.font && last.color == piece.color &&
                last.background == piece.background && last.frame.maxX() == piece.frame.x() &&
                last.frame.height() == h) {
                // The earlier piece keeps its frame and is widened by w; the frame just set for
                // the new piece is dropped.
                last.text += piece.text;
                last.frame.size.width += w;
                return;
            }
        }
        pieces_.push_back(std::move(piece));
    }

    void newLine(double emptyHeight) {
        // A line with no pieces, such as one made only of a break, takes emptyHeight, so blank
        // lines still move y down.
        const double h = lineHeight_ > 0 ? lineHeight_ : emptyHeight;
        for (size_t i = lineStart_; i < pieces_.size(); ++i) {
            auto& f = pieces_[i].frame;
            // Bottom-aligns the line: a 20-point text piece on a line raised to 32 points by an
            // emoji gets y_ + 12.
            f.origin.y = y_ + (h - f.height());
        }
        // Taken before x_ is reset, so the layout's width is its longest line, not the wrap width.
        widest_ = std::max(widest_, x_);
        y_ += h;
        x_ = 0;
        lineHeight_ = 0;
        lineStart_ = pieces_.size();
        ++lines_;
    }

    void finish(double emptyHeight) {
        // Closes the last line if it has content, or if the text ended with a break, so the empty
        // final line still counts.
        if (x_ > 0 || lineStart_ < pieces_.size() || endsWithBreak_) {
            newLine(emptyHeight);
        }
    }

    double x() const { return x_; }
    double widest() const { return widest_; }
    double height() const { return y_; }
    int lines() const { return lines_; }
    bool endsWithBreak_ = false;

private:
    double width_;
    std::vector<EmojiLayout::Piece>& pieces_;
    std::shared_ptr<gfx::TextMeasurer> measurer_;
    std::map<std::string, double> widths_;
    double x_ = 0, y_ = 0, lineHeight_ = 0, widest_ = 0;
    size_t lineStart_ = 0;
    int lines_ = 0;
};

}  // namespace

namespace {

// Counts every call to make, including cache misses and recursive calls.
std::atomic<std::uint64_t> gEmojiLayoutsMade{0};

// The last layouts made, by text, looks, glyphs and width.
class EmojiLayoutCache {
public:
    // Keeps at most 64 layouts and 4 MiB of key text, whichever limit is reached first; the
    // layouts' own size is not counted.
    static constexpr std::size_t kEntries = 64;
    static constexpr std::size_t kKeyBytes = std::size_t{4} << 20;

    std::shared_ptr<const EmojiLayout> find(const std::string& key) {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = index_.find(key);
        if (it == index_.end()) return nullptr;
        // A hit moves the entry to the front, marking it as used most recently.
        uses_.splice(uses_.begin(), uses_, it->second);
        return it->second->second;
    }
    void keep(std::string key, std::shared_ptr<const EmojiLayout> layout) {
        std::lock_guard<std::mutex> lock(mutex_);
        // A later keep for the same key leaves the first layout in place; if two threads miss
        // together, both build a layout and the second is dropped.
        if (index_.contains(key)) return;
        bytes_ += key.size();
        uses_.emplace_front(key, std::move(layout));
        index_.emplace(std::move(key), uses_.begin());
        // The size > 1 condition keeps the newest entry even when its key alone exceeds the byte
        // limit, so the layout just made is always stored.
        while (uses_.size() > 1 && (uses_.size() > kEntries || bytes_ > kKeyBytes)) {
            bytes_ -= uses_.back().first.size();
            index_.erase(uses_.back().first);
            uses_.pop_back();
        }
    }

private:
    using Uses = std::list<std::pair<std::string, std::shared_ptr<const EmojiLayout>>>;
    std::mutex mutex_;
    Uses uses_;  // most recent first
    std::unordered_map<std::string, Uses::iterator> index_;
    std::size_t bytes_ = 0;
};

EmojiLayoutCache& emojiLayoutCache() {
    // Created once and never deleted, so it stays usable during static destruction.
    static auto* cache = new EmojiLayoutCache();
    return *cache;
}

}  // namespace

std::uint64_t EmojiLayout::made() { return gEmojiLayoutsMade.load(std::memory_order_relaxed); }

std::shared_ptr<const EmojiLayout> EmojiLayout::shared(const gfx::AttributedString& text,
                                                       const std::vector<EmojiGlyph>& unknownGlyphs, double width) {
    // The part laid out decides the layout: a longer text keys by that part.
    const std::string_view source = gfx::laidOutSource(text.text());
    const gfx::AttributedString part = source.size() < text.text().size() ? text.slice(0, source.size()) : text;
    std::string key = part.key();
    char buf[40];
    // %a prints the width exactly in hexadecimal floating form, so widths that differ in any bit
    // give different keys.
    std::snprintf(buf, sizeof buf, "\x1f%a", width);
    key += buf;
    // Unknown glyphs decide which pictures are drawn, so the kind and code of each go into the key
    // in order.
    for (const auto& glyph : unknownGlyphs) {
        key += "\x1f" + std::to_string(glyph.kind) + glyph.code;
    }
    if (auto kept = emojiLayoutCache().find(key)) return kept;
    auto layout = std::make_shared<const EmojiLayout>(make(part, unknownGlyphs, width));
    emojiLayoutCache().keep(std::move(key), layout);
    return layout;
}

EmojiLayout EmojiLayout::make(const gfx::AttributedString& text, const std::vector<EmojiGlyph>& unknownGlyphs,
                              double width) {
    gEmojiLayoutsMade.fetch_add(1, std::memory_order_relaxed);
    EmojiLayout layout;
    // An empty text gives no pieces, zero size and zero lines.
    if (text.empty()) {
        return layout;
    }
    // Laid out within the shared text caps, as measuring and drawing lay out any text.
    gfx::AttributedString storage;
    bool cut = false;
    // A text that exceeds the shared caps is laid out from the cut part instead.
    if (const gfx::AttributedString& part = gfx::laidOutPart(text, storage, cut); cut) {
        return make(part, unknownGlyphs, width);
    }
    const auto runs = text.runs();
    const std::string& utf8 = text.text();

    // Tokens, in order.
    std::vector<EmojiToken> tokens;
    size_t nextUnknown = 0;
    for (size_t r = 0; r < runs.size(); ++r) {
        // Runs give byte offsets into the UTF-8 text; each run is decoded on its own, so no token
        // spans two runs and each token keeps its run's look.
        const std::u32string chars = base::toU32(std::string_view(utf8).substr(runs[r].begin, runs[r].end - runs[r].begin));
        EmojiToken word;
        word.run = r;
        auto flushWord = [&] {
            if (!word.text.empty()) {
                tokens.push_back(word);
                word.text.clear();
            }
        };
        for (char32_t c : chars) {
            const EmojiEntry* entry = EmojiTable::shared().byCharacter(c);
            // Unknown characters take unknownGlyphs in order; any beyond that list get an empty
            // code of small kind.
            if (entry || c == EmojiTable::kUnknownCharacter) {
                flushWord();
                EmojiToken t;
                t.emoji = true;
                t.run = r;
                if (entry) {
                    t.glyph = {entry->code, entry->kind};
                } else if (nextUnknown < unknownGlyphs.size()) {
                    t.glyph = unknownGlyphs[nextUnknown++];
                } else {
                    t.glyph = {{}, kEmojiKindSmall};
                }
                tokens.push_back(std::move(t));
            } else if (c == U'\n') {
                flushWord();
                EmojiToken t;
                t.lineBreak = true;
                t.run = r;
                tokens.push_back(std::move(t));
            } else if (emojiLayoutIsWide(c)) {
                flushWord();
                word.text.push_back(c);
            } else if (emojiLayoutIsSpace(c)) {
                word.text.push_back(c);
                flushWord();
            } else {
                // A plain character after a wide character or a space starts a new word; "ab  cd"
                // gives the tokens "ab ", " " and "cd".
                if (!word.text.empty() && (emojiLayoutIsWide(word.text.back()) || emojiLayoutIsSpace(word.text.back()))) {
                    flushWord();
                }
                word.text.push_back(c);
            }
        }
        flushWord();
    }

    EmojiLayoutBuilder builder(width, layout.pieces_);
    double lastTextHeight = 0;
    for (const auto& token : tokens) {
        const auto& run = runs[token.run];
        const double textHeight = builder.textHeight(run.font);
        lastTextHeight = textHeight;
        // Cleared on every token, so only a break that is the very last token makes finish add an
        // empty line.
        builder.endsWithBreak_ = false;
        if (token.lineBreak) {
            // The break uses the run's text height, so an empty line, for example between two
            // breaks, is as tall as the text around it.
            builder.newLine(textHeight);
            builder.endsWithBreak_ = true;
            continue;
        }
        if (token.emoji) {
            // The box size comes from the glyph's kind, not the font, so a big emoji can make its
            // line taller than the text.
            const gfx::Size box = EmojiTable::boxSize(token.glyph.kind);
            Piece piece;
            piece.isEmoji = true;
            piece.code = token.glyph.code;
            piece.kind = token.glyph.kind;
            piece.background = run.background;
            builder.place(std::move(piece), box.width, box.height);
            continue;
        }
        auto textPiece = [&](const std::u32string& chars) {
            Piece piece;
            piece.text = base::fromU32(chars);
            piece.font = run.font;
            piece.color = run.color;
            piece.background = run.background;
            return piece;
        };
        const double w = builder.textWidth(token.text, run.font);
        // A token that fits, or any width that is zero, negative or NaN, is placed whole; a word
        // wider than the line is split into single characters.
        if (w <= width || !(width > 0)) {
            builder.place(textPiece(token.text), w, textHeight);
            continue;
        }
        // Longer than a line: character by character.
        for (char32_t c : token.text) {
            const std::u32string one(1, c);
            builder.place(textPiece(one), builder.textWidth(one, run.font), textHeight);
        }
    }
    // The last token's text height is used for a trailing empty line.
    builder.finish(lastTextHeight);
    // Width is the widest line; height is the sum of the line heights.
    layout.size_ = {builder.widest(), builder.height()};
    layout.lines_ = builder.lines();
    return layout;
}

void EmojiLayout::draw(gfx::Context& context, gfx::Point origin) const {
    // Only the pieces that reach the clip are drawn: a long comment costs what shows of it.
    // Text may leave ink above and below its line (stacked marks): a margin of eight ems.
    const gfx::Rect clip = context.clipBoundingBox();
    for (const auto& piece : pieces_) {
        const gfx::Rect frame(origin.x + piece.frame.x(), origin.y + piece.frame.y(), piece.frame.width(),
                              piece.frame.height());
        // With a margin of eight ems, a 14-point piece that ends 100 points above the clip is
        // still drawn, but one that ends 113 points above is not.
        const double margin = piece.isEmoji ? 0 : 8 * std::max(0.0, piece.font.size());
        if (frame.maxY() + margin < clip.y() || frame.y() - margin > clip.maxY()) {
            continue;
        }
        if (piece.background && piece.background->a > 0) {
            context.setFillColor(*piece.background);
            context.fillRect(frame);
        }
        if (piece.isEmoji) {
            const EmojiEntry* entry = EmojiTable::shared().find(piece.code);
            // Uses the entry's picture only if the code still names an entry of the same kind;
            // otherwise the kind's placeholder is used, and a null picture draws nothing.
            const gfx::Image picture = entry && entry->kind == piece.kind ? EmojiTable::shared().picture(*entry)
                                                                          : EmojiTable::placeholder(piece.kind);
            if (!picture.isNull()) {
                context.drawImage(picture, frame);
            }
        } else {
            context.drawText(piece.text, frame.origin, piece.font, piece.color);
        }
    }
}

gfx::AttributedString emojiStyledText(const EmojiSegments& segments, const gfx::Font& font, const gfx::Color& color,
                                      std::vector<EmojiGlyph>* unknownGlyphs) {
    std::string text;
    size_t units = 0;
    for (const auto& s : segments) {
        // Past the laid-out part nothing shows: the text stops one character after it.
        if (units > gfx::kMaxLaidOutUnits) break;
        if (s.kind == 0) {
            const std::string_view content = s.content;
            size_t end = 0;
            while (end < content.size() && units <= gfx::kMaxLaidOutUnits) {
                const unsigned char c = static_cast<unsigned char>(content[end]);
                // Length from the UTF-8 lead byte; for example, a three-byte character adds 1 unit
                // and a four-byte one adds 2.
                const size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
                units += n == 4 ? 2 : 1;
                // min guards against a sequence cut short at the end of content.
                end = std::min(content.size(), end + n);
            }
            // The unknown-code character is ours in a shown text; a typed one must not take
            // an emoji's place.
            const size_t from = text.size();
            text += content.substr(0, end);
            // The search starts at from, so text from earlier segments is not scanned again; the
            // replacement has the same length, so each search goes on from the spot just replaced.
            for (size_t at = text.find("\xEF\xBF\xBC", from); at != std::string::npos; at = text.find("\xEF\xBF\xBC", at)) {
                text.replace(at, 3, "\xEF\xBF\xBD");
            }
        } else if (s.kind == kEmojiKindSmall || s.kind == kEmojiKindBig) {
            const EmojiEntry* entry = EmojiTable::shared().find(s.content);
            // An emoji whose code is missing or of another kind gets the unknown character, and
            // its code and kind are appended in order, the same order in which make takes them.
            if (entry && entry->kind == s.kind) {
                text += base::fromU32(std::u32string(1, entry->character));
            } else {
                text += base::fromU32(std::u32string(1, EmojiTable::kUnknownCharacter));
                if (unknownGlyphs) {
                    unknownGlyphs->push_back({s.content, s.kind});
                }
            }
            // Each emoji counts as one unit toward the cap.
            ++units;
        }
    }
    return gfx::AttributedString(text, font, color);
}

gfx::Size measureEmojiSegments(const EmojiSegments* segments, const gfx::Font& font, double maxWidth) {
    // Null or empty segments measure 0 by 0 without using the cache.
    if (!segments || segments->empty()) {
        return {0, 0};
    }
    std::vector<EmojiGlyph> glyphs;
    // The collected glyphs go into the cache key, so texts with different unknown emoji are
    // measured separately.
    const gfx::AttributedString styled = emojiStyledText(*segments, font, gfx::Color::black(), &glyphs);
    return EmojiLayout::shared(styled, glyphs, maxWidth)->size();
}

}  // namespace ext
