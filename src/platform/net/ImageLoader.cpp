#include "platform/net/ImageLoader.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <span>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/base/DispatchQueue.h"
#include "platform/base/Paths.h"
#include "platform/base/ResetHooks.h"
#include "platform/base/RunLoop.h"
#include "platform/net/HttpClient.h"
#include "platform/net/ImageCache.h"
#include "platform/net/PictureFetch.h"
#include "platform/net/Url.h"

namespace net {

namespace imgload {

struct Flight;

}  // namespace imgload

struct ImageLoadToken::Ticket {
    std::weak_ptr<ImageLoader::State> state;
    std::weak_ptr<imgload::Flight> flight;
    bool finished = false;  // delivered or cancelled; main thread only
};

namespace imgload {

using Ticket = ImageLoadToken::Ticket;

struct Waiter {
    std::shared_ptr<Ticket> ticket;
    ImageLoader::Completion completion;
};

// One fetch (disk, then network) that every identical request joins.
struct Flight {
    std::string key;        // the address: disk cache, network, failures
    std::string memoryKey;  // the address with the cover
    gfx::PixelSize cover;
    bool refresh = false;
    std::atomic<bool> lowPriority{false};  // read by the disk queue
    bool done = false;                     // main thread
    std::atomic<bool> cancelled{false};    // nobody waits any more; read by workers
    std::vector<Waiter> waiters;           // main thread
    TransferHandle transfer;
};

struct TargetEntry {
    uint64_t seq = 0;
    ImageLoadToken token;
};

}  // namespace imgload

struct ImageLoader::State {
    explicit State(const Config& config)
        : client(config.client ? config.client : &HttpClient::shared()),
          cache(config.cacheFolder.empty() ? base::Paths::caches() / "ImageCache" : config.cacheFolder,
                config.memoryLimitBytes) {}

    HttpClient* client;
    ImageCache cache;
    std::map<std::pair<std::string, bool>, std::shared_ptr<imgload::Flight>> flights;  // by memory key
    std::unordered_set<std::string> failed;
    std::unordered_map<const void*, imgload::TargetEntry> targets;
    uint64_t nextSeq = 1;
};

namespace imgload {

using State = ImageLoader::State;

bool isLoadableUrl(const std::string& key) {
    // Judged by its length first: a reply's text of a megabyte is no picture's address, and each
    // pass over it (escaping, parsing, hashing, sending) would cost the screen that binds it.
    return !key.empty() && key.size() <= ImageLoader::kMaxAddressBytes && Url::parse(escapeUrl(key)).has_value();
}

// Only a reply that says something about the address itself bars it for the rest of the run:
// an HTTP error or bytes that are no picture or too large a one. A failed transfer (no
// connection, a time-out, a garbage reply, a reply over a cap or the memory budget, a cancel)
// does not.
bool barsAddress(const ImageError& error) {
    return error.kind == ImageError::Kind::HttpStatus || error.kind == ImageError::Kind::NotAPicture ||
           error.kind == ImageError::Kind::TooLarge;
}

void postResult(const std::shared_ptr<Ticket>& ticket, ImageLoader::Completion completion, gfx::Image image,
                std::optional<ImageError> error, ImageSource source) {
    base::RunLoop::main().post([ticket, completion = std::move(completion), image = std::move(image),
                                error = std::move(error), source] {
        if (ticket->finished) return;
        ticket->finished = true;
        if (completion) completion(image, error, source);
    });
}

void forgetFlight(State& st, const std::shared_ptr<Flight>& flight) {
    auto it = st.flights.find({flight->memoryKey, flight->refresh});
    if (it != st.flights.end() && it->second == flight) st.flights.erase(it);
}

void deliver(State& st, const std::shared_ptr<Flight>& flight, const gfx::Image& image,
             const std::optional<ImageError>& error, ImageSource source) {
    forgetFlight(st, flight);
    flight->done = true;
    auto waiters = std::move(flight->waiters);
    flight->waiters.clear();
    // A completion may cancel a later waiter (a cell reused inside another's completion).
    for (auto& waiter : waiters) {
        if (waiter.ticket->finished) continue;
        waiter.ticket->finished = true;
        if (waiter.completion) waiter.completion(image, error, source);
    }
}

void fail(State& st, const std::shared_ptr<Flight>& flight, ImageError error) {
    if (barsAddress(error)) st.failed.insert(flight->key);
    deliver(st, flight, {}, error, ImageSource::None);
}

void fetchFromNetwork(const std::shared_ptr<State>& st, const std::shared_ptr<Flight>& flight);

void decoded(const std::shared_ptr<State>& st, const std::shared_ptr<Flight>& flight, const gfx::Image& image,
             gfx::DecodeError why, std::string bytes, ImageSource source) {
    if (source == ImageSource::Disk) {
        if (image.isNull()) {
            // A damaged file: drop it and fetch the picture again.
            st->cache.removeFromDisk(flight->key);
            fetchFromNetwork(st, flight);
            return;
        }
        st->cache.storeInMemory(flight->memoryKey, image);
        deliver(*st, flight, image, std::nullopt, ImageSource::Disk);
        return;
    }
    if (image.isNull()) {
        const auto kind = why == gfx::DecodeError::TooLarge ? ImageError::Kind::TooLarge : ImageError::Kind::NotAPicture;
        fail(*st, flight, ImageError{kind, 0, std::nullopt});
        return;
    }
    st->failed.erase(flight->key);
    // A fresh copy of the address: what memory kept of the old one, at any size, goes.
    if (flight->refresh) st->cache.removeFromMemory(flight->key);
    st->cache.storeInMemory(flight->memoryKey, image);
    st->cache.storeOnDisk(flight->key, std::move(bytes));
    deliver(*st, flight, image, std::nullopt, ImageSource::Network);
}

// Picture decodes run on queues of their own over the pool: a decode that waits for the decode
// budget holds one of their few threads, and a storm of pictures waits in the queue, so the
// pool's threads stay free for everything else. A picture read from the disk cache is handed
// to them on the worker that read it, and workers run on through the process's exit: the
// queues are never destroyed.
std::shared_ptr<base::DispatchQueue> decodeQueue(bool lowPriority) {
    static const auto& queue = *new std::shared_ptr<base::DispatchQueue>(
        base::DispatchQueue::createConcurrent("ImageLoader.decode", ImageLoader::decodeWidth()));
    static const auto& low =
        *new std::shared_ptr<base::DispatchQueue>(base::DispatchQueue::createConcurrent("ImageLoader.decode.low", 1));
    return lowPriority ? low : queue;
}

// Decodes on a decode queue, then carries on on the main thread.
void decodeOnPool(std::weak_ptr<State> weak, std::shared_ptr<Flight> flight, std::string bytes, ImageSource source) {
    decodeQueue(flight->lowPriority)->async([weak = std::move(weak), flight, bytes = std::move(bytes), source]() mutable {
        if (flight->cancelled) return;
        // A picture shown on screen: the shown cap, no more pixels than its cover needs, and a
        // wait for the decode budget when other decodes hold it.
        gfx::DecodeError why = gfx::DecodeError::None;
        const auto data = std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
        gfx::Image image = gfx::Image::fromDataCovering(data, flight->cover, 1.0, gfx::PictureUse::Shown, &why);
        base::RunLoop::main().post([weak, flight, image = std::move(image), why, bytes = std::move(bytes), source]() mutable {
            auto st = weak.lock();
            if (!st || flight->cancelled) return;
            decoded(st, flight, image, why, std::move(bytes), source);
        });
    });
}

void fetchFromNetwork(const std::shared_ptr<State>& st, const std::shared_ptr<Flight>& flight) {
    Request request = pictureRequest(flight->key);
    // Picture hosts are anyone's: the session's cookies stay home and theirs are not kept.
    request.cookieMode = CookieMode::None;
    request.storeReplyCookies = false;
    std::weak_ptr<State> weak = st;
    flight->transfer = st->client->send(std::move(request), [weak, flight](Response response) {
        auto st = weak.lock();
        if (!st || flight->cancelled) return;
        if (response.error) {
            fail(*st, flight, ImageError{ImageError::Kind::Transfer, response.status, response.error});
        } else if (response.status < 200 || response.status > 299) {
            fail(*st, flight, ImageError{ImageError::Kind::HttpStatus, response.status, std::nullopt});
        } else {
            decodeOnPool(weak, flight, std::move(response.body), ImageSource::Network);
        }
    });
}

void startFlight(const std::shared_ptr<State>& st, const std::shared_ptr<Flight>& flight) {
    if (flight->refresh) {
        fetchFromNetwork(st, flight);
        return;
    }
    std::weak_ptr<State> weak = st;
    st->cache.readFromDisk(flight->key, [weak, flight](std::optional<std::string> bytes) {
        if (flight->cancelled) return;
        if (bytes) {
            decodeOnPool(weak, flight, std::move(*bytes), ImageSource::Disk);
            return;
        }
        base::RunLoop::main().post([weak, flight] {
            auto st = weak.lock();
            if (st && !flight->cancelled) fetchFromNetwork(st, flight);
        });
    });
}

std::mutex gSharedLoaderMutex;
std::shared_ptr<ImageLoader> gSharedLoader;

}  // namespace imgload

const char* imageSourceName(ImageSource source) {
    switch (source) {
    case ImageSource::None: return "none";
    case ImageSource::Network: return "network";
    case ImageSource::Disk: return "disk";
    case ImageSource::Memory: return "memory";
    }
    return "none";
}

const char* imageErrorKindName(ImageError::Kind kind) {
    switch (kind) {
    case ImageError::Kind::InvalidUrl: return "invalid address";
    case ImageError::Kind::FailedBefore: return "failed before";
    case ImageError::Kind::Transfer: return "transfer failed";
    case ImageError::Kind::HttpStatus: return "HTTP status";
    case ImageError::Kind::NotAPicture: return "not a picture";
    case ImageError::Kind::TooLarge: return "too large";
    }
    return "unknown";
}

void ImageLoadToken::cancel() {
    if (!ticket_ || ticket_->finished) return;
    ticket_->finished = true;
    auto flight = ticket_->flight.lock();
    if (!flight || flight->done) return;
    auto& waiters = flight->waiters;
    std::erase_if(waiters, [&](const imgload::Waiter& w) { return w.ticket == ticket_; });
    if (!waiters.empty()) return;
    // Nobody wants this picture any more: stop the fetch.
    flight->cancelled = true;
    flight->transfer.cancel();
    if (auto st = ticket_->state.lock()) imgload::forgetFlight(*st, flight);
}

ImageLoader::ImageLoader() : ImageLoader(Config{}) {}

ImageLoader::ImageLoader(Config config) : state_(std::make_shared<State>(config)) {}

ImageLoader::~ImageLoader() {
    for (auto& [key, flight] : state_->flights) {
        flight->cancelled = true;
        flight->transfer.cancel();
    }
}

ImageLoader& ImageLoader::shared() {
    static std::once_flag hookOnce;
    std::call_once(hookOnce, [] { base::addResetHook([] { setShared(nullptr); }); });
    std::lock_guard lock(imgload::gSharedLoaderMutex);
    if (!imgload::gSharedLoader) imgload::gSharedLoader = std::make_shared<ImageLoader>();
    return *imgload::gSharedLoader;
}

void ImageLoader::setShared(std::shared_ptr<ImageLoader> loader) {
    std::shared_ptr<ImageLoader> old;
    std::lock_guard lock(imgload::gSharedLoaderMutex);
    old = std::exchange(imgload::gSharedLoader, std::move(loader));
}

std::string ImageLoader::memoryKey(std::string_view url, gfx::PixelSize cover) {
    std::string key(url);
    // A control character never stays in an address that loads (escaping turns it into %XX).
    if (!cover.isEmpty()) key += "\x01" + std::to_string(cover.width) + "x" + std::to_string(cover.height);
    return key;
}

int ImageLoader::decodeWidth() {
    // A few decodes at once use the cores; more only wait for memory.
    return static_cast<int>(std::clamp(std::thread::hardware_concurrency() / 2, 2u, 4u));
}

gfx::Image ImageLoader::imageFromMemory(std::string_view url, const ImageOptions& options) {
    const std::string key(url);
    if (key.empty() || options.refreshCached || !imgload::isLoadableUrl(key)) return {};
    if (!options.retryFailed && state_->failed.count(key)) return {};
    return state_->cache.imageFromMemory(memoryKey(key, options.cover));
}

ImageLoadToken ImageLoader::load(std::string_view url, ImageOptions options, Completion completion) {
    auto ticket = std::make_shared<imgload::Ticket>();
    ticket->state = state_;
    std::string key(url);
    if (!imgload::isLoadableUrl(key)) {
        imgload::postResult(ticket, std::move(completion), {}, ImageError{ImageError::Kind::InvalidUrl},
                            ImageSource::None);
        return ImageLoadToken(ticket);
    }
    if (!options.retryFailed && state_->failed.count(key)) {
        imgload::postResult(ticket, std::move(completion), {}, ImageError{ImageError::Kind::FailedBefore},
                            ImageSource::None);
        return ImageLoadToken(ticket);
    }
    const std::string inMemory = memoryKey(key, options.cover);
    if (!options.refreshCached) {
        if (auto image = state_->cache.imageFromMemory(inMemory)) {
            imgload::postResult(ticket, std::move(completion), std::move(image), std::nullopt, ImageSource::Memory);
            return ImageLoadToken(ticket);
        }
    }
    auto& slot = state_->flights[{inMemory, options.refreshCached}];
    const bool fresh = !slot;
    if (fresh) {
        slot = std::make_shared<imgload::Flight>();
        slot->key = key;
        slot->memoryKey = inMemory;
        slot->cover = options.cover;
        slot->refresh = options.refreshCached;
        slot->lowPriority = options.lowPriority;
    }
    auto flight = slot;
    // Any request that is not low priority lifts the shared one.
    if (!options.lowPriority) flight->lowPriority = false;
    ticket->flight = flight;
    flight->waiters.push_back({ticket, std::move(completion)});
    if (fresh) imgload::startFlight(state_, flight);
    return ImageLoadToken(ticket);
}

void ImageLoader::setImageFor(const void* target, std::string_view url, const gfx::Image& placeholder,
                              ImageOptions options, Apply apply, Completion completion) {
    cancelFor(target);
    std::string key(url);
    const gfx::Image hit = imageFromMemory(key, options);
    if (apply) {
        if (hit) apply(hit, ImageSource::Memory);
        else apply(placeholder, ImageSource::None);
    }
    const uint64_t seq = state_->nextSeq++;
    std::weak_ptr<State> weak = state_;
    auto token = load(key, options,
                      [weak, target, seq, applied = !hit.isNull(), apply = std::move(apply),
                       completion = std::move(completion)](const gfx::Image& image,
                                                           const std::optional<ImageError>& error,
                                                           ImageSource source) {
                          auto st = weak.lock();
                          if (!st) return;
                          auto it = st->targets.find(target);
                          if (it == st->targets.end() || it->second.seq != seq) return;
                          st->targets.erase(it);
                          if (image && !applied && apply) apply(image, source);
                          if (completion) completion(image, error, source);
                      });
    state_->targets[target] = imgload::TargetEntry{seq, std::move(token)};
}

void ImageLoader::cancelFor(const void* target) {
    auto it = state_->targets.find(target);
    if (it == state_->targets.end()) return;
    auto token = std::move(it->second.token);
    state_->targets.erase(it);
    token.cancel();
}

ImageCache& ImageLoader::cache() { return state_->cache; }

uint64_t ImageLoader::getSize() { return state_->cache.getSize(); }

void ImageLoader::clearDisk(std::function<void()> completion) { state_->cache.clearDisk(std::move(completion)); }

void ImageLoader::clearMemory() { state_->cache.clearMemory(); }

bool ImageLoader::hasFailed(std::string_view url) const { return state_->failed.count(std::string(url)) > 0; }

}  // namespace net
