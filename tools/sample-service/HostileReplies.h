#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace sample {

// Replies shaped to hurt, for trying the app against a service that sends the worst it may
// (--hostile SHAPE): each JSON reply is reshaped as it leaves, within the app's 32 MiB cap.
// The sizes are HostileSize's (the service's: 31 MB replies, a 30 MB text):
//   list    the reply's longest list (or, with none, a list added beside the result) grown
//           to the reply size by repeating its rows
//   string  the reply's longest text (one with characters past ASCII before any other) made
//           one text of the text size
//   deep    every object down to the rows of a list carries a chain of objects that takes the
//           reply to 510 levels of nesting (the app refuses past 512)
//   lists   every list grown to 1,000 rows (lists inside rows as far as the reply size allows)
//   emoji   every text of words (characters past ASCII) a flood of emoji codes ("[1,e001]",
//           "[e002]") of 16 KB, less when the reply would pass the reply size
//   emojitexts  the same floods of 800 KB each (less when the reply would pass the reply
//           size): replies whose every text of words is near the 1 MiB a text keeps, so that
//           making records copies megabytes
//   empty   every list emptied: no harm, the run the list shape is measured against
enum class HostileShape { List, String, Deep, Lists, Emoji, EmojiTexts, Empty };

std::optional<HostileShape> hostileShapeNamed(std::string_view name);
const char* hostileShapeNames();  // "list, string, deep, lists, emoji, emojitexts, empty"

// The emojitexts shape at any size: every text of words a flood of emoji codes of `textBytes`
// (at most), each less when the reply would pass `replyBytes`.
std::string hostileEmojiTexts(const nlohmann::json& reply, std::size_t textBytes, std::size_t replyBytes);

inline constexpr std::size_t kHostileReplyBytes = 31'000'000;
inline constexpr std::size_t kHostileTextBytes = 30'000'000;
inline constexpr int kHostileDepth = 510;
inline constexpr std::size_t kHostileEmojiTextBytes = 800'000;

// How large the shapes grow. The service sends them at these sizes (within the app's caps);
// a test checks the shapes at a small size, which hurts the same way.
struct HostileSize {
    std::size_t replyBytes = kHostileReplyBytes;  // the longest a grown reply may be
    std::size_t textBytes = kHostileTextBytes;    // the string shape's one text
    std::size_t emojiTextBytes = kHostileEmojiTextBytes;  // each text of the emojitexts shape
};

// The reply's text in the shape; `reply` is the reply as it would have been sent.
std::string hostileReplyText(HostileShape shape, const nlohmann::json& reply, const HostileSize& size = {});

}  // namespace sample
