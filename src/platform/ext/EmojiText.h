#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ext {

struct EmojiEntry;

// One piece of a comment's display form: plain text (kind 0) or an emoji code (kind 1 small,
// 2 big).
struct EmojiSegment {
    std::string content;
    int kind = 0;
    friend bool operator==(const EmojiSegment&, const EmojiSegment&) = default;
};
using EmojiSegments = std::vector<EmojiSegment>;

// What the keyboard's parser gives: a run of text or one emoji of the table.
struct EmojiItem {
    std::string text;                  // a text run
    const EmojiEntry* emoji = nullptr;  // or an emoji
    bool isEmoji() const { return emoji != nullptr; }
};

// A text turns at most this many codes into emoji: past them the rest stays text as it came
// (so nothing of it is lost and it writes back unchanged). No view shows more pictures than
// this of one text; reading is linear in the text.
inline constexpr std::size_t kMaxEmojiCodes = 1000;

// ---- the keyboard's plain-text form: text as typed, each emoji as "[code]"

// Every "[code]" of a table emoji becomes an emoji item (the first kMaxEmojiCodes of them);
// anything else (unknown codes included) stays text, adjacent text joined into one run.
std::vector<EmojiItem> parseEmojiPlainText(std::string_view plain);
std::string emojiPlainTextFromItems(const std::vector<EmojiItem>& items);
// (text, 0) per run, (code, kind) per emoji: kind 1 or 2 as the table has it, any other
// kind (code, 0).
EmojiSegments emojiSegmentsFromItems(const std::vector<EmojiItem>& items);
// Back to the plain-text form: kind 1 and 2 as "[code]", kind 0 as it is, other kinds dropped.
std::string emojiPlainTextFromSegments(const EmojiSegments& segments);

// ---- the comment wire markup: text as typed, each emoji as "[kind,code]"

// "[%u,%@]": kind 1 or 2 as a decimal digit, the code as it is.
std::string emojiMarkup(int kind, std::string_view code);
// kind 1 or 2 appends its markup, kind 0 its content, any other kind nothing. No escaping.
std::string commentMarkupFromSegments(const EmojiSegments& segments);
// Reads "\[([12]),(.*?)\]" ("." any character but a line feed) left to right: text between
// matches is (text, 0); a match whose bracket-free rest splits at "," into exactly two parts
// is (code, kind); any other match stays (match, 0). Codes are taken as they come, known to
// the table or not. After kMaxEmojiCodes codes the rest is one (text, 0).
// With `shownUnits`, reading stops once the segments show more than that many UTF-16 units
// (an emoji shows as one): the last text is cut a character past them, so a view that lays
// out no more (gfx::kMaxLaidOutUnits) shows what the whole text would, for the cost of that.
EmojiSegments segmentsFromCommentMarkup(std::string_view markup, size_t shownUnits = static_cast<size_t>(-1));

// ---- a text view's text: each table emoji as its one private character

std::string emojiDisplayText(std::string_view plain);
std::string emojiPlainTextFromDisplay(std::string_view display);

// Bytes of text the readers and writers above have read in this process so far (every
// thread): what turning texts into emoji and back costs, counted rather than timed.
std::uint64_t emojiTextBytesRead();

}  // namespace ext
