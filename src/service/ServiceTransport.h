#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "platform/base/Error.h"
#include "platform/base/Json.h"
#include "platform/net/Url.h"

// The transports that the comic, sticker and first-generation request sets use besides the
// request frame. None sets a "Cookie" header of its own: the shared cookie store's cookies go
// along with every one of them.
namespace service_transport {

// What an operation-manager request ends with, on the main thread: the body of a 2xx reply,
// or the transport error (any other status counts as one, its body unread).
using Completion = std::function<void(const std::optional<std::string>& bytes, const std::optional<base::Error>& error)>;

// A GET or POST (compared without regard to case) of `base` and `path` joined as they are,
// with `params` in the query or a form body, started from the calling thread. Any other
// method sends nothing, calls nothing and gives false.
bool send(std::string_view base, std::string_view path, std::string_view method, const net::Params& params,
          Completion completion);

// What reads a request's outcome on a pool worker: the body of a 2xx reply (still charged to
// the memory budget), or the transport error (any other status counts as one, its body unread).
// The task it returns runs on the main thread.
using Reader = std::function<std::function<void()>(std::optional<std::string> bytes, std::optional<base::Error> error)>;

// `send`, with the outcome read off the main thread by `read`.
bool sendReading(std::string_view base, std::string_view path, std::string_view method, const net::Params& params,
                 Reader read);

// What reads a request's reply as JSON on the worker that received it (net::readJsonReply: lists
// capped, the tree charged to the memory budget until the task returned has run) and makes its
// records there: the reply, nullptr when the body is not JSON of the kind asked (its parts may be
// moved out: the tree goes when the reader returns); or the transport error (a reply too large
// for the memory budget is one: BodyTooLarge). The task it returns runs on the main thread, so
// the main thread only takes over finished records whatever the reply's size. It must not touch
// views or app-wide state.
using JsonReader = std::function<std::function<void()>(nlohmann::json* reply, std::optional<base::Error> error)>;

// `send`, with the reply read as JSON and made into records off the main thread. `top` Any takes
// any JSON value; `wholeLists` reads a reply whose lists the service sends whole, not by pages,
// with every element (net::JsonReplyLimits::wholeLists).
bool sendJson(std::string_view base, std::string_view path, std::string_view method, const net::Params& params,
              JsonReader read, base::JsonTopLevel top = base::JsonTopLevel::Object, bool wholeLists = false);

// The one parameter "value" holding a JSON text.
net::Params valueParameter(std::string valueJson);

// The reply body read as a JSON object (the phone's reader without options, with the caps of
// net::readJsonReply); nothing for anything else. For workers: it costs time in the body's size.
std::optional<nlohmann::json> readObject(const std::optional<std::string>& bytes);

// A blocking GET of a whole address (escaped first) that gives up after `seconds` in all:
// the reply bytes whatever the status, or nothing after an error, a time-out or an empty
// body. Usable on any thread: on the main thread the transfer runs on a worker while the
// caller waits, so the screen is blocked for at most `seconds`.
std::optional<std::string> fetchBlocking(std::string_view address, double seconds);

// fetchBlocking of a reply read as a JSON object, both on the worker: the reply is read there
// (net::readJsonReply: lists capped, the tree charged to the memory budget) and handed to
// `read` there, whose record is the answer. The caller waits for all of it within `seconds`
// (plus the hand-over margin) and gets only the record, so a reply of any size costs the main
// thread nothing beyond the wait. Nothing after an error, a time-out, a reply that is not a
// JSON object, or when `read` makes nothing; `what` names the reply in the log.
template <class Record>
std::optional<Record> fetchJsonBlocking(std::string_view address, double seconds, std::string what,
                                        std::function<std::optional<Record>(const nlohmann::json& reply)> read);

// What fetchJsonBlocking runs on: `read` gives its record type-erased.
std::shared_ptr<void> fetchJsonBlockingErased(std::string_view address, double seconds, std::string what,
                                              std::function<std::shared_ptr<void>(const nlohmann::json& reply)> read);

template <class Record>
std::optional<Record> fetchJsonBlocking(std::string_view address, double seconds, std::string what,
                                        std::function<std::optional<Record>(const nlohmann::json& reply)> read) {
    auto made = fetchJsonBlockingErased(address, seconds, std::move(what),
                                        [read = std::move(read)](const nlohmann::json& reply) -> std::shared_ptr<void> {
                                            if (!read) return nullptr;
                                            auto record = read(reply);
                                            if (!record) return nullptr;
                                            return std::make_shared<Record>(std::move(*record));
                                        });
    if (!made) return std::nullopt;
    return std::move(*std::static_pointer_cast<Record>(made));
}

}  // namespace service_transport
