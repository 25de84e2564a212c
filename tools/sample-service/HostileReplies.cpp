/*
 * Rewrites a reply's JSON into each hostile shape. Most shapes copy the reply, change the copy
 * through hostileVisit and produce text with hostileDump. The list, string and deep shapes first
 * put a mark where the oversized part goes, then splice text into the dumped reply in place of the
 * mark, so the large part is built as text rather than as a JSON tree. hostileReplyText picks the
 * shape, and HostileSize sets where growth stops.
 */
#include "sample-service/HostileReplies.h"

#include <algorithm>
#include <functional>
#include <vector>

namespace sample {
namespace {

using nlohmann::json;

// A member value the reply's text holds once, replaced by the shaped text after writing.
constexpr const char* kHostileMark = "\x01hostile\x01";

// Compact output with non-ASCII kept as is; invalid UTF-8 in a text is replaced instead of
// throwing.
std::string hostileDump(const json& value) { return value.dump(-1, ' ', false, json::error_handler_t::replace); }

// A text counts as words when any byte is 0x80 or above, which in UTF-8 means a character past
// ASCII.
bool hostileIsWords(const std::string& text) {
    return std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

// Every value of the tree, parents before children, with its nesting depth (the top is 1).
void hostileVisit(json& value, int depth, const std::function<void(json&, int)>& visit) {
    // Parents are visited first, so a callback that replaces a value walks the replacement's
    // children, not the old ones.
    visit(value, depth);
    if (value.is_object() || value.is_array()) {
        for (auto& child : value) hostileVisit(child, depth + 1, visit);
    }
}

// The reply's text with the marked value replaced by `shaped`.
std::string hostileFill(const json& marked, const std::string& shaped) {
    // Only the first occurrence is replaced. The mark is dumped the same way as the reply so its
    // quoted form matches; without a match the reply goes unchanged.
    std::string text = hostileDump(marked);
    const std::string mark = hostileDump(json(kHostileMark));
    const size_t at = text.find(mark);
    if (at == std::string::npos) return text;
    return text.replace(at, mark.size(), shaped);
}

// Takes the reply by value because it overwrites the chosen list with the mark.
std::string hostileList(json reply, size_t replyBytes) {
    json* longest = nullptr;
    hostileVisit(reply, 1, [&](json& value, int) {
        // Strictly larger wins, so among equal-sized lists the first visited is kept.
        if (value.is_array() && (!longest || value.size() > longest->size())) longest = &value;
    });
    std::vector<std::string> rows;
    if (longest && !longest->empty()) {
        for (const auto& row : *longest) rows.push_back(hostileDump(row));
        *longest = kHostileMark;
    } else {
        // No rows to repeat: a list the reply does not expect, beside its result.
        rows.push_back(hostileDump(reply.is_object() && reply.contains("result") ? reply["result"] : json(0)));
        // A reply that is not an object becomes an empty object, losing its content, so the added
        // list has a place.
        if (!reply.is_object()) reply = json::object();
        reply["list"] = kHostileMark;
    }
    // The reply's length without the mark's quoted text, which is what the grown list adds to.
    const size_t rest = hostileDump(reply).size() - hostileDump(json(kHostileMark)).size();
    std::string list = "[";
    for (size_t i = 0;; ++i) {
        const std::string& row = rows[i % rows.size()];
        // Rows repeat round-robin until one more would pass replyBytes; the 2 covers a comma and
        // the closing bracket. E.g. rest 100, 10-byte rows, limit 150: four rows fit (list 44
        // bytes) and the fifth would reach 156, so the reply ends at 145.
        if (rest + list.size() + row.size() + 2 > replyBytes) break;
        if (i > 0) list += ',';
        list += row;
    }
    list += ']';
    return hostileFill(reply, list);
}

// Appends whole pieces while they fit and pads the rest with 'a', so the result is exactly `bytes`
// long and no multi-byte character is split.
std::string hostileLongText(size_t bytes) {
    static const std::string kPiece = "今天画了一格漫画，胖猫又在窗台上睡着了。comic panel text 0123456789 ";
    std::string text;
    text.reserve(bytes);
    while (text.size() + kPiece.size() <= bytes) text += kPiece;
    text.append(bytes - text.size(), 'a');
    return text;
}

// Takes the reply by value; the winning text is replaced by the mark, and the long text is spliced
// in between quotes.
std::string hostileString(json reply, size_t textBytes) {
    json* longest = nullptr;
    auto better = [&](const json& candidate) {
        if (!longest) return true;
        const auto& a = candidate.get_ref<const std::string&>();
        const auto& b = longest->get_ref<const std::string&>();
        // A text with a character past ASCII beats any ASCII one, e.g. a 5-byte such text beats a
        // 50-byte ASCII text; otherwise the longer wins.
        if (hostileIsWords(a) != hostileIsWords(b)) return hostileIsWords(a);
        return a.size() > b.size();
    };
    hostileVisit(reply, 1, [&](json& value, int) {
        if (value.is_string() && better(value)) longest = &value;
    });
    if (longest) {
        *longest = kHostileMark;
    } else {
        // With no text anywhere, a "message" member is added (a non-object reply first becomes an
        // empty object).
        if (!reply.is_object()) reply = json::object();
        reply["message"] = kHostileMark;
    }
    return hostileFill(reply, "\"" + hostileLongText(textBytes) + "\"");
}

std::string hostileDeep(json reply) {
    // A chain of `levels` objects, one inside the next.
    auto chain = [](int levels) {
        std::string text;
        // chain(3) gives {"n":{"n":{}}}: two wrappers around the innermost {}, three objects in
        // all.
        for (int i = 1; i < levels; ++i) text += "{\"n\":";
        text += "{}";
        text.append(static_cast<size_t>(std::max(levels - 1, 0)), '}');
        return text;
    };
    // Marked with the levels each needs: objects down to the rows of a list (depth 4:
    // reply, result, list, row).
    hostileVisit(reply, 1, [](json& value, int depth) {
        // An object at depth d gets a "nest" text of the mark followed by 510 - d, so its chain's
        // innermost object lands at level 510; the top object (depth 1) gets a chain of 509.
        if (value.is_object() && depth <= 4) value["nest"] = std::string(kHostileMark) + std::to_string(kHostileDepth - depth);
    });
    const std::string text = hostileDump(reply);
    std::string mark = hostileDump(json(kHostileMark));
    // Without its closing quote the mark matches the start of a marked text, and the level count
    // follows it.
    mark.pop_back();  // the levels follow before the closing quote
    std::string out;
    size_t from = 0;
    // Each marked text, quotes included, is replaced by its chain; the text between marks is
    // copied unchanged.
    for (size_t at; (at = text.find(mark, from)) != std::string::npos;) {
        const size_t end = text.find('"', at + mark.size());
        out.append(text, from, at - from);
        out += chain(std::stoi(text.substr(at + mark.size(), end - at - mark.size())));
        from = end + 1;
    }
    out.append(text, from, std::string::npos);
    return out;
}

// The text of `value` with every list at list depth 0 grown to `outer` rows and every list
// inside one to `inner` rows (never shrunk; an empty list stays empty).
void hostileGrown(const json& value, size_t outer, size_t inner, int listDepth, std::string* out, size_t* size) {
    if (value.is_array()) {
        // A non-empty list grows to at least the target for its list depth by repeating rows in
        // order, and a longer list keeps its length. Only arrays raise the list depth, so a list
        // in an object inside a row counts as inner.
        const size_t rows = value.empty() ? 0 : std::max(value.size(), listDepth == 0 ? outer : inner);
        std::vector<std::string> texts;
        std::vector<size_t> sizes;
        for (const auto& row : value) {
            std::string text;
            size_t bytes = 0;
            // Each distinct row is sized (and written) once and reused by index for its repeats.
            hostileGrown(row, outer, inner, listDepth + 1, out ? &text : nullptr, &bytes);
            texts.push_back(std::move(text));
            sizes.push_back(bytes);
        }
        *size += 2 + (rows > 0 ? rows - 1 : 0);
        if (out) *out += '[';
        for (size_t i = 0; i < rows; ++i) {
            *size += sizes[i % sizes.size()];
            if (!out) continue;
            if (i > 0) *out += ',';
            *out += texts[i % texts.size()];
        }
        if (out) *out += ']';
    } else if (value.is_object()) {
        *size += 2;
        if (out) *out += '{';
        bool first = true;
        for (const auto& [key, member] : value.items()) {
            const std::string name = hostileDump(json(key)) + ":";
            *size += name.size() + (first ? 0 : 1);
            if (out) *out += (first ? "" : ",") + name;
            first = false;
            hostileGrown(member, outer, inner, listDepth, out, size);
        }
        if (out) *out += '}';
    } else {
        const std::string text = hostileDump(value);
        *size += text.size();
        if (out) *out += text;
    }
}

std::string hostileLists(const json& reply, size_t replyBytes) {
    // The most rows inside rows that fit; then, if even the outer lists do not, fewer of those.
    const size_t steps[] = {1000, 300, 100, 30, 10, 3, 1};
    for (size_t outer : steps) {
        for (size_t inner : steps) {
            size_t size = 0;
            // This call only counts (out is null), so a candidate that does not fit builds no
            // text.
            hostileGrown(reply, outer, inner, 0, nullptr, &size);
            if (size > replyBytes) continue;
            std::string text;
            size = 0;
            hostileGrown(reply, outer, inner, 0, &text, &size);
            return text;
        }
    }
    // Lists never shrink, so if even one row per list does not fit, the reply goes unchanged.
    return hostileDump(reply);
}

std::string hostileFlood(size_t bytes) {
    // Appends whole pieces while they fit. Below one piece's size it still returns one piece, so a
    // flood is never empty and may exceed a small `bytes`.
    static const std::string kPiece = "[1,e001]笑[e002][1,e003]哈哈[2,e010][1,e004][e005]ok[1,e006][1,e007][e008][1,e009]";
    std::string text;
    while (text.size() + kPiece.size() <= bytes) text += kPiece;
    return text.empty() ? kPiece : text;
}

std::string hostileEmoji(json reply, size_t replyBytes) {
    size_t texts = 0, textBytes = 0;
    hostileVisit(reply, 1, [&](json& value, int) {
        if (value.is_string() && hostileIsWords(value.get_ref<const std::string&>())) {
            ++texts;
            textBytes += value.get_ref<const std::string&>().size();
        }
    });
    // Without texts of words nothing is flooded.
    if (texts == 0) return hostileDump(reply);
    const size_t rest = hostileDump(reply).size() - textBytes;
    // Each text gets an equal share of the room left after the rest of the reply, capped at 16 KiB
    // (16 << 10). E.g. rest 1,000, limit 41,000 and 4 texts give 10,000 each; when the rest alone
    // reaches the limit the share is 0, which hostileFlood turns into one piece.
    const size_t each = std::min<size_t>(16 << 10, rest < replyBytes ? (replyBytes - rest) / texts : 0);
    const std::string flood = hostileFlood(each);
    hostileVisit(reply, 1, [&](json& value, int) {
        if (value.is_string() && hostileIsWords(value.get_ref<const std::string&>())) value = flood;
    });
    return hostileDump(reply);
}

}  // namespace

// Every text of words a flood of `textBytes`, less (the same for each) when the reply would
// pass `replyBytes`; a reply without such texts goes as it is.
std::string hostileEmojiTexts(const nlohmann::json& reply, std::size_t textBytes, std::size_t replyBytes) {
    // The emoji shape with textBytes in place of the 16 KiB cap.
    json shaped = reply;
    size_t texts = 0, textTotal = 0;
    hostileVisit(shaped, 1, [&](json& value, int) {
        if (value.is_string() && hostileIsWords(value.get_ref<const std::string&>())) {
            ++texts;
            textTotal += value.get_ref<const std::string&>().size();
        }
    });
    if (texts == 0) return hostileDump(shaped);
    const size_t rest = hostileDump(shaped).size() - textTotal;
    const size_t each = std::min(textBytes, rest < replyBytes ? (replyBytes - rest) / texts : 0);
    const std::string flood = hostileFlood(each);
    hostileVisit(shaped, 1, [&](json& value, int) {
        if (value.is_string() && hostileIsWords(value.get_ref<const std::string&>())) value = flood;
    });
    return hostileDump(shaped);
}

// Names are matched exactly and case-sensitively.
std::optional<HostileShape> hostileShapeNamed(std::string_view name) {
    if (name == "list") return HostileShape::List;
    if (name == "string") return HostileShape::String;
    if (name == "deep") return HostileShape::Deep;
    if (name == "lists") return HostileShape::Lists;
    if (name == "emoji") return HostileShape::Emoji;
    if (name == "emojitexts") return HostileShape::EmojiTexts;
    if (name == "empty") return HostileShape::Empty;
    return std::nullopt;
}

const char* hostileShapeNames() { return "list, string, deep, lists, emoji, emojitexts, empty"; }

std::string hostileReplyText(HostileShape shape, const nlohmann::json& reply, const HostileSize& size) {
    switch (shape) {
        case HostileShape::List: return hostileList(reply, size.replyBytes);
        case HostileShape::String: return hostileString(reply, size.textBytes);
        case HostileShape::Deep: return hostileDeep(reply);
        case HostileShape::Lists: return hostileLists(reply, size.replyBytes);
        case HostileShape::Emoji: return hostileEmoji(reply, size.replyBytes);
        case HostileShape::EmojiTexts: return hostileEmojiTexts(reply, size.emojiTextBytes, size.replyBytes);
        // Every array at any depth becomes []; since a parent is replaced before its children are
        // visited, nothing inside a list remains.
        case HostileShape::Empty: {
            json emptied = reply;
            hostileVisit(emptied, 1, [](json& value, int) {
                if (value.is_array()) value = json::array();
            });
            return hostileDump(emptied);
        }
    }
    // Reached only for a value outside the enum's named cases; the reply goes as it would have
    // been sent.
    return hostileDump(reply);
}

}  // namespace sample
