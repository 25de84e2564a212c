#pragma once
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "platform/base/Json.h"
#include "platform/net/HttpClient.h"
#include "platform/net/NetError.h"

namespace net {

// How a reply body is read into a tree. Every list keeps its first 1,000 elements: a page of a
// list (a feed page is 10 to 20 rows) and the short lists a service sends whole (banners,
// administrators, activities) never come near it, and past that a reply would only cost memory
// and the main thread's time in the records made from it. Lists the service sends whole that
// grow with the community (a user's fans) are read with wholeLists().
struct JsonReplyLimits {
    // Every element of every list kept, within the values cap and the budget: a list the
    // service sends whole, in one reply without pages, is shown whole, or the reply is refused
    // (BodyTooLarge) and its screen says it failed; it is never cut without a sign. A fan list
    // of 25,000 (8 values a row, 3.9 MB) makes a tree of some 23 MB.
    static JsonReplyLimits wholeLists();

    base::JsonTopLevel top = base::JsonTopLevel::Object;
    size_t maxListElements = 1000;
    // A page of 1,000 rows of some 50 values each, with room to spare; a whole list of 25,000
    // users or 20,000 comments (8 and 10 values a row).
    size_t maxValues = 200000;
    // Over maxValues, every list keeps its first N elements, the most that fit, rather than the
    // reply being refused (JsonReply::listsCutTo says N): for a reply whose lists are worth
    // showing in part, with a sign that they are cut (a post's comments), where one list alone
    // would be misread cut (a user's fans: "nobody else") it stays off.
    bool fitListsToValues = false;
    // Each text keeps its first 1 MiB, cut at a character start: no description, comment or
    // nickname the app shows or sends back comes near it, and every screen then works in that.
    size_t maxTextBytes = size_t{1} << 20;
    // nullptr: MemoryBudget::shared() (sendReadingJson: the client's budget)
    MemoryBudget* budget = nullptr;
    // Keys rewritten as they are read (base::JsonReadLimits::renameKey); runs on the reader's thread.
    std::function<void(std::string& key)> renameKey;
};

// A reply read into a tree whose bytes are charged to the memory budget for as long as
// `charge` lives (records made from the tree are counted by the same bytes, so a reader may
// let the tree go and keep the charge until its records have been handed over).
struct JsonReply {
    std::shared_ptr<nlohmann::json> value;  // nothing when unreadable or refused
    std::shared_ptr<BudgetHold> charge;
    std::string error;                 // why there is no value (positions only, never content)
    std::optional<NetError> refused;   // BodyTooLarge: over the values cap or the budget
    size_t leftOut = 0;                // list elements past the caps, left out
    size_t listsCutTo = 0;             // fitListsToValues: over maxValues, every list kept its first this many
    size_t textsCut = 0;               // texts kept shorter than sent (past maxTextBytes)
    size_t textBytes = 0;              // the length of the text read (0: an empty body)

    explicit operator bool() const { return value != nullptr; }
};

// Reads `body` (on a worker: it costs time in its size). The tree's bytes are counted before
// it is built and taken from the budget, or the reply is refused. Elements left out give one
// log line naming `what` (an action, never an address with its parameters), and so do texts cut.
JsonReply readJsonReply(std::string_view body, std::string_view what, const JsonReplyLimits& limits = {});

// Sends `request` and reads a 2xx reply with readJsonReply on a pool worker, where `read` gets
// the reply's status and headers (its body already dropped) and what was read, and makes the
// caller's records from the tree there; the task it returns runs on the main thread, and the
// tree's charge on the budget is held until it has run (the records hold what the tree held).
// Any other status is an HttpStatus error and its body is not read. `what` names the reply in
// the log ("" names it by its address without the query). `read` must not throw.
using JsonReader = std::function<std::function<void()>(Response response, JsonReply reply)>;
TransferHandle sendReadingJson(HttpClient& client, Request request, std::string what, JsonReader read,
                               JsonReplyLimits limits = {});

}  // namespace net
