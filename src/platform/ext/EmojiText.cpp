#include "platform/ext/EmojiText.h"

#include <optional>

#include "platform/base/Regex.h"
#include "platform/base/Strings.h"
#include "platform/base/Text.h"
#include "platform/ext/EmojiTable.h"

namespace ext {

namespace {

const base::Regex& emojiCodeRegex() {
    // The keyboard's code form: a bracketed run of letters and digits.
    static const base::Regex regex = *base::Regex::make(R"(\[([A-Za-z0-9_]{1,32})\])");
    return regex;
}

const base::Regex& emojiMarkupRegex() {
    static const base::Regex regex = *base::Regex::make(R"(\[([12]),(.*?)\])");
    return regex;
}

struct EmojiCut {
    size_t begin;  // bytes
    size_t end;
};

EmojiCut emojiByteRange(std::string_view text, const base::Regex::Group& group) {
    const size_t begin = base::utf16ToUtf8Offset(text, group.location);
    const size_t end = base::utf16ToUtf8Offset(text, group.location + group.length);
    return {begin, end};
}

void emojiAppendText(std::vector<EmojiItem>& items, std::string_view text) {
    if (text.empty()) {
        return;
    }
    if (!items.empty() && !items.back().isEmoji()) {
        items.back().text += text;
    } else {
        items.push_back(EmojiItem{std::string(text), nullptr});
    }
}

}  // namespace

std::vector<EmojiItem> parseEmojiPlainText(std::string_view plain) {
    std::vector<EmojiItem> items;
    size_t cursor = 0;
    for (const auto& match : emojiCodeRegex().findAll(plain)) {
        const EmojiCut cut = emojiByteRange(plain, match[0]);
        emojiAppendText(items, plain.substr(cursor, cut.begin - cursor));
        if (const EmojiEntry* entry = EmojiTable::shared().find(match[1].text)) {
            items.push_back(EmojiItem{{}, entry});
        } else {
            emojiAppendText(items, plain.substr(cut.begin, cut.end - cut.begin));
        }
        cursor = cut.end;
    }
    emojiAppendText(items, plain.substr(std::min(cursor, plain.size())));
    return items;
}

std::string emojiPlainTextFromItems(const std::vector<EmojiItem>& items) {
    std::string out;
    for (const auto& item : items) {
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

EmojiSegments segmentsFromCommentMarkup(std::string_view markup) {
    EmojiSegments out;
    size_t cursor = 0;
    for (const auto& match : emojiMarkupRegex().findAll(markup)) {
        const EmojiCut cut = emojiByteRange(markup, match[0]);
        if (cut.begin > cursor) {
            out.push_back({std::string(markup.substr(cursor, cut.begin - cursor)), 0});
        }
        const std::string whole(markup.substr(cut.begin, cut.end - cut.begin));
        std::string rest;
        for (char c : whole) {
            if (c != '[' && c != ']') {
                rest += c;
            }
        }
        std::vector<std::string> parts;
        size_t start = 0;
        while (true) {
            const size_t comma = rest.find(',', start);
            parts.push_back(rest.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
            if (comma == std::string::npos) {
                break;
            }
            start = comma + 1;
        }
        if (parts.size() == 2 && (parts[0] == "1" || parts[0] == "2")) {
            out.push_back({parts[1], parts[0] == "2" ? kEmojiKindBig : kEmojiKindSmall});
        } else {
            out.push_back({whole, 0});
        }
        cursor = cut.end;
    }
    if (cursor < markup.size()) {
        out.push_back({std::string(markup.substr(cursor)), 0});
    }
    return out;
}

std::string emojiDisplayText(std::string_view plain) {
    std::string out;
    for (const auto& item : parseEmojiPlainText(plain)) {
        out += item.isEmoji() ? base::fromU32(std::u32string(1, item.emoji->character)) : item.text;
    }
    return out;
}

std::string emojiPlainTextFromDisplay(std::string_view display) {
    // The table's characters are U+E000 onwards: three bytes starting 0xEE.
    if (display.find('\xEE') == std::string_view::npos) {
        return std::string(display);
    }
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
