#pragma once
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace base {

enum class JsonTopLevel {
    Object,  // replies and stored documents: anything else is an error
    Any,     // "info.json"-style files whose top level may be a list, text or number
};

// Deeper nesting is refused before parsing: nothing a reply or a file holds legitimately
// comes close, and it keeps the recursive writers and comparisons within the stack.
inline constexpr int kJsonMaxDepth = 512;

// Parses bytes; never throws. On failure returns nullopt and, when `error` is given, a short
// description that carries positions only, never the content (a damaged file may hold a
// cookie or a key). A number that no double can hold (1e999999, 400 digits) reads as null, so
// one such field does not cost the whole text. Nothing is capped or counted: this reads the
// app's own files (settings, user defaults, bundled resources) and texts its caller already
// bounded. Outside text (a reply) is read with readJsonCapped on a worker (net::readJsonReply).
std::optional<nlohmann::json> parseJson(std::string_view bytes, std::string* error = nullptr,
                                        JsonTopLevel top = JsonTopLevel::Object);

// Reading a reply from outside into a tree whose cost is known before it is built.
struct JsonReadLimits {
    // Each list keeps its first elements up to this many; the rest are read past, never built.
    size_t maxListElements = 1000;
    // Values the tree may keep (containers included); a reply with more is refused whole,
    // unless fitListsToValues.
    size_t maxValues = 200000;
    // Over maxValues, every list keeps its first N elements instead, N the largest that brings
    // the tree within maxValues (JsonReadResult::listsCutTo); refused whole only when no N does
    // (the values outside lists, with each list's first element, are already too many).
    bool fitListsToValues = false;
    // Each text (a value or a key) keeps its first bytes up to this many, cut back to a
    // character start; only the kept part is decoded and counted. Nothing a reply carries for
    // showing or sending back comes near a megabyte (descriptions, comments, nicknames).
    size_t maxTextBytes = size_t{1} << 20;
    // Asked for the tree's bytes once the text has been read through and before anything is
    // built; false refuses the reply. Unset: the tree is built without asking.
    std::function<bool(size_t bytes)> reserve;
    // Called with each key kept, before it is counted; may rewrite it (so the tree holds the
    // names its records are filled by, with nothing rewritten in the text). Unset: keys as sent.
    std::function<void(std::string& key)> renameKey;
};

struct JsonReadResult {
    std::optional<nlohmann::json> value;  // nothing when unreadable or refused
    std::string error;                    // why, with positions only
    bool refused = false;                 // readable, but over maxValues or refused by `reserve`
    size_t leftOut = 0;                   // list elements read past (beyond maxListElements, or listsCutTo)
    size_t listsCutTo = 0;                // fitListsToValues: over maxValues, each list kept its first this many
    size_t textsCut = 0;                  // texts kept shorter than sent (beyond maxTextBytes)
    size_t treeBytes = 0;                 // the heap bytes of the tree (what `reserve` was asked)
    size_t outOfRange = 0;                // numbers no double holds, read as null
};

// Two passes over the text: the first checks it, applies the caps and counts the heap bytes of
// the tree it would make (allocating nothing that grows with the text; with fitListsToValues,
// a count of values by their place in their lists, at most maxValues counts, and a third pass
// when the lists are cut to fit); the second builds exactly that tree, each text decoded once straight into the string that keeps it, so the
// tree is all the reading holds beyond the text. Never throws; nesting deeper than
// kJsonMaxDepth is refused; numbers read as parseJson reads them.
JsonReadResult readJsonCapped(std::string_view bytes, const JsonReadLimits& limits,
                              JsonTopLevel top = JsonTopLevel::Object);

// Bytes of JSON text parsed on the main thread so far (parseJson and readJsonCapped): counted
// work for tests and benches that check replies are read elsewhere.
size_t jsonBytesReadOnMainThread();

// What a console line shows of outside text: its first `limit` bytes or so as compact JSON (a
// text: as it is), cut at a character boundary and ended with "…" when there is more, and
// never more than a few kilobytes of work however large the value. A secret registered with
// the log that the cut would split is masked whole. Lines about replies carry counts and such
// an excerpt, never the whole reply.
inline constexpr size_t kLogExcerptBytes = 200;
std::string jsonExcerpt(const nlohmann::json& value, size_t limit = kLogExcerptBytes);
std::string textExcerpt(std::string_view text, size_t limit = kLogExcerptBytes);

// Compact UTF-8 text. A value that JSON cannot carry (invalid UTF-8 in a text, a NaN or
// infinite number) gives "".
std::string jsonStringUTF8(const nlohmann::json& value);
std::string jsonStringUTF8(const nlohmann::ordered_json& value);

}  // namespace base
