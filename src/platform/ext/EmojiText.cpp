/*
 * Converts comment text between several forms: the keyboard's plain text with "[code]" for each
 * table emoji, item and segment lists, the wire markup "[kind,code]", and a text view's string in
 * which each table emoji is its private-use character. Readers scan left to right for "[" and stop
 * turning codes into emoji after kMaxEmojiCodes, so everything after that stays text. Each reader
 * adds the bytes it examined to one process-wide counter. Table lookups go through
 * EmojiTable::shared().
 */
#include "platform/ext/EmojiText.h"

#include <atomic>
#include <optional>

#include "platform/base/Strings.h"
#include "platform/base/Text.h"
#include "platform/ext/EmojiTable.h"

namespace ext {

namespace {

// Relaxed ordering is enough because the counter is only a running total and orders no other
// memory.
std::atomic<std::uint64_t> gEmojiTextBytesRead{0};
void emojiTextRead(size_t bytes) { gEmojiTextBytesRead.fetch_add(bytes, std::memory_order_relaxed); }

bool emojiCodeCharacter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// The keyboard's code form "[code]": a bracketed run of 1 to 32 letters, digits and "_"
// starting at `open`; the code's length, or 0.
size_t emojiCodeAt(std::string_view text, size_t open) {
    // Scanning stops after 32 code characters, so a longer run finds no "]" at i and gives 0.
    // "[e001]" at 0 gives 4; "[]" gives 0.
    size_t i = open + 1;
    while (i < text.size() && i - open - 1 < 32 && emojiCodeCharacter(text[i])) ++i;
    const size_t length = i - open - 1;
    return length > 0 && i < text.size() && text[i] == ']' ? length : 0;
}

void emojiAppendText(std::vector<EmojiItem>& items, std::string_view text) {
    if (text.empty()) {
        return;
    }
    // A run is merged into the previous text item, so text around an unknown code, for example,
    // ends up as one run.
    if (!items.empty() && !items.back().isEmoji()) {
        items.back().text += text;
    } else {
        items.push_back(EmojiItem{std::string(text), nullptr});
    }
}

}  // namespace

std::uint64_t emojiTextBytesRead() { return gEmojiTextBytesRead.load(std::memory_order_relaxed); }

std::vector<EmojiItem> parseEmojiPlainText(std::string_view plain) {
    emojiTextRead(plain.size());
    std::vector<EmojiItem> items;
    size_t cursor = 0, codes = 0;
    // The loop ends once kMaxEmojiCodes codes have been found. Everything after the last one is
    // then added as a single text run below.
    for (size_t open = plain.find('['); open != std::string_view::npos && codes < kMaxEmojiCodes;
         open = plain.find('[', open + 1)) {
        const size_t length = emojiCodeAt(plain, open);
        if (length == 0) continue;
        const EmojiEntry* entry = EmojiTable::shared().find(std::string(plain.substr(open + 1, length)));
        // After a skipped "[" the search resumes at open + 1, so in "[[e001]" the second bracket
        // still matches.
        if (!entry) continue;  // stays in the text around it
        emojiAppendText(items, plain.substr(cursor, open - cursor));
        items.push_back(EmojiItem{{}, entry});
        ++codes;
        // cursor moves past the "]" and open moves onto it, so the next search starts just after.
        // For "a[e001]b": open 1, length 4, cursor 7, open 6.
        cursor = open + length + 2;
        open = cursor - 1;
    }
    emojiAppendText(items, plain.substr(std::min(cursor, plain.size())));
    return items;
}

std::string emojiPlainTextFromItems(const std::vector<EmojiItem>& items) {
    std::string out;
    for (const auto& item : items) {
        // Nothing is escaped: a text run containing a bracketed table code reads back as an emoji.
        out += item.isEmoji() ? "[" + item.emoji->code + "]" : item.text;
    }
    return out;
}

EmojiSegments emojiSegmentsFromItems(const std::vector<EmojiItem>& items) {
    EmojiSegments out;
    for (const auto& item : items) {
        if (item.isEmoji()) {
            // An emoji of neither kind reads as its bare code, as plain text.
            const int kind = item.emoji->kind;
            out.push_back({item.emoji->code, kind == 1 || kind == 2 ? kind : 0});
        } else {
            out.push_back({item.text, 0});
        }
    }
    return out;
}

std::string emojiPlainTextFromSegments(const EmojiSegments& segments) {
    std::string out;
    for (const auto& s : segments) {
        if (s.kind == 0) {
            out += s.content;
        } else if (s.kind == kEmojiKindSmall || s.kind == kEmojiKindBig) {
            out += "[" + s.content + "]";
        }
    }
    return out;
}

// For example, (2, "b001") gives "[2,b001]". The code goes in unchanged, so a code containing ","
// or "]" does not read back as the same code.
std::string emojiMarkup(int kind, std::string_view code) { return base::stringf("[%u,", unsigned(kind)) + std::string(code) + "]"; }

std::string commentMarkupFromSegments(const EmojiSegments& segments) {
    std::string out;
    for (const auto& s : segments) {
        if (s.kind == kEmojiKindSmall || s.kind == kEmojiKindBig) {
            out += emojiMarkup(s.kind, s.content);
        } else if (s.kind == 0) {
            out += s.content;
        }
    }
    return out;
}

namespace {

// Adds a text segment of `text`, cut a character past `limit` shown units; true once past it.
// `read` gets the bytes of `text` taken.
bool emojiAppendShown(EmojiSegments& out, std::string_view text, size_t& shown, size_t limit, size_t& read) {
    // With no limit, all of `text` is taken at once and `shown` is not advanced. Otherwise it
    // steps one UTF-8 character at a time, using the lead byte for the length and counting a
    // 4-byte character as 2 units. The character that crosses the limit is kept: with limit 2,
    // "abcd" keeps "abc" and returns true.
    size_t end = limit == static_cast<size_t>(-1) ? text.size() : 0;
    while (end < text.size() && shown <= limit) {
        const unsigned char c = static_cast<unsigned char>(text[end]);
        const size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        shown += n == 4 ? 2 : 1;
        end = std::min(text.size(), end + n);
    }
    if (end > 0) out.push_back({std::string(text.substr(0, end)), 0});
    read = end;
    return shown > limit;
}

}  // namespace

EmojiSegments segmentsFromCommentMarkup(std::string_view markup, size_t shownUnits) {
    EmojiSegments out;
    size_t cursor = 0, codes = 0, at = 0, shown = 0, read = 0;
    // What is read: up to the cut, or the whole markup.
    auto done = [&](size_t readTo) {
        emojiTextRead(std::min(readTo, markup.size()));
        return out;
    };
    while (codes < kMaxEmojiCodes) {
        const size_t open = markup.find('[', at);
        // A "[" within the last 3 bytes cannot start "[k,…]", so scanning ends there. This check
        // also makes open + 2 a valid index.
        if (open == std::string_view::npos || markup.size() - open < 4) break;
        if ((markup[open + 1] != '1' && markup[open + 1] != '2') || markup[open + 2] != ',') {
            at = open + 1;
            continue;
        }
        // The shortest match ends at the first "]"; a line feed first means no "[" before it
        // can match, and no "]" at all means none further on can.
        const size_t close = markup.find_first_of("]\n", open + 3);
        if (close == std::string_view::npos) break;
        if (markup[close] == '\n') {
            at = close + 1;
            continue;
        }
        // Text before a match counts toward the limit. If it crosses the limit, reading stops
        // inside that text.
        if (open > cursor && emojiAppendShown(out, markup.substr(cursor, open - cursor), shown, shownUnits, read)) {
            return done(cursor + read);
        }
        const std::string_view whole = markup.substr(open, close + 1 - open);
        // Past "[k," the code, brackets taken out; a further "," makes it no code.
        std::string code;
        // Because `close` is the first "]" after "[k,", the only brackets left to drop are inner
        // "[" characters and the closing "]". For example, "[1,e0[01]" becomes "e001".
        for (char c : whole.substr(3)) {
            if (c != '[' && c != ']') code += c;
        }
        if (code.find(',') == std::string::npos) {
            out.push_back({std::move(code), whole[1] == '2' ? kEmojiKindBig : kEmojiKindSmall});
            // An emoji counts as one shown unit. "[1,a,b]" has a comma in its code, so it goes
            // down the other branch and stays text.
            ++shown;
        } else if (emojiAppendShown(out, whole, shown, shownUnits, read)) {
            return done(open + read);
        }
        // Matches kept as text also count toward kMaxEmojiCodes.
        ++codes;
        cursor = at = close + 1;
        if (shown > shownUnits) return done(cursor);
    }
    // The rest of the markup, after the last match or after the code limit, becomes one text
    // segment, cut at the limit.
    if (cursor < markup.size()) {
        emojiAppendShown(out, markup.substr(cursor), shown, shownUnits, read);
        return done(cursor + read);
    }
    return done(markup.size());
}

std::string emojiDisplayText(std::string_view plain) {
    std::string out;
    for (const auto& item : parseEmojiPlainText(plain)) {
        // Unknown codes stay as their "[code]" text because the parser keeps them as text.
        out += item.isEmoji() ? base::fromU32(std::u32string(1, item.emoji->character)) : item.text;
    }
    return out;
}

std::string emojiPlainTextFromDisplay(std::string_view display) {
    emojiTextRead(display.size());
    // The table's characters are U+E000 onwards: three bytes starting 0xEE.
    if (display.find('\xEE') == std::string_view::npos) {
        return std::string(display);
    }
    // Characters outside the table are collected into runs and converted back to UTF-8 one run at
    // a time.
    std::string out;
    const std::u32string chars = base::toU32(display);
    std::u32string run;
    auto flush = [&] {
        if (!run.empty()) {
            out += base::fromU32(run);
            run.clear();
        }
    };
    for (char32_t c : chars) {
        if (const EmojiEntry* entry = EmojiTable::shared().byCharacter(c)) {
            flush();
            out += "[" + entry->code + "]";
        } else {
            run.push_back(c);
        }
    }
    flush();
    return out;
}

}  // namespace ext
