#pragma once
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gfx/Geometry.h"
#include "platform/gfx/Image.h"

namespace ext {

// Emoji kinds: 1 a small emoji that sits in a line of text, 2 a big emoji (a sticker picture).
inline constexpr int kEmojiKindSmall = 1;
inline constexpr int kEmojiKindBig = 2;

struct EmojiEntry {
    std::string code;  // opaque key, letters and digits only
    int kind = kEmojiKindSmall;
    std::string name;  // what people call it ("微笑")
    char32_t character = 0;  // its one character in a text view (a private-use code point)
};

// The emoji keyboard's own code set: a small fixed table of codes with pictures drawn here.
// Codes are keys into this table and nothing else (never paths or addresses); a code the table
// does not know gets a neutral placeholder box.
class EmojiTable {
public:
    static const EmojiTable& shared();

    const std::vector<EmojiEntry>& entries() const { return entries_; }
    const EmojiEntry* find(std::string_view code) const;
    const EmojiEntry* byCharacter(char32_t c) const;
    std::vector<const EmojiEntry*> ofKind(int kind) const;
    // 1, 2, or 0 for a code the table does not know.
    int kindOf(std::string_view code) const;

    // Drawn once at the screen scale, then shared.
    gfx::Image picture(const EmojiEntry& entry) const;
    static gfx::Image placeholder(int kind);
    // The box an emoji of the kind takes in text: 20 × 20 points, 60 × 60, or nothing.
    static gfx::Size boxSize(int kind);

    // The stand-in character of a code the table does not know, in a shown text.
    static constexpr char32_t kUnknownCharacter = 0xFFFC;

private:
    EmojiTable();
    std::vector<EmojiEntry> entries_;
    std::map<std::string, size_t, std::less<>> byCode_;
    mutable std::mutex mutex_;
    mutable std::map<std::string, gfx::Image, std::less<>> pictures_;
};

}  // namespace ext
