#include "platform/base/Json.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/base/JsonScanner.h"
#include "platform/base/Log.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Strings.h"

namespace base {
namespace json_detail {

// The parser ends the text at a NUL byte, as at the end of a C string (a file padded with zeros
// after a power cut still reads); every pass over the text reads up to there and no further.
std::string_view jsonText(std::string_view bytes) { return bytes.substr(0, bytes.find('\0')); }

template <class J>
bool jsonIsEncodable(const J& value, int depth) {
    if (depth > kJsonMaxDepth) return false;
    switch (value.type()) {
        case nlohmann::json::value_t::number_float:
            return std::isfinite(value.template get<double>());
        case nlohmann::json::value_t::object:
        case nlohmann::json::value_t::array:
            for (const auto& item : value) {
                if (!jsonIsEncodable(item, depth + 1)) return false;
            }
            return true;
        case nlohmann::json::value_t::discarded:
        case nlohmann::json::value_t::binary:
            return false;
        default:
            return true;
    }
}

template <class J>
std::string jsonDumpOrEmpty(const J& value) {
    if (!jsonIsEncodable(value, 0)) return {};
    try {
        return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::strict);
    } catch (const nlohmann::json::exception&) {
        return {};
    }
}

std::atomic<size_t> gJsonMainThreadBytes{0};

void jsonCountMainThreadBytes(size_t bytes) {
    if (RunLoop::isMainThread()) gJsonMainThreadBytes.fetch_add(bytes, std::memory_order_relaxed);
}

// Heap bytes of one allocation of `n` bytes as glibc's malloc hands it out: an 8-byte header,
// 16-byte steps, 32 at least.
constexpr size_t jsonChunk(size_t n) { return std::max<size_t>(32, (n + 8 + 15) & ~size_t{15}); }

// What a value costs beyond its 16-byte slot in its container (libstdc++ layouts): a text its
// string object and the characters past the 15 kept inline; a list its vector and storage (a
// power of two, as push_back grows it); an object its map and one node per member (tree links,
// the key, the value), the key's characters past 15 on the heap.
constexpr size_t kJsonSlot = sizeof(nlohmann::json);
size_t jsonTextBytes(size_t length) { return jsonChunk(sizeof(std::string)) + (length > 15 ? jsonChunk(length + 1) : 0); }
size_t jsonListBytes(size_t elements) {
    return jsonChunk(sizeof(nlohmann::json::array_t)) + (elements ? jsonChunk(std::bit_ceil(elements) * kJsonSlot) : 0);
}
constexpr size_t kJsonObjectBytes = jsonChunk(sizeof(nlohmann::json::object_t));
size_t jsonMemberBytes(size_t keyLength) {
    return jsonChunk(32 + sizeof(std::string) + kJsonSlot) + (keyLength > 15 ? jsonChunk(keyLength + 1) : 0);
}

// The handler of readJsonCapped. Counting (no root) allocates nothing per value; building
// places each value as nlohmann's own parser would (a repeated key keeps its last value).
class JsonCappedReader {
public:
    using Json = nlohmann::json;

    JsonCappedReader(const JsonReadLimits& limits, JsonTopLevel top, Json* root)
        : limits_(limits), top_(top), root_(root) {}

    // Counting only: `byPlace`[k] counts the values whose deepest list place (the largest
    // element index among the lists around them, 0 outside lists) is k, for k below `places`.
    // So keeping the first N elements of every list keeps the values of the places below N.
    void countByPlace(std::vector<uint32_t>* byPlace, size_t places) {
        byPlace_ = byPlace;
        places_ = places;
    }
    size_t values() const { return values_; }

    bool null() { return scalar([] { return Json(nullptr); }, 0, "null"); }
    bool boolean(bool v) { return scalar([v] { return Json(v); }, 0, "boolean"); }
    bool number(const JsonNumberToken& token) {
        return scalar([this, &token] { return jsonNumber(token); }, 0, "number");
    }
    bool text(const JsonTextToken& token) {
        // Decoded once, at its kept length, into the string the tree keeps.
        if (!topAllowed("string")) return false;
        if (!keepNext()) return true;
        const size_t length = keptLength(token);
        if (!countValue(jsonTextBytes(length))) return false;
        if (root_) place(Json(decode(token)));
        return true;
    }

    bool open(bool list) {
        const char* type = list ? "array" : "object";
        if (!topAllowed(type)) return false;
        if (!keepNext()) {
            ++skip_;
            return true;
        }
        if (!countValue(list ? 0 : kJsonObjectBytes)) return false;
        Json* container = root_ ? place(Json(list ? Json::value_t::array : Json::value_t::object)) : nullptr;
        if (byPlace_) framePlaces_.push_back(placeOfNext());
        frames_.push_back({container, list, 0});
        return true;
    }
    bool close() {
        if (skip_ > 0) {
            --skip_;
            return true;
        }
        if (frames_.back().list) bytes_ += jsonListBytes(frames_.back().elements);
        frames_.pop_back();
        if (byPlace_) framePlaces_.pop_back();
        return true;
    }
    bool key(const JsonTextToken& k) {
        if (skip_ > 0) return true;
        if (limits_.renameKey) {
            // Renamed before it is counted: the tree keeps the new name.
            if (k.length > limits_.maxTextBytes) ++textsCut_;
            std::string name = decode(k);
            limits_.renameKey(name);
            bytes_ += jsonMemberBytes(name.size());
            if (root_) key_ = std::move(name);
            return true;
        }
        bytes_ += jsonMemberBytes(keptLength(k));
        if (root_) key_ = decode(k);
        return true;
    }

    const std::string& error() const { return error_; }
    bool refused() const { return refused_; }
    size_t bytes() const { return bytes_; }
    size_t leftOut() const { return leftOut_; }
    size_t textsCut() const { return textsCut_; }
    size_t outOfRange() const { return outOfRange_; }

private:
    struct Frame {
        Json* container;  // nullptr while counting
        bool list;
        size_t elements;
    };

    // The deepest list place of the value being kept (keepNext has counted it in its list);
    // counting by place only.
    size_t placeOfNext() const {
        if (frames_.empty()) return 0;
        const Frame& f = frames_.back();
        return f.list ? std::max(framePlaces_.back(), f.elements - 1) : framePlaces_.back();
    }

    // The length a kept text has in the tree; one longer than the cap is counted as cut.
    size_t keptLength(const JsonTextToken& token) {
        if (token.length <= limits_.maxTextBytes) return token.length;
        ++textsCut_;
        return jsonDecodeTextPrefix(token, limits_.maxTextBytes, nullptr);
    }
    std::string decode(const JsonTextToken& token) const {
        if (token.length <= limits_.maxTextBytes) return jsonDecodeText(token);
        std::string out;
        jsonDecodeTextPrefix(token, limits_.maxTextBytes, &out);
        return out;
    }

    // A number no double holds is null: one such field must not cost the whole reply.
    Json jsonNumber(const JsonNumberToken& token) {
        const JsonNumberValue v = jsonNumberValue(token);
        switch (v.kind) {
            case JsonNumberValue::Kind::Integer: return Json(v.integer);
            case JsonNumberValue::Kind::Unsigned: return Json(v.unsignedInteger);
            case JsonNumberValue::Kind::Float: return Json(v.floating);
            case JsonNumberValue::Kind::OutOfRange: break;
        }
        ++outOfRange_;
        return Json(nullptr);
    }

    bool fail(std::string why, bool refused = false) {
        if (error_.empty()) {
            error_ = std::move(why);
            refused_ = refused;
        }
        return false;
    }

    // Whether the next value is kept: past its list's cap it is read past instead.
    bool keepNext() {
        if (skip_ > 0) return false;
        if (!frames_.empty() && frames_.back().list) {
            if (frames_.back().elements >= limits_.maxListElements) {
                ++leftOut_;
                return false;
            }
            ++frames_.back().elements;
        }
        return true;
    }

    bool countValue(size_t extraBytes) {
        if (++values_ > limits_.maxValues) {
            return fail(stringf("the reply holds more than %zu values", limits_.maxValues), true);
        }
        bytes_ += extraBytes;
        if (byPlace_) {
            const size_t place = placeOfNext();
            if (place < places_) {
                if (place >= byPlace_->size()) {
                    byPlace_->resize(std::min(places_, std::max(place + 1, byPlace_->size() * 2)));
                }
                ++(*byPlace_)[place];
            }
        }
        return true;
    }

    // The first value is the top level: a reply that must be an object fails there, before
    // the rest of it is read.
    bool topAllowed(const char* type) {
        if (started_) return true;
        started_ = true;
        if (top_ == JsonTopLevel::Object && std::string_view(type) != "object") {
            return fail(std::string("top level is ") + type + ", not an object");
        }
        return true;
    }

    Json* place(Json value) {
        if (frames_.empty()) {
            *root_ = std::move(value);
            return root_;
        }
        Json& c = *frames_.back().container;
        if (frames_.back().list) {
            auto& list = c.get_ref<Json::array_t&>();
            list.push_back(std::move(value));
            return &list.back();
        }
        auto placed = c.get_ref<Json::object_t&>().insert_or_assign(std::move(key_), std::move(value));
        key_.clear();
        return &placed.first->second;
    }

    template <class Make>
    bool scalar(Make make, size_t extraBytes, const char* type) {
        if (!topAllowed(type)) return false;
        if (!keepNext()) return true;
        if (!countValue(extraBytes)) return false;
        if (root_) place(make());
        return true;
    }

    const JsonReadLimits& limits_;
    const JsonTopLevel top_;
    Json* const root_;
    std::vector<uint32_t>* byPlace_ = nullptr;
    size_t places_ = 0;
    std::vector<size_t> framePlaces_;  // by place: each open container's own place
    std::vector<Frame> frames_;
    size_t skip_ = 0;  // depth inside a value that is read past
    std::string key_;
    bool started_ = false;
    size_t values_ = 0;
    size_t bytes_ = kJsonSlot;  // the root's own slot
    size_t leftOut_ = 0;
    size_t textsCut_ = 0;
    size_t outOfRange_ = 0;
    std::string error_;
    bool refused_ = false;
};

// One pass of the scanner with `reader`; the reason for a failure is the reader's own when it
// stopped the scan, else the scanner's.
bool jsonRunReader(std::string_view bytes, JsonCappedReader& reader, std::string& error) {
    JsonScanner scanner(bytes, kJsonMaxDepth);
    try {
        if (scanner.run(reader)) return true;
        error = !reader.error().empty() ? reader.error() : scanner.error().empty() ? "invalid JSON" : scanner.error();
    } catch (const std::bad_alloc&) {
        error = "out of memory reading JSON";
    }
    return false;
}

// Writes compact JSON up to a byte limit and stops there: the work is the excerpt's, not the
// value's.
class JsonExcerptWriter {
public:
    explicit JsonExcerptWriter(size_t limit) : limit_(limit) {}

    bool value(const nlohmann::json& v, int depth) {
        using T = nlohmann::json::value_t;
        switch (v.type()) {
            case T::string:
                return text(v.get_ref<const std::string&>());
            case T::array: {
                if (!put("[")) return false;
                bool first = true;
                for (const auto& item : v) {
                    if ((!first && !put(",")) || !(depth < kJsonMaxDepth ? value(item, depth + 1) : put("…"))) return false;
                    first = false;
                }
                return put("]");
            }
            case T::object: {
                if (!put("{")) return false;
                bool first = true;
                for (const auto& [key, item] : v.items()) {
                    if ((!first && !put(",")) || !text(key) || !put(":")) return false;
                    if (!(depth < kJsonMaxDepth ? value(item, depth + 1) : put("…"))) return false;
                    first = false;
                }
                return put("}");
            }
            case T::discarded:
            case T::binary:
                return put("null");
            default:
                // A scalar writes in a few bytes (a number that JSON cannot carry writes as null).
                return put(v.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
        }
    }

    bool text(std::string_view s) {
        if (!put("\"")) return false;
        for (size_t i = 0; i < s.size(); ++i) {
            const auto c = static_cast<unsigned char>(s[i]);
            bool ok;
            if (c == '"' || c == '\\') {
                const char escaped[2] = {'\\', static_cast<char>(c)};
                ok = put(std::string_view(escaped, 2));
            } else if (c < 0x20) {
                ok = put(stringf("\\u%04x", c));
            } else {
                ok = put(std::string_view(&s[i], 1));
            }
            if (!ok) return false;
        }
        return put("\"");
    }

    bool put(std::string_view s) {
        if (out_.size() + s.size() > limit_) {
            out_.append(s.substr(0, limit_ - out_.size()));
            full_ = true;
            return false;
        }
        out_.append(s);
        return true;
    }

    bool full() const { return full_; }
    std::string& out() { return out_; }

private:
    const size_t limit_;
    std::string out_;
    bool full_ = false;
};

// The first `limit` bytes of `written` (which runs past it by a margin when there is more),
// secrets masked before the cut so none is split, cut back to a character start.
std::string jsonExcerptCut(std::string written, size_t limit, bool more) {
    if (!more && written.size() <= limit) return written;
    written = Log::redact(written);
    if (!more && written.size() <= limit) return written;
    size_t cut = std::min(limit, written.size());
    while (cut > 0 && cut < written.size() && (static_cast<unsigned char>(written[cut]) & 0xC0) == 0x80) --cut;
    written.resize(cut);
    return written + "…";
}

// Past the limit the writers go on this far, so a registered secret that the cut would split is
// still whole when the log's filter masks it (cookies and tokens are far shorter).
constexpr size_t kExcerptSecretMargin = 4096;

}  // namespace json_detail

std::string jsonExcerpt(const nlohmann::json& value, size_t limit) {
    json_detail::JsonExcerptWriter writer(limit + json_detail::kExcerptSecretMargin);
    writer.value(value, 0);
    return json_detail::jsonExcerptCut(std::move(writer.out()), limit, writer.full());
}

std::string textExcerpt(std::string_view text, size_t limit) {
    const size_t margin = limit + json_detail::kExcerptSecretMargin;
    return json_detail::jsonExcerptCut(std::string(text.substr(0, margin)), limit, text.size() > margin);
}

JsonReadResult readJsonCapped(std::string_view text, const JsonReadLimits& limits, JsonTopLevel top) {
    json_detail::jsonCountMainThreadBytes(text.size());
    const std::string_view bytes = json_detail::jsonText(text);
    JsonReadResult result;
    auto fail = [&](std::string why, bool refused) {
        result.error = std::move(why);
        result.refused = refused;
        result.value.reset();
        return std::move(result);
    };
    if (bytes.empty()) return fail("empty input, not JSON", false);
    std::string why;
    // Lists cut to fit are counted with every value placed, and the cut is then counted again
    // (the limits are copied only then).
    JsonReadLimits counting, cutting;
    std::vector<uint32_t> byPlace;
    if (limits.fitListsToValues) {
        counting = limits;
        counting.maxValues = std::numeric_limits<size_t>::max();
    }
    json_detail::JsonCappedReader counter(limits.fitListsToValues ? counting : limits, top, nullptr);
    if (limits.fitListsToValues) counter.countByPlace(&byPlace, limits.maxValues);
    if (!json_detail::jsonRunReader(bytes, counter, why)) return fail(std::move(why), counter.refused());
    const JsonReadLimits* kept = &limits;
    std::optional<json_detail::JsonCappedReader> cut;
    const json_detail::JsonCappedReader* count = &counter;
    if (limits.fitListsToValues && counter.values() > limits.maxValues) {
        // The most elements each list may keep: the values of the places below it fit.
        size_t n = 0, values = 0;
        while (n < byPlace.size() && values + byPlace[n] <= limits.maxValues) values += byPlace[n++];
        if (n == 0) return fail(stringf("the reply holds more than %zu values", limits.maxValues), true);
        cutting = limits;
        cutting.maxListElements = std::min(limits.maxListElements, n);
        kept = &cutting;
        cut.emplace(cutting, top, nullptr);
        if (!json_detail::jsonRunReader(bytes, *cut, why)) return fail(std::move(why), cut->refused());
        count = &*cut;
        result.listsCutTo = cutting.maxListElements;
    }
    result.treeBytes = count->bytes();
    result.leftOut = count->leftOut();
    result.textsCut = count->textsCut();
    if (limits.reserve && !limits.reserve(result.treeBytes)) {
        return fail(stringf("the reply would take %zu bytes, more than replies may hold now", result.treeBytes), true);
    }
    nlohmann::json tree;
    json_detail::JsonCappedReader builder(*kept, top, &tree);
    if (!json_detail::jsonRunReader(bytes, builder, why)) {
        // The text read through once already: only memory can fail here.
        return fail(std::move(why), true);
    }
    result.outOfRange = builder.outOfRange();
    result.value = std::move(tree);
    return result;
}

size_t jsonBytesReadOnMainThread() { return json_detail::gJsonMainThreadBytes.load(); }

std::optional<nlohmann::json> parseJson(std::string_view text, std::string* error, JsonTopLevel top) {
    json_detail::jsonCountMainThreadBytes(text.size());
    const std::string_view bytes = json_detail::jsonText(text);
    auto fail = [&](std::string why) -> std::optional<nlohmann::json> {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    if (bytes.empty()) return fail("empty input, not JSON");
    // One pass, nothing counted or capped: what is read here is the app's own or already
    // bounded by its caller.
    const JsonReadLimits open{.maxListElements = static_cast<size_t>(-1),
                              .maxValues = static_cast<size_t>(-1),
                              .maxTextBytes = static_cast<size_t>(-1),
                              .reserve = {}};
    nlohmann::json value;
    json_detail::JsonCappedReader builder(open, top, &value);
    std::string why;
    if (!json_detail::jsonRunReader(bytes, builder, why)) return fail(std::move(why));
    if (error) error->clear();
    return value;
}

std::string jsonStringUTF8(const nlohmann::json& value) { return json_detail::jsonDumpOrEmpty(value); }

std::string jsonStringUTF8(const nlohmann::ordered_json& value) { return json_detail::jsonDumpOrEmpty(value); }

}  // namespace base
